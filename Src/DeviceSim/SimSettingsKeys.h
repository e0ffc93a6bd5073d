// The names under which a device's settings appear, both as config keys and as lines of
// the state file, with their text form: numbers in decimal or 0x-hex, addresses dotted,
// binary fields as hex digits, texts escaped (see EscapeText).
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "DeviceSim/SimState.h"

namespace sim {

struct SettingKey {
    std::string key;
    std::function<std::string(const DeviceSettings&)> format;
    std::function<bool(DeviceSettings&, const std::string&)> parse;  // false: not a valid value
};

// In the order the state file lists them.
const std::vector<SettingKey>& SettingKeys();

// Sets one setting from its text form. Returns false for an unknown key or a bad value.
bool ApplySettingKey(DeviceSettings& settings, const std::string& key, const std::string& value);

// Texts: printable ASCII stays, a backslash and every other byte become \xHH, so any
// byte string fits on one line and reads back unchanged.
std::string EscapeText(const std::string& text);
bool UnescapeText(const std::string& escaped, std::string& text);

bool ParseNumber(const std::string& text, int64_t& out);  // decimal or 0x-hex, whole text

}  // namespace sim
