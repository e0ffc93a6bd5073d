// kestrone set, reset and passwd: changes written to one device inside its configuration
// window, the device's restart awaited and the device looked for again, as the transmit
// dialog does it.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

namespace cli {

// Changes the settings given (TCP/IP, texts, wireless) and nothing else.
int RunSet(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
// Resets the interface to its factory defaults.
int RunReset(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
// Changes the administrator password.
int RunPasswd(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

// The help of these three commands; false for another command.
bool PrintTransmitCommandHelp(const std::string& command, std::ostream& out);

}  // namespace cli
