// One round of the exporter: the network search as kestrone discover runs it, the status
// reads of the wireless boards it found, and, when asked, the USB and serial ports examined
// as the window's search examines them.
//
// Runs on the polling thread, which holds the Qt application object, the main-window link
// and its own library session; the round's searches fill stores of its own.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <vector>

#include "Cli/CliExporterDevices.h"
#include "Cli/CliExporterOptions.h"
#include "Cli/CliStrings.h"

namespace cli {

struct RoundResult {
    bool searched = false;  // the network search could start
    std::vector<ObservedDevice> devices;
    uint64_t droppedDatagrams = 0;
    uint64_t failedReads = 0;
};

// `strings` gives the serial ports their names, as in the windows.
RoundResult RunRound(const ExporterOptions& options, const StringLookup& strings, std::ostream& err);

}  // namespace cli
