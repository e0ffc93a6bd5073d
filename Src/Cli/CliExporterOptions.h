// The options of kestrone exporter, from the command line and from a --config file.
//
// A config file holds the same options, one a line, without the leading dashes:
// "listen 0.0.0.0:9733", "subnet 192.168.1.0/24", "usb"; blank lines and lines starting
// with '#' are skipped. Its options come before those of the command line, so a value
// given on the command line wins and --subnet lines add up.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "Cli/CliDiscoverOptions.h"
#include "Cli/CliPortTarget.h"

namespace cli {

constexpr uint16_t kExporterDefaultPort = 9733;
constexpr size_t kExporterConfigLimit = 64 * 1024;

struct ExporterOptions {
    // Where to search and how long to wait: --subnet, --timeout, --retry, --wait, --settle,
    // --count as kestrone discover takes them.
    DiscoverOptions discover;
    uint32_t listenAddress = 0x0100007Fu;        // 127.0.0.1, network order
    uint16_t listenPort = kExporterDefaultPort;  // 0: any free port
    int intervalSeconds = 60;                    // from the start of one round to the start of the next
    int forgetAfterSeconds = 3600;               // a device not seen for this long loses its series
    bool usb = false;                            // also examine the USB ports
    std::optional<PortTarget> serial;            // also examine this serial port
};

// Parses --listen ADDR:PORT, --interval S, --forget-after S, --usb, --serial com:N
// [--baud B] [--parity P] [--flow F], --config FILE and the discover options. False with a
// one-line message in `error`.
bool ParseExporterOptions(const std::vector<std::string>& args, ExporterOptions& options, std::string& error);

// "ADDR:PORT" with a dotted IPv4 address. A text without an address (":9733", "9733") is
// refused rather than taken as every address: listening on every address must be asked
// for by naming 0.0.0.0.
bool ParseListen(const std::string& text, uint32_t& address, uint16_t& port, std::string& error);

// The lines of a config file as command-line arguments ("--listen", "ADDR:PORT", ...).
bool ConfigArguments(const std::string& text, std::vector<std::string>& args, std::string& error);

}  // namespace cli
