/*
 * Quotes words for a shell with the lightest form that keeps them intact. ShellWord tries the bare
 * word, then single quotes, then the $'...' form, and ShellCommand joins the results with spaces.
 */
#include "diagnose/ShellQuote.h"

#include <algorithm>

namespace kestrone::diagnose {

namespace {

bool Plain(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
           std::string_view("@%+=:,./_-").find(c) != std::string_view::npos;
}

bool Printable(unsigned char c) { return c >= 0x20 && c < 0x7F; }

// Nothing can be escaped inside single quotes, so a quote closes them, follows escaped, and opens
// them again: it's becomes 'it'\''s'.
std::string SingleQuoted(std::string_view word)
{
    std::string quoted = "'";
    for (char c : word)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

// Bash's ANSI-C quoting: \xHH always with two digits, so a hex digit after it stays itself.
std::string AnsiCQuoted(std::string_view word)
{
    static const char kDigits[] = "0123456789abcdef";
    std::string quoted = "$'";
    // Unsigned, because a byte above 0x7F could be negative as a char and give a wrong index into
    // kDigits. Byte 0xC3 takes digits 12 and 3 and becomes \xc3.
    for (const unsigned char c : word) {
        if (c == '\\' || c == '\'') {
            quoted += '\\';
            quoted += char(c);
        } else if (Printable(c)) {
            quoted += char(c);
        } else {
            quoted += "\\x";
            quoted += kDigits[c >> 4];
            quoted += kDigits[c & 0xF];
        }
    }
    return quoted + "'";
}

}  // namespace

std::string ShellWord(std::string_view word)
{
    // An empty word must not stay bare, or it would vanish from the command; it passes the next
    // test and comes out as ''.
    if (!word.empty() && std::all_of(word.begin(), word.end(), Plain))
        return std::string(word);
    if (std::all_of(word.begin(), word.end(), [](unsigned char c) { return Printable(c); }))
        return SingleQuoted(word);
    return AnsiCQuoted(word);
}

std::string ShellCommand(const std::vector<std::string>& words)
{
    std::string line;
    for (const std::string& word : words) {
        if (!line.empty())
            line += ' ';
        line += ShellWord(word);
    }
    return line;
}

}  // namespace kestrone::diagnose
