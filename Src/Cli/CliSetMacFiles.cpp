/*
 * Reads the address plan and the password map, two line-based files keyed by MAC address. A loader
 * opens the file and passes its path on as the name used in messages; the reader then splits each
 * line that ForEachLine hands it and adds one entry to the map. MacKey brings every spelling of a
 * MAC to the same digits, which is what makes duplicates and later lookups match. Reading stops at
 * the first bad line, and entries added before it stay in the map.
 */
#include "CliSetMacFiles.h"

#include <fstream>
#include <functional>
#include <iostream>

#include "CliOptions.h"
#include "CliTarget.h"

namespace cli {
namespace {

// Calls `take` with each line that is not empty or a comment, its end (LF or CR LF)
// removed; stops at the first false.
bool ForEachLine(std::istream& in, const std::function<bool(const std::string&, int)>& take)
{
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        // getline removes only the LF. The CR has to go before the test for an empty line, and
        // would otherwise end up in a password.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.empty() || line[0] == '#')
            continue;
        if (!take(line, number))
            return false;
    }
    return true;
}

std::string LineRef(const std::string& name, int number) { return name + " line " + std::to_string(number); }

// The MAC at the start of a line as MacDigits; false for a bad one.
bool MacKey(const std::string& text, std::string& key)
{
    uint8_t mac[6];
    if (!ParseMac(text, mac))
        return false;
    key = MacDigits(mac);
    return true;
}

template <typename Map>
bool LoadFile(const std::string& path, Map& map, std::string& error,
              bool (*read)(std::istream&, const std::string&, Map&, std::string&))
{
    std::ifstream in(path);
    if (!in) {
        error = "cannot read " + path;
        return false;
    }
    return read(in, path, map, error);
}

}  // namespace

bool ReadAddressPlan(std::istream& in, const std::string& name, AddressPlan& plan, std::string& error)
{
    return ForEachLine(in, [&](const std::string& line, int number) {
        const size_t split = line.find_first_of(" \t,=");
        const size_t value = split == std::string::npos ? split : line.find_first_not_of(" \t,=", split);
        std::string key;
        if (value == std::string::npos || !MacKey(line.substr(0, split), key)) {
            error = LineRef(name, number) + ": expected a MAC address and the device's new address";
            return false;
        }
        const std::string text = line.substr(value, line.find_last_not_of(" \t") + 1 - value);
        const auto address = ParseAddress(text);
        // Both refused values read the same in either byte order, so no conversion is needed.
        if (!address || *address == 0 || *address == 0xFFFFFFFFu) {
            error = LineRef(name, number) + ": \"" + text + "\" is not a device address";
            return false;
        }
        if (!plan.emplace(key, *address).second) {
            error = LineRef(name, number) + ": " + key + " is planned twice";
            return false;
        }
        return true;
    });
}

bool ReadPasswordMap(std::istream& in, const std::string& name, PasswordMap& map, std::string& error)
{
    return ForEachLine(in, [&](const std::string& line, int number) {
        const size_t equals = line.find('=');
        // The key stays empty unless the line starts with "*=", and only an empty key sends the
        // text before the = through MacKey.
        std::string key = equals == 1 && line[0] == '*' ? "*" : "";
        if (equals == std::string::npos || (key.empty() && !MacKey(line.substr(0, equals), key))) {
            error = LineRef(name, number) + ": expected MAC=PASSWORD or *=PASSWORD";
            return false;
        }
        // The password is not trimmed and may hold further = signs or be empty.
        if (!map.emplace(key, line.substr(equals + 1)).second) {
            error = LineRef(name, number) + ": " + key + " has a password already";
            return false;
        }
        return true;
    });
}

bool LoadAddressPlan(const std::string& path, AddressPlan& plan, std::string& error)
{
    return LoadFile(path, plan, error, ReadAddressPlan);
}

bool LoadPasswordMap(const std::string& path, PasswordMap& map, std::string& error)
{
    return LoadFile(path, map, error, ReadPasswordMap);
}

std::optional<std::string> PasswordFor(const PasswordMap& map, const std::string& macDigits)
{
    auto found = map.find(macDigits);
    if (found == map.end())
        found = map.find("*");
    // No value means that no line applies, which differs from a line with an empty password.
    if (found == map.end())
        return std::nullopt;
    return found->second;
}

}  // namespace cli
