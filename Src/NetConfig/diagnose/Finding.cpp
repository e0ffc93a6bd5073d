/*
 * Builds command lines that a shell splits back into exactly the given words, by quoting each word
 * that needs it.
 */
#include "Finding.h"

namespace kestrone::diagnose {

std::string ShellWord(std::string_view word)
{
    auto plain = [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
               std::string_view("@%+=:,./_-").find(c) != std::string_view::npos;
    };
    // An empty word must be quoted, or it would vanish from the command.
    bool quote = word.empty();
    for (char c : word)
        quote = quote || !plain(c);
    if (!quote)
        return std::string(word);
    // For example, it's becomes 'it'\''s': close the quotes, add an escaped quote, reopen them.
    std::string quoted = "'";
    for (char c : word) {
        if (c == '\'')
            quoted += "'\\''";
        else
            quoted += c;
    }
    return quoted + "'";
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
