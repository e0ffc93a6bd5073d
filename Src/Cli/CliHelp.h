// The help texts of kestrone: the overview (kestrone --help) and one page per command
// (kestrone COMMAND --help), and the version line.
#pragma once

#include <iosfwd>
#include <string>

namespace cli {

void PrintOverview(std::ostream& out);

// The help of `command` (info, ports, discover); false when there is no such command.
bool PrintCommandHelp(const std::string& command, std::ostream& out);

// "kestrone 3.30".
void PrintVersion(std::ostream& out);

}  // namespace cli
