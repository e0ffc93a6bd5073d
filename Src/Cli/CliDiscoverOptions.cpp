/*
 * Parses the arguments of a search in two steps. The loop takes the options that belong to
 * discover and sets the others aside in their order; ParseCommonOptions then judges those, and
 * whatever it leaves as positional is an error. Defaults that depend on other options are filled
 * in last. Addresses and masks stay in network order throughout.
 */
#include "Cli/CliDiscoverOptions.h"

#include <arpa/inet.h>

#include <algorithm>

namespace cli {
namespace {

// Text without a dot is a prefix length, anything else must be a dotted mask. `mask` is written
// only on success.
bool ParseMask(const std::string& text, uint32_t& mask)
{
    if (!text.empty() && text.find('.') == std::string::npos) {
        // Two digits at most, so stoi can neither overflow nor throw.
        if (text.size() > 2 || !std::all_of(text.begin(), text.end(), ::isdigit))
            return false;
        const int bits = std::stoi(text);
        if (bits > 32)
            return false;
        // Zero is handled apart because shifting a 32-bit value by 32 is undefined. For 24 the
        // shift is 8, which gives 0xFFFFFF00 before htonl.
        mask = htonl(bits == 0 ? 0u : ~0u << (32 - bits));
        return true;
    }
    const auto dotted = ParseAddress(text);
    if (!dotted)
        return false;
    // A mask is a run of ones followed by zeros.
    const uint32_t host = ntohl(*dotted);
    if ((~host & (~host + 1)) != 0)
        return false;
    mask = *dotted;
    return true;
}

// A whole number from 1 to the largest number of `digits` digits.
bool ParsePositive(const std::string& text, size_t digits, int& value)
{
    // The digit limit sets the upper bound and keeps stoi within int. "007" gives 7, while "0" is
    // refused below.
    if (text.empty() || text.size() > digits || !std::all_of(text.begin(), text.end(), ::isdigit))
        return false;
    value = std::stoi(text);
    return value >= 1;
}

// The value options of discover itself, with what each takes.
struct ValueOption {
    const char* name;
    size_t digits;
    // Names the member to fill, so one piece of code in the loop stores whichever option was
    // found.
    int DiscoverEndOptions::*field;
    const char* error;
};

const ValueOption kValueOptions[] = {
    {"--wait", 4, &DiscoverEndOptions::waitSeconds, "--wait needs a whole number of seconds from 1 to 9999"},
    {"--settle", 6, &DiscoverEndOptions::settleMs, "--settle needs a whole number of milliseconds from 1 to 999999"},
    {"--count", 6, &DiscoverEndOptions::count, "--count needs a whole number of devices from 1 to 999999"},
};

const ValueOption* FindValueOption(const std::string& name)
{
    for (const ValueOption& option : kValueOptions)
        if (name == option.name)
            return &option;
    return nullptr;
}

}  // namespace

bool ParseSubnet(const std::string& text, uint32_t& address, uint32_t& mask)
{
    const size_t slash = text.find('/');
    if (slash == std::string::npos)
        return false;
    const auto parsed = ParseAddress(text.substr(0, slash));
    if (!parsed || !ParseMask(text.substr(slash + 1), mask))
        return false;
    address = *parsed;
    return true;
}

uint32_t DirectedBroadcast(uint32_t address, uint32_t mask) { return (address & mask) | ~mask; }

bool ParseDiscoverOptions(const std::vector<std::string>& args, DiscoverOptions& options, std::string& error)
{
    std::vector<std::string> rest;
    // The limited broadcast is all ones and so needs no htonl.
    options.destinations = {0xFFFFFFFFu};
    bool waitGiven = false;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--") {  // the end of the options: the rest is for ParseCommonOptions
            rest.insert(rest.end(), args.begin() + long(i), args.end());
            break;
        }
        const std::string name = OptionName(a);
        const ValueOption* valueOption = FindValueOption(name);
        if (name != "--subnet" && !valueOption) {
            // Not judged here: ParseCommonOptions accepts or refuses it.
            rest.push_back(a);
            continue;
        }
        std::string value;
        if (!TakeValueAt(args, i, value)) {
            error = name + " needs a value";
            return false;
        }
        if (valueOption) {
            if (!ParsePositive(value, valueOption->digits, options.end.*(valueOption->field))) {
                error = valueOption->error;
                return false;
            }
            // Noted because the default wait is the timeout, which is not known until the common
            // options are parsed.
            waitGiven |= valueOption->field == &DiscoverEndOptions::waitSeconds;
            continue;
        }
        uint32_t address = 0, mask = 0;
        if (!ParseSubnet(value, address, mask)) {
            error =
                "\"" + value + "\" is not a subnet (NETWORK/MASK, e.g. 192.168.1.0/255.255.255.0 or 192.168.1.0/24)";
            return false;
        }
        const uint32_t broadcast = DirectedBroadcast(address, mask);
        // Skips a destination already listed, so two subnets with the same broadcast, or a /0, are
        // not searched twice.
        if (std::find(options.destinations.begin(), options.destinations.end(), broadcast) ==
            options.destinations.end())
            options.destinations.push_back(broadcast);
    }
    if (!ParseCommonOptions(rest, options.common, error))
        return false;
    if (!options.common.positional.empty()) {
        error = "unexpected argument \"" + options.common.positional[0] + "\"";
        return false;
    }
    // `--timeout 10` alone makes both times 10 seconds; with `--wait 3` added, answers are taken
    // for 3 seconds and follow-ups still get 10.
    if (options.common.timeout)
        options.timeoutSeconds = *options.common.timeout;
    // Answers to the broadcast are waited for as long as any answer; the follow-ups of
    // the answers taken run to their end after the wait in any case.
    if (!waitGiven)
        options.end.waitSeconds = options.timeoutSeconds;
    return true;
}

}  // namespace cli
