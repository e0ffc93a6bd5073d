// What `kestrone doctor` reports: one thing about this machine that keeps the device search
// from finding boards, with the command that mends it.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kestrone::diagnose {

struct Finding {
    std::string check;    // "interfaces", "broadcast-route", "firewall", "rp-filter" or "port"
    std::string subject;  // what it is about: an interface, a destination, a rule, a socket
    std::string cause;    // one line for people
    std::string fix;      // the exact shell command that mends it; empty when none can
    std::vector<std::pair<std::string, std::string>> facts;  // the same, as named values
};

// One word of a shell command: unchanged when it holds only characters that no shell treats
// specially, else in single quotes (a quote inside as '\''), so names read from the system
// cannot change what the printed command does.
std::string ShellWord(std::string_view word);

// Words joined into one command line, each through ShellWord.
std::string ShellCommand(const std::vector<std::string>& words);

}  // namespace kestrone::diagnose
