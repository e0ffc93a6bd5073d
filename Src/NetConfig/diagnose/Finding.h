// What `kestrone doctor` reports: one thing about this machine that keeps the device search
// from finding boards, with the command that mends it.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace kestrone::diagnose {

struct Finding {
    std::string check;    // "interfaces", "broadcast-route", "firewall", "rp-filter" or "port"
    std::string subject;  // what it is about: an interface, a destination, a rule, a socket
    std::string cause;    // one line for people
    // The exact shell command that mends it, empty when none can. Every word read from the
    // system goes through ShellWord, so it is printable ASCII and is printed as it is.
    std::string fix;
    std::vector<std::pair<std::string, std::string>> facts;  // the same, as named values
    std::string show{};  // a command that shows the subject in full, quoted as `fix`; or empty
};

}  // namespace kestrone::diagnose
