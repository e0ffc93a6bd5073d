// kestrone doctor: why does the search find nothing? Checks this machine as the search needs
// it (interfaces, broadcast routes, host firewall, reverse-path filtering, UDP port 3289) and
// prints each fault with the command that mends it. Changes nothing itself.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

namespace cli {

// Exit status: 0 nothing wrong, 1 findings, 2 the command line is wrong.
int RunDoctor(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

// The help of kestrone doctor when `command` is "doctor"; false otherwise.
bool PrintDoctorHelp(const std::string& command, std::ostream& out);

}  // namespace cli
