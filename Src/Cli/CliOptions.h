// Options shared by every command, and the helpers that turn command-line texts into
// protocol values.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

namespace cli {

struct CommonOptions {
    bool json = false;
    bool trace = false;
    std::optional<int> timeout;  // seconds
    std::optional<int> retry;
    std::vector<std::string> positional;
};

// Parses the common options; other options are errors. False with a message in `error`.
bool ParseCommonOptions(const std::vector<std::string>& args, CommonOptions& options, std::string& error);

// Takes "NAME VALUE" out of `args` into `value`; `given` tells whether it was there.
// False when the option is there without a value.
bool TakeOptionValue(std::vector<std::string>& args, const std::string& name, std::string& value, bool* given = nullptr);

// Applies --timeout, --retry and --trace to the library (trace to standard error, or none).
void ApplyLibraryOptions(const CommonOptions& options);

// Dotted IPv4 text to a network-order address.
std::optional<uint32_t> ParseAddress(const std::string& text);
std::string AddressText(uint32_t address);
// Twelve upper-case hex digits, and "11:22:33:44:55:66" for people.
std::string MacDigits(const uint8_t mac[6]);
std::string MacText(const uint8_t mac[6]);
// A version word as "%x.%02x".
std::string VersionText(uint16_t version);

}  // namespace cli
