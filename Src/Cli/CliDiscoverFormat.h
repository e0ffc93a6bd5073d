// How kestrone discover shows the devices found: one line per device, or JSON.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <vector>

#include "model/PrinterInfo.h"

namespace cli {

struct FoundDevice {
    int path = PATH_WIRED_LAN;
    STPRINTER_INFO record;
};

// Columns: path, address, MAC (twelve upper-case digits), status text, printer model
// text, reachable or not. Empty texts show as "-".
void PrintDevices(std::ostream& out, const std::vector<FoundDevice>& devices);
// The devices as a JSON array of objects.
void PrintDevicesJson(std::ostream& out, const std::vector<FoundDevice>& devices);
// What kestrone discover --json prints: {"devices": that array, "droppedDatagrams": the
// datagrams the system dropped on the search's sockets, so a listing that may miss boards
// says so}.
void PrintDiscoverJson(std::ostream& out, const std::vector<FoundDevice>& devices, uint64_t droppedDatagrams);

}  // namespace cli
