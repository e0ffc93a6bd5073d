// kestrone set over many devices: targets repeated on the command line, from --targets FILE
// or from --from-discover FILE (narrowed by --model and --subnet), each written by a run of
// its own on a library session of its own in this process (CliFleetWorkers.h), at most
// --jobs in active exchange at once. A failure
// of one device never stops the others. The result is a table, or with --json a list with
// one result per device.
#pragma once

#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "Cli/CliFleetTargets.h"
#include "Cli/CliOptions.h"
#include "Cli/CliSecrets.h"
#include "Cli/CliSetDeviceInputs.h"
#include "Cli/CliSetOptions.h"

namespace cli {

constexpr int kDefaultJobs = 8;
constexpr int kMaxJobs = 64;

struct FleetCommandLine {
    std::vector<FleetTarget> targets;  // those of the command line, in their order
    std::string targetsFile;           // --targets
    std::string discoverFile;          // --from-discover
    FleetFilter filter;
    std::optional<int> jobs;
    SetOptions setOptions;
    std::vector<std::string> setWords;  // the set options as written, for every device's run
    SecretSources sources;
    SetDeviceInputs inputs;
    std::optional<uint32_t> findVia;
    bool dryRun = false;
    bool json = false;
    bool quiet = false;  // no progress: neither the counter nor a line per device
    CommonOptions common;

    // More than one device, or a source of devices that is not the command line.
    bool IsFleet() const { return !targetsFile.empty() || !discoverFile.empty() || jobs || targets.size() > 1; }
};

// Parses kestrone set's whole command line. False with a message in `error`.
bool ParseFleetCommandLine(const std::vector<std::string>& args, FleetCommandLine& line, std::string& error);

// Exit status: 0 every device done, 1 at least one device failed, 2 the command line or a
// file is wrong (nothing written), 3 every device written but at least one not found
// again.
int RunFleetSet(FleetCommandLine& line, std::ostream& out, std::ostream& err);

}  // namespace cli
