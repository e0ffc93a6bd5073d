// How kestrone discover shows the devices found: one line per device, or JSON.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <vector>

#include <QString>

#include "model/PrinterInfo.h"

namespace cli {

struct FoundDevice {
    int path = PATH_WIRED_LAN;
    STPRINTER_INFO record;
};

// Columns: path, address, MAC (twelve upper-case digits), status text, printer model
// text, reachable or not. Empty texts show as "-". `noStatus` is the status text of a
// device without a status number (string table entry 10301).
void PrintDevices(std::ostream& out, const std::vector<FoundDevice>& devices, const QString& noStatus);
// The devices as a JSON array of objects.
void PrintDevicesJson(std::ostream& out, const std::vector<FoundDevice>& devices, const QString& noStatus);
// What kestrone discover --json prints: {"devices": that array, "droppedDatagrams": the
// datagrams the system dropped on the search's sockets, so a listing that may miss boards
// says so}.
void PrintDiscoverJson(std::ostream& out, const std::vector<FoundDevice>& devices, const QString& noStatus,
                       uint64_t droppedDatagrams);

}  // namespace cli
