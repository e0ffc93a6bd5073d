// Files that give each device its own value by its MAC address (MAC in any form --mac
// takes; empty lines and lines starting with # are skipped):
//
//   --address-plan FILE   "MAC ADDRESS" per line (space, tab, comma or = between): the
//                         device's new fixed address
//   --password-map FILE   "MAC=PASSWORD" per line, and "*=PASSWORD" for every device not
//                         named: the device's current password (everything after the
//                         first = is the password)
//
// A MAC named twice is an error. Messages name the file and the line's number, never the
// line, which may hold a password. Each file holds at most 64 MiB; reading a password map
// makes the process non-dumpable first, and the file's text is wiped once parsed.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <map>
#include <optional>
#include <string>

namespace cli {

using AddressPlan = std::map<std::string, uint32_t>;     // MacDigits -> network order
using PasswordMap = std::map<std::string, std::string>;  // MacDigits or "*" -> password

bool ReadAddressPlan(std::istream& in, const std::string& name, AddressPlan& plan, std::string& error);
bool ReadPasswordMap(std::istream& in, const std::string& name, PasswordMap& map, std::string& error);

// The same from a file by its path. `warning` gets the warning for a password map that
// other users than its owner may read.
bool LoadAddressPlan(const std::string& path, AddressPlan& plan, std::string& error);
bool LoadPasswordMap(const std::string& path, PasswordMap& map, std::string& error, std::string* warning = nullptr);

// Wipes the passwords and empties the map.
void WipePasswordMap(PasswordMap& map);

// The password for the device with these MAC digits: its own line, else the * line.
std::optional<std::string> PasswordFor(const PasswordMap& map, const std::string& macDigits);

}  // namespace cli
