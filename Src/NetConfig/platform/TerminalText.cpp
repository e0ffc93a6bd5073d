/*
 * Escapes bytes one by one into ASCII, at most four characters for each.
 */
#include "platform/TerminalText.h"

namespace platform {

std::string TerminalText(std::string_view bytes)
{
    static const char kDigits[] = "0123456789abcdef";
    std::string out;
    out.reserve(bytes.size());
    // Unsigned, so bytes from 0x80 up give digit indexes of 0 to 15, not negative ones.
    for (const unsigned char c : bytes) {
        if (c == '\\') {
            out += "\\\\";
        } else if (c >= 0x20 && c < 0x7F) {
            out += char(c);
        } else {
            out += "\\x";
            out += kDigits[c >> 4];
            out += kDigits[c & 0xF];
        }
    }
    return out;
}

}  // namespace platform
