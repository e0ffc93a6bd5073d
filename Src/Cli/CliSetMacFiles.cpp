#include "Cli/CliSetMacFiles.h"

#include <functional>
#include <iostream>

#include "Cli/BoundedFile.h"
#include "Cli/CliOptions.h"
#include "Cli/CliSecrets.h"
#include "Cli/CliTarget.h"
#include "Cli/InputFile.h"
#include "platform/SecretMemory.h"

namespace cli {
namespace {

using kestrone::WipeSecret;

// Calls `take` with each line of `text` that is not empty or a comment, its end (LF or
// CR LF) removed; stops at the first false.
bool ForEachLine(const std::string& text, const std::function<bool(const std::string&, int)>& take)
{
    std::string line;
    int number = 0;
    bool kept = true;
    for (size_t at = 0; kept && at < text.size();) {
        size_t end = text.find('\n', at);
        if (end == std::string::npos)
            end = text.size();
        WipeSecret(line);
        line.assign(text, at, end - at);
        at = end + 1;
        ++number;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.empty() || line[0] == '#')
            continue;
        kept = take(line, number);
    }
    WipeSecret(line);  // a line of a password map holds a password
    return kept;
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

}  // namespace

namespace {

bool ParseAddressPlan(const std::string& text, const std::string& name, AddressPlan& plan, std::string& error)
{
    return ForEachLine(text, [&](const std::string& line, int number) {
        const size_t split = line.find_first_of(" \t,=");
        const size_t value = split == std::string::npos ? split : line.find_first_not_of(" \t,=", split);
        std::string key;
        if (value == std::string::npos || !MacKey(line.substr(0, split), key)) {
            error = LineRef(name, number) + ": expected a MAC address and the device's new address";
            return false;
        }
        const std::string text = line.substr(value, line.find_last_not_of(" \t") + 1 - value);
        const auto address = ParseAddress(text);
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

bool ParsePasswordMap(const std::string& text, const std::string& name, PasswordMap& map, std::string& error)
{
    return ForEachLine(text, [&](const std::string& line, int number) {
        const size_t equals = line.find('=');
        std::string key = equals == 1 && line[0] == '*' ? "*" : "";
        if (equals == std::string::npos || (key.empty() && !MacKey(line.substr(0, equals), key))) {
            error = LineRef(name, number) + ": expected MAC=PASSWORD or *=PASSWORD";
            return false;
        }
        if (!map.emplace(key, line.substr(equals + 1)).second) {
            error = LineRef(name, number) + ": " + key + " has a password already";
            return false;
        }
        return true;
    });
}

}  // namespace

bool ReadAddressPlan(std::istream& in, const std::string& name, AddressPlan& plan, std::string& error)
{
    kestrone::WipedString lines;  // wiped once parsed: a password map's lines hold passwords
    return ReadBoundedStream(in, name, kListFileLimit, lines.value, error) &&
           ParseAddressPlan(lines.value, name, plan, error);
}

bool ReadPasswordMap(std::istream& in, const std::string& name, PasswordMap& map, std::string& error)
{
    kestrone::KeepSecretsOutOfDumps();
    kestrone::WipedString lines;  // wiped once parsed: a password map's lines hold passwords
    return ReadBoundedStream(in, name, kListFileLimit, lines.value, error) &&
           ParsePasswordMap(lines.value, name, map, error);
}

bool LoadAddressPlan(const std::string& path, AddressPlan& plan, std::string& error)
{
    kestrone::WipedString lines;  // wiped once parsed: a password map's lines hold passwords
    return ReadInputFile(path, kListFileLimit, lines.value, error) &&
           ParseAddressPlan(lines.value, InputName(path), plan, error);
}

bool LoadPasswordMap(const std::string& path, PasswordMap& map, std::string& error, std::string* warning)
{
    kestrone::KeepSecretsOutOfDumps();
    kestrone::WipedString lines;  // wiped once parsed: a password map's lines hold passwords
    bool othersMayRead = false;
    if (!ReadInputFile(path, kListFileLimit, lines.value, error, &othersMayRead))
        return false;
    if (othersMayRead && warning)
        *warning = SharedSecretFileWarning(path);
    return ParsePasswordMap(lines.value, InputName(path), map, error);
}

void WipePasswordMap(PasswordMap& map)
{
    for (auto& entry : map)
        WipeSecret(entry.second);
    map.clear();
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
