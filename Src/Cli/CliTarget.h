// The device a command addresses: by IP address, by MAC through a broadcast-style
// destination (a device on another subnet answers only those), or on a local port.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Cli/CliOptions.h"
#include "Cli/CliPortTarget.h"

namespace cli {

struct DeviceTarget {
    std::string text;      // as the user wrote it, for messages
    uint32_t address = 0;  // network order: the device, or the destination with a MAC
    bool byMac = false;
    uint8_t mac[6] = {};
    PortTarget port;  // kind None unless the target is usb:NAME or com:N
};

// From the positional argument, --mac/--via and the serial line options (taken out of
// `args`). False with a one-line message in `error`.
bool ParseTarget(std::vector<std::string>& args, CommonOptions& options, DeviceTarget& target, std::string& error);

bool ParseMac(const std::string& text, uint8_t mac[6]);

}  // namespace cli
