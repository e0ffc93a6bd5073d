/*
 * Fills printf-style patterns with typed arguments without calling printf. FormatEntry copies
 * plain text and passes each "%" to ParseConversion, which returns a Conversion describing flags,
 * sizes, kind and end. FormatInteger or FormatText then renders the matching argument, and both
 * finish in Padded. ConversionKinds walks a pattern through the same parser, so its letters agree
 * with what FormatEntry can fill.
 */
#include "toolkit/StringFormat.h"

#include <optional>

namespace kestrone {
namespace {

enum class Kind { Integer, Text, Never };

// A width or precision of -1 means none was given, which differs from an explicit precision of 0.
struct Conversion {
    qsizetype end = 0;  // index just past the conversion
    bool left = false, plus = false, space = false, alternate = false, zero = false;
    int width = -1, precision = -1;
    int bits = 32;  // argument size the length modifier asks for
    QChar letter;
    Kind kind = Kind::Never;
};

// Accepts ASCII digits only; QChar::isDigit would also take digits of other scripts, which
// ReadNumber's subtraction cannot convert.
bool IsDigit(QChar c) { return c >= u'0' && c <= u'9'; }

// Reads decimal digits, saturating well above kMaxFieldWidth.
int ReadNumber(const QString& s, qsizetype& i)
{
    int n = 0;
    while (i < s.size() && IsDigit(s[i])) {
        // The cap is applied at each digit, so n * 10 cannot overflow however long the number is,
        // while the result still exceeds the width limit.
        n = std::min(n * 10 + (s[i].unicode() - u'0'), 100000);
        ++i;
    }
    return n;
}

// Parses the conversion that starts with the "%" at `start`. Nothing when that "%" starts no
// conversion (then it is plain text).
std::optional<Conversion> ParseConversion(const QString& s, qsizetype start)
{
    Conversion c;
    qsizetype i = start + 1;
    bool usable = true;

    // A "%1$d" position: parsed so that it is recognised, never filled.
    qsizetype probe = i;
    // Looks ahead with a separate index: in "%05d" the digits are followed by no "$", so i stays
    // put and the flag and width loops read them again.
    if (probe < s.size() && IsDigit(s[probe])) {
        ReadNumber(s, probe);
        if (probe < s.size() && s[probe] == u'$') {
            usable = false;
            i = probe + 1;
        }
    }
    for (; i < s.size(); ++i) {
        const QChar f = s[i];
        if (f == u'-')
            c.left = true;
        else if (f == u'+')
            c.plus = true;
        else if (f == u' ')
            c.space = true;
        else if (f == u'#')
            c.alternate = true;
        else if (f == u'0')
            c.zero = true;
        else
            break;
    }
    if (i < s.size() && s[i] == u'*') {
        usable = false;
        ++i;
    } else if (i < s.size() && IsDigit(s[i]))
        c.width = ReadNumber(s, i);
    if (i < s.size() && s[i] == u'.') {
        ++i;
        if (i < s.size() && s[i] == u'*') {
            usable = false;
            ++i;
        } else
            c.precision = ReadNumber(s, i);  // "." alone means precision 0
    }
    // The conversion is still parsed to its end, so that it is copied whole and takes up its
    // argument.
    if (c.width > kMaxFieldWidth || c.precision > kMaxFieldWidth)
        usable = false;

    // Longer modifiers must be tested before their own prefixes: with "h" first, "%hhd" would
    // leave an "h" where the letter is expected.
    auto startsWith = [&](const char16_t* m) { return QStringView(s).mid(i).startsWith(QStringView(m)); };
    if (startsWith(u"hh")) {
        c.bits = 8;
        i += 2;
    } else if (startsWith(u"h")) {
        c.bits = 16;
        i += 1;
    } else if (startsWith(u"ll")) {
        c.bits = 64;
        i += 2;
    } else if (startsWith(u"l")) {
        c.bits = 64;
        i += 1;
    }  // "ls" is a text like "s"
    else if (startsWith(u"I64")) {
        c.bits = 64;
        i += 3;
    } else if (startsWith(u"I32")) {
        c.bits = 32;
        i += 3;
    } else if (startsWith(u"I")) {
        c.bits = 64;
        i += 1;
    } else if (startsWith(u"j") || startsWith(u"z") || startsWith(u"t") || startsWith(u"q") || startsWith(u"L")) {
        c.bits = 64;
        i += 1;
    }
    // The pattern ended before a conversion letter, as in "50%" or "%-5", so the "%" is plain
    // text.
    if (i >= s.size())
        return std::nullopt;

    c.letter = s[i];
    c.end = i + 1;
    switch (c.letter.unicode()) {
    case u'd':
    case u'i':
    case u'u':
    case u'x':
    case u'X':
    case u'o': c.kind = Kind::Integer; break;
    case u's':
    case u'S': c.kind = Kind::Text; break;
    case u'c':
    case u'C':
    case u'e':
    case u'E':
    case u'f':
    case u'F':
    case u'g':
    case u'G':
    case u'a':
    case u'A':
    case u'p':
    case u'n': c.kind = Kind::Never; break;
    default: return std::nullopt;
    }
    // Applied after the letter is recognised, so "%*d" yields a Conversion with a valid end
    // instead of being taken for plain text.
    if (!usable)
        c.kind = Kind::Never;
    return c;
}

QString Padded(const QString& body, const Conversion& c)
{
    // Also covers a missing width, since -1 is below any size. Longer bodies are never cut.
    if (body.size() >= c.width)
        return body;
    const QString fill(c.width - body.size(), u' ');
    return c.left ? body + fill : fill + body;
}

QString FormatInteger(int64_t value, const Conversion& c)
{
    const QChar letter = c.letter;
    const bool isSigned = letter == u'd' || letter == u'i';
    QString sign, prefix, digits;
    uint64_t magnitude = 0;
    if (isSigned) {
        // Narrowing to the requested size mirrors printf: 300 under "%hhd" becomes 44.
        int64_t v = value;
        if (c.bits == 8)
            v = int8_t(value);
        else if (c.bits == 16)
            v = int16_t(value);
        else if (c.bits == 32)
            v = int32_t(value);
        // Subtracting in unsigned arithmetic keeps the lowest int64_t value correct, where
        // negating it as signed would overflow.
        magnitude = v < 0 ? uint64_t(0) - uint64_t(v) : uint64_t(v);
        if (v < 0)
            sign = QStringLiteral("-");
        else if (c.plus)
            sign = QStringLiteral("+");
        else if (c.space)
            sign = QStringLiteral(" ");
    } else {
        magnitude = uint64_t(value);
        // Drops the sign extension, so -1 under "%x" gives ffffffff. The 64-bit case is skipped
        // because shifting by 64 is undefined.
        if (c.bits < 64)
            magnitude &= (uint64_t(1) << c.bits) - 1;
    }
    const int base = (letter == u'x' || letter == u'X') ? 16 : letter == u'o' ? 8 : 10;
    // As in printf, zero with an explicit precision of 0 prints no digits.
    if (!(magnitude == 0 && c.precision == 0))
        digits = QString::number(magnitude, base);
    if (letter == u'X')
        digits = digits.toUpper();
    if (c.precision > digits.size())
        digits.prepend(QString(c.precision - digits.size(), u'0'));
    if (c.alternate && magnitude != 0 && base == 16)
        prefix = letter == u'X' ? QStringLiteral("0X") : QStringLiteral("0x");
    // Runs after the precision zeros, so no second zero is added when one already leads; "%#.0o"
    // of 0 still gives "0".
    if (c.alternate && base == 8 && !digits.startsWith(u'0'))
        digits.prepend(u'0');

    // Zeros go between prefix and digits: "%#06x" of 255 has length 4, gets two zeros and gives
    // 0x00ff. A "-" flag or a precision turns this off, leaving blanks to Padded.
    const qsizetype length = sign.size() + prefix.size() + digits.size();
    if (c.zero && !c.left && c.precision < 0 && length < c.width)
        digits.prepend(QString(c.width - length, u'0'));
    return Padded(sign + prefix + digits, c);
}

QString FormatText(const QString& text, const Conversion& c)
{
    QString body = text;
    // Precision counts UTF-16 units, so "%.3s" cuts "abcdef" to "abc".
    if (c.precision >= 0 && c.precision < body.size()) {
        qsizetype cut = c.precision;
        // Never keep half of a surrogate pair.
        if (cut > 0 && body[cut - 1].isHighSurrogate() && body[cut].isLowSurrogate())
            --cut;
        body.truncate(cut);
    }
    return Padded(body, c);
}

}  // namespace

QString FormatEntry(const QString& pattern, std::span<const FormatArg> args)
{
    QString out;
    out.reserve(pattern.size());
    std::size_t next = 0;
    qsizetype i = 0;
    while (i < pattern.size()) {
        const qsizetype percent = pattern.indexOf(u'%', i);
        if (percent < 0) {
            out += QStringView(pattern).mid(i);
            break;
        }
        out += QStringView(pattern).mid(i, percent - i);
        if (percent + 1 < pattern.size() && pattern[percent + 1] == u'%') {
            out += u'%';
            i = percent + 2;
            continue;
        }
        const auto c = ParseConversion(pattern, percent);
        // Only the "%" is copied and scanning resumes right behind it; no argument is used up.
        if (!c) {
            out += u'%';
            i = percent + 1;
            continue;
        }
        const FormatArg* arg = next < args.size() ? &args[next] : nullptr;
        // Advances even when the argument does not fit, so later conversions keep their positions:
        // "%s %d" with the integers 5 and 7 gives "%s 7".
        ++next;
        if (arg && c->kind == Kind::Integer && !arg->IsText())
            out += FormatInteger(arg->Integer(), *c);
        else if (arg && c->kind == Kind::Text && arg->IsText())
            out += FormatText(arg->Text(), *c);
        else
            out += QStringView(pattern).mid(percent, c->end - percent);
        i = c->end;
    }
    return out;
}

QString FormatEntry(const QString& pattern, std::initializer_list<FormatArg> args)
{
    // The span only views the list's elements, which outlive this call; the returned string holds
    // its own copy.
    return FormatEntry(pattern, std::span<const FormatArg>(args.begin(), args.size()));
}

QString ConversionKinds(const QString& pattern)
{
    QString kinds;
    qsizetype i = 0;
    // Skips "%%" and stray "%" signs exactly as FormatEntry does. The two loops must stay in step,
    // or the letters would no longer line up with the arguments.
    while ((i = pattern.indexOf(u'%', i)) >= 0) {
        if (i + 1 < pattern.size() && pattern[i + 1] == u'%') {
            i += 2;
            continue;
        }
        const auto c = ParseConversion(pattern, i);
        if (!c) {
            ++i;
            continue;
        }
        kinds += c->kind == Kind::Integer ? u'd' : c->kind == Kind::Text ? u's' : u'?';
        i = c->end;
    }
    return kinds;
}

}  // namespace kestrone
