/*
 * Converts text between UTF-8, UTF-16 and UTF-32 and compares UTF-16 text. Code points are the
 * common middle: input in UTF-8 is read by DecodeUtf8, and output in UTF-8 is written by
 * AppendUtf8. Malformed input does not fail a call but turns into U+FFFD, so a round trip does not
 * bring bad bytes back.
 */
#include "platform/UnicodeText.h"

namespace kestrone {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

void AppendUtf8(std::string& out, char32_t c)
{
    // Surrogates and values past 0x10FFFF have no valid UTF-8 form; replacing them here lets the
    // callers pass on unchecked values.
    if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
        c = kReplacement;
    if (c < 0x80) {
        out += char(c);
    } else if (c < 0x800) {
        out += char(0xC0 | (c >> 6));
        out += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += char(0xE0 | (c >> 12));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    } else {
        out += char(0xF0 | (c >> 18));
        out += char(0x80 | ((c >> 12) & 0x3F));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    }
}

char16_t FoldAscii(char16_t c) { return c >= u'A' && c <= u'Z' ? char16_t(c - u'A' + u'a') : c; }

}  // namespace

std::u32string DecodeUtf8(std::string_view text)
{
    static constexpr char32_t kLeast[] = {0, 0x80, 0x800, 0x10000};  // shortest form per length
    std::u32string out;
    out.reserve(text.size());
    size_t i = 0;
    while (i < text.size()) {
        const auto lead = uint8_t(text[i]);
        const int extra = lead < 0x80             ? 0
                          : (lead & 0xE0) == 0xC0 ? 1
                          : (lead & 0xF0) == 0xE0 ? 2
                          : (lead & 0xF8) == 0xF0 ? 3
                                                  : -1;
        // The last continuation byte must lie inside the text, so the loop below cannot read past
        // its end.
        bool valid = extra >= 0 && i + size_t(extra) < text.size();
        char32_t c = 0;
        if (valid) {
            c = extra == 0 ? lead : extra == 1 ? lead & 0x1F : extra == 2 ? lead & 0x0F : lead & 0x07;
            for (int k = 1; valid && k <= extra; ++k) {
                const auto next = uint8_t(text[i + size_t(k)]);
                valid = (next & 0xC0) == 0x80;
                c = c << 6 | (next & 0x3F);
            }
            // Overlong forms are refused: C0 80 decodes to 0, below the 0x80 that two bytes must
            // reach.
            valid = valid && c >= kLeast[extra] && c <= 0x10FFFF && !(c >= 0xD800 && c <= 0xDFFF);
        }
        // Only one byte is skipped, so a good character after a broken sequence survives: E2 82 41
        // gives U+FFFD twice, then "A".
        if (!valid) {
            out += kReplacement;
            ++i;
            continue;
        }
        out += c;
        i += size_t(extra) + 1;
    }
    return out;
}

std::string EncodeUtf8(std::u32string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (char32_t c : text)
        AppendUtf8(out, c);
    return out;
}

std::wstring WideFromUtf8(std::string_view text)
{
    static_assert(sizeof(wchar_t) == 4, "wide texts are UTF-32 on this platform");
    const std::u32string code = DecodeUtf8(text);
    return std::wstring(code.begin(), code.end());
}

std::string Utf8FromWide(std::wstring_view text)
{
    std::u32string code;
    code.reserve(text.size());
    for (wchar_t c : text)
        code += char32_t(c);
    return EncodeUtf8(code);
}

std::u16string Utf16FromUtf8(std::string_view text)
{
    std::u16string out;
    for (char32_t c : DecodeUtf8(text)) {
        if (c >= 0x10000) {
            // U+1F600 leaves 0xF600, whose upper ten bits give D83D and lower ten DE00.
            c -= 0x10000;
            out += char16_t(0xD800 | (c >> 10));
            out += char16_t(0xDC00 | (c & 0x3FF));
        } else {
            out += char16_t(c);
        }
    }
    return out;
}

std::string Utf8FromUtf16(std::u16string_view text)
{
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        char32_t c = text[i];
        // A surrogate without its partner fails this test and reaches AppendUtf8 alone, which
        // replaces it.
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
            c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        }
        AppendUtf8(out, c);
    }
    return out;
}

// Only A to Z are folded, so accented letters that differ in case stay different.
bool EqualIgnoringCase(std::u16string_view a, std::u16string_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (FoldAscii(a[i]) != FoldAscii(b[i]))
            return false;
    return true;
}

}  // namespace kestrone
