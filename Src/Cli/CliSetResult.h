// The result of kestrone set for one device: what --json prints for it, and what a run over
// many devices reads back from the run of each device.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include <QByteArray>

#include "Cli/CliSetDifference.h"
#include "Cli/JsonWriter.h"

namespace cli {

struct SetResult {
    int index = 1;
    std::string target;  // as written
    std::string mac;     // twelve upper-case hex digits; empty when the device was not read
    int status = 1;      // the exit status of that device's run (CliExitStatus.h)
    bool dryRun = false;
    bool written = false;
    bool lookedForAgain = false;  // the change restarted the device and it was looked for
    std::string foundAt;          // where it answered after its restart (address or port); empty otherwise
    bool reachable = false;       // found again answering at its own address
    // Each written value the device was asked for after its restart (its field name, as
    // "ipAddress"), and whether it reported the value written. Empty when it was not asked.
    std::vector<std::pair<std::string, bool>> verified;
    std::string message;            // the result message, or the error
    std::vector<std::string> plan;  // --dry-run: the planned changes and calls, one per line
    bool wouldChange = false;       // what was asked differs from what the device holds
    SetDifferences differences;     // each setting the options touch, before and after

    // True when something was written, or for a dry run when something would be.
    bool Changed() const { return dryRun ? wouldChange : written; }

    // "planned" (dry run), "done", "not-found-again" (written, not found after the restart)
    // or "failed" (a refused password included: its status tells).
    const char* Result() const;
};

// Keys in this order: index, target, mac, result, status, written, lookedForAgain, foundAt,
// reachable, verified, message, changed, before, after, secretsChanged, and plan for a dry
// run. foundAt and reachable are null when the device was not looked for again (a change
// that needs no restart, a failure before the write); verified is an object of field names
// and booleans, null when nothing was read back. before and after map each setting touched
// (by name) to its value (secrets to the fixed mask), secretsChanged each secret touched to
// whether it is written; all three are empty when the device was not read.
JsonObject SetResultJson(const SetResult& result);

// Reads back what kestrone set --json printed (a list of results; the first is taken).
// False when `json` holds no such result.
bool ParseSetResultJson(const QByteArray& json, SetResult& result);

}  // namespace cli
