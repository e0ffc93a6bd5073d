// The device a command addresses: by IP address, or by MAC through a broadcast-style
// destination (a device on another subnet answers only those).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "CliOptions.h"

namespace cli {

struct DeviceTarget {
    std::string text;      // as the user wrote it, for messages
    uint32_t address = 0;  // network order: the device, or the destination with a MAC
    bool byMac = false;
    uint8_t mac[6] = {};
};

// From the positional argument and --mac/--via (taken out of `args`). False with a
// one-line message in `error`.
bool ParseTarget(std::vector<std::string>& args, CommonOptions& options, DeviceTarget& target, std::string& error);

bool ParseMac(const std::string& text, uint8_t mac[6]);

}  // namespace cli
