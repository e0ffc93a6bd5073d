// The state file: a device's whole state as "key=value" lines, rewritten after every
// change so a test can check exactly what a client wrote.
//
// The file is a test artefact: it holds the password, the WEP keys and the passphrase in
// the clear, because checking them is its purpose. Nothing else the simulator writes
// (its log, its output) shows them.
#pragma once

#include <map>
#include <string>

#include "DeviceSim/SimConfig.h"
#include "DeviceSim/SimState.h"

namespace sim {

// Lines: name, mac, the running state (running-address, window, restarting, restarts,
// factory-resets, bind-error), every key of SettingKeys(), and the register blocks as a
// query would answer them (set-a-block, set-b-radio-block, set-b-block, hex).
std::string FormatState(const DeviceConfig& config, const DeviceState& state);

// Writes to a temporary file beside `path` and renames it over `path`, so a reader never
// sees half a file.
bool WriteFileWhole(const std::string& path, const std::string& text, std::string& error);

// Reads "key=value" lines (lines starting with '#' and lines without '=' are skipped).
std::map<std::string, std::string> ParseStateText(const std::string& text);
bool ReadStateFile(const std::string& path, std::map<std::string, std::string>& values);

}  // namespace sim
