#include "Cli/CliOptions.h"

#include <arpa/inet.h>

#include <algorithm>
#include <cstdio>
#include <iostream>

#include "model/NCFFunc.h"
#include "protocol/NCFLib.h"

namespace cli {
namespace {

// stol throws when there are no digits or the number overflows, and the catch turns that into
// false. Comparing `used` with the length refuses trailing characters such as "10s", and the range
// is checked before narrowing to int. `out` changes only on success.
bool ParseInt(const std::string& text, int low, int high, int& out)
{
    try {
        size_t used = 0;
        const long v = std::stol(text, &used, 10);
        if (used != text.size() || v < low || v > high)
            return false;
        out = int(v);
        return true;
    } catch (...) {
        return false;
    }
}

void TraceToStderr(const char* text, size_t length, void*) { fwrite(text, 1, length, stderr); }

}  // namespace

size_t OptionsEnd(const std::vector<std::string>& args)
{
    return size_t(std::find(args.begin(), args.end(), "--") - args.begin());
}

std::string OptionName(const std::string& word)
{
    const size_t equals = word.find('=');
    return word.rfind("--", 0) == 0 && equals != std::string::npos ? word.substr(0, equals) : word;
}

bool TakeValueAt(const std::vector<std::string>& args, size_t& i, std::string& value)
{
    const std::string& word = args[i];
    if (OptionName(word).size() < word.size()) {
        value = word.substr(OptionName(word).size() + 1);
        return true;
    }
    if (i + 1 >= args.size())
        return false;
    value = args[++i];
    return true;
}

bool ParseCommonOptions(const std::vector<std::string>& args, CommonOptions& options, std::string& error)
{
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--") {
            options.positional.insert(options.positional.end(), args.begin() + long(i) + 1, args.end());
            break;
        }
        const std::string name = OptionName(a);
        auto value = [&](int low, int high, std::optional<int>& into) {
            std::string text;
            int v = 0;
            if (!TakeValueAt(args, i, text) || !ParseInt(text, low, high, v)) {
                error = name + " needs a whole number from " + std::to_string(low) + " to " + std::to_string(high);
                return false;
            }
            into = v;
            return true;
        };
        if (a == "--json")
            options.json = true;
        else if (a == "--trace")
            options.trace = true;
        else if (name == "--timeout") {
            if (!value(1, 600, options.timeout))
                return false;
        } else if (name == "--retry") {
            if (!value(1, 100, options.retry))
                return false;
        } else if (name == "--json" || name == "--trace") {
            error = name + " takes no value";
            return false;
        } else if (a.size() > 1 && a[0] == '-') {
            error = "unknown option " + a;
            return false;
        } else
            options.positional.push_back(a);
    }
    return true;
}

bool TakeOptionValue(std::vector<std::string>& args, const std::string& name, std::string& value, bool* given)
{
    for (size_t i = 0; i < OptionsEnd(args); ++i)
        if (OptionName(args[i]) == name) {
            size_t last = i;
            if (!TakeValueAt(args, last, value))
                return false;
            if (given)
                *given = true;
            args.erase(args.begin() + long(i), args.begin() + long(last) + 1);
            return true;
        }
    return true;
}

void ApplyLibraryOptions(const CommonOptions& options)
{
    // The sink is set on every call, so without --trace an earlier one is removed.
    NCFSetTraceSink(options.trace ? TraceToStderr : nullptr, nullptr);
    CNCFFunc ncf;
    if (options.timeout)
        ncf.SetMaxTimeout(*options.timeout);
    if (options.retry)
        ncf.SetMaxRetry(*options.retry);
}

std::optional<uint32_t> ParseAddress(const std::string& text)
{
    in_addr address{};
    // A NUL inside the text (from a file) would end it early for inet_pton.
    if (text.find('\0') != std::string::npos || inet_pton(AF_INET, text.c_str(), &address) != 1)
        return std::nullopt;
    return address.s_addr;
}

std::string AddressText(uint32_t address)
{
    char text[INET_ADDRSTRLEN] = {};
    in_addr a{address};
    inet_ntop(AF_INET, &a, text, sizeof text);
    return text;
}

std::string MacDigits(const uint8_t mac[6])
{
    char text[13];
    snprintf(text, sizeof text, "%02X%02X%02X%02X%02X%02X", mac[0], mac[1], mac[2], mac[3], mac[4], mac[5]);
    return text;
}

std::string MacText(const uint8_t mac[6])
{
    char text[18];
    snprintf(text, sizeof text, "%02X:%02X:%02X:%02X:%02X:%02X", mac[0], mac[1], mac[2], mac[3], mac[4], mac[5]);
    return text;
}

// Each byte is printed in hex, so 0x0330 reads "3.30".
std::string VersionText(uint16_t version)
{
    char text[8];
    snprintf(text, sizeof text, "%x.%02x", unsigned(version >> 8), unsigned(version & 0xFF));
    return text;
}

}  // namespace cli
