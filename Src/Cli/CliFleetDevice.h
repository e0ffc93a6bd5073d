// One device of a kestrone set run over many, run on the calling thread (with the library
// session the thread installed): what the run gives it in place of what a run for one
// device reads itself, so that nothing is shared between devices but what is read only.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "Cli/CliSecrets.h"
#include "Cli/CliSetDeviceInputs.h"
#include "Cli/CliSetResult.h"
#include "transmit/TransmitSignals.h"

namespace cli {

class CommandStrings;

struct FleetDeviceRun {
    const CommandStrings* strings = nullptr;  // made once by the run: it names the serial ports
    const Secrets* secrets = nullptr;         // those the run read
    const PasswordMap* passwords = nullptr;   // --password-map: the device's own line, else *
    ITransmitSignals* signalHold = nullptr;      // the run's hold of the ending signals
    std::function<int()> arrivedSignal;       // the signal that arrived, or 0
};

// The device named by `args` (its target and the set options, as for a run for one device;
// `inputs` without the password map) changed; its result as that run gives it with --json,
// with what it would have said on standard error in `err`.
SetResult SetFleetDevice(std::vector<std::string> args, const SetDeviceInputs& inputs, const FleetDeviceRun& run,
                         std::ostream& err);

}  // namespace cli
