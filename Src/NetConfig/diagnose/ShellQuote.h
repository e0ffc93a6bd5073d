// Words of a shell command printed for a person to paste into bash (or zsh, ksh): quoted
// once, so that every byte of a name read from the system stays that byte and nothing in it
// is run. The result is printable ASCII only, so it goes to a terminal as it is and needs no
// escaping afterwards (which would break the quoting).
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kestrone::diagnose {

// One word: unchanged when it holds only characters that no shell treats specially; in
// single quotes (a quote inside as '\'') when it is printable ASCII; else as $'...', where a
// backslash is \\, a quote \' and every byte outside printable ASCII \xHH.
std::string ShellWord(std::string_view word);

// Words joined into one command line, each through ShellWord.
std::string ShellCommand(const std::vector<std::string>& words);

}  // namespace kestrone::diagnose
