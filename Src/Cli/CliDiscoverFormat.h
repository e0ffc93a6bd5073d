// How kestrone discover shows the devices found: one line per device, or a JSON array.
#pragma once

#include <iosfwd>
#include <vector>

#include "PrinterInfo.h"

namespace cli {

struct FoundDevice {
    int path = PATH_WIRED_LAN;
    STPRINTER_INFO record;
};

// Columns: path, address, MAC (twelve upper-case digits), status text, printer model
// text, reachable or not. Empty texts show as "-".
void PrintDevices(std::ostream& out, const std::vector<FoundDevice>& devices);
void PrintDevicesJson(std::ostream& out, const std::vector<FoundDevice>& devices);

}  // namespace cli
