// How a kestrone set run over many devices shows its results: a table with one row per
// device and a closing count, the planned changes under each device for --dry-run, or with
// --json the list of results.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

#include "Cli/CliSetResult.h"

namespace cli {

// Columns: number, target, MAC, result, and where the device was found again or the
// message. For a dry run each device's planned lines follow its row.
void PrintFleetTable(std::ostream& out, const std::vector<SetResult>& results);
void PrintFleetJson(std::ostream& out, const std::vector<SetResult>& results);

// The closing count, e.g. "10 devices: 9 done, 1 failed (wrong password)"; counts of
// none are left out after the first.
std::string FleetSummary(const std::vector<SetResult>& results);

// The worst status of the devices: 1 when a device failed otherwise, else 4 when one
// refused the password, else 3 when one was not found again, else 0.
int FleetExitStatus(const std::vector<SetResult>& results);

}  // namespace cli
