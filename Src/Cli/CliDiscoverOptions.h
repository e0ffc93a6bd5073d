// The options of kestrone discover and the broadcast destinations they give.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Cli/CliDiscoverEnd.h"
#include "Cli/CliOptions.h"

namespace cli {

struct DiscoverOptions {
    CommonOptions common;
    // Broadcast destinations in the order they are searched, network order: the limited
    // broadcast first, then each subnet's directed broadcast once.
    std::vector<uint32_t> destinations;
    int timeoutSeconds = 6;  // wait for each follow-up answer
    // How long answers are taken: --wait (default: the timeout), --settle and --count.
    DiscoverEndOptions end;
};

// Parses --subnet NETWORK/MASK (repeatable; MASK dotted or a prefix length), --wait S,
// --settle MS, --count N and the common options. False with a one-line message in `error`.
bool ParseDiscoverOptions(const std::vector<std::string>& args, DiscoverOptions& options, std::string& error);

// "NETWORK/MASK", MASK dotted or a prefix length: the address and the mask, network
// order. False for anything else.
bool ParseSubnet(const std::string& text, uint32_t& address, uint32_t& mask);

// (address AND mask) OR (NOT mask), network order.
uint32_t DirectedBroadcast(uint32_t address, uint32_t mask);

}  // namespace cli
