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

// The command line's words, as GNU programs read them: an option's value follows it as the
// next word or after '=' ("--timeout 5", "--timeout=5"), and "--" ends the options, so every
// word after it is an argument however it begins. Each option parser looks only at the words
// before the first "--" (OptionsEnd); ParseCommonOptions, which every command runs last on
// what is left, drops the "--" and keeps the words after it as positional.

// The index of the first "--" in `args`, or its size.
size_t OptionsEnd(const std::vector<std::string>& args);

// An option word's name: "--timeout" of "--timeout=5" (the word itself without '=').
std::string OptionName(const std::string& word);

// The value of the option at args[i]: after its '=', or the next word (i then moves to it).
// False when there is none.
bool TakeValueAt(const std::vector<std::string>& args, size_t& i, std::string& value);

// Parses the common options; other options are errors. False with a message in `error`.
bool ParseCommonOptions(const std::vector<std::string>& args, CommonOptions& options, std::string& error);

// Takes "NAME VALUE" or "NAME=VALUE" out of `args` into `value`; `given` tells whether it was
// there. False when the option is there without a value.
bool TakeOptionValue(std::vector<std::string>& args, const std::string& name, std::string& value,
                     bool* given = nullptr);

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
