// One device of a kestrone set run over many: what the run gives it in place of what a run
// for one device reads itself, so that nothing is shared between devices but what is read
// only, and the device's run in stretches between its waits.
#pragma once

#include <functional>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Cli/CliSecrets.h"
#include "Cli/CliSetDeviceInputs.h"
#include "Cli/CliSetResult.h"
#include "transmit/TransmitSequence.h"
#include "transmit/TransmitSignals.h"

namespace cli {

class CommandStrings;

struct FleetDeviceRun {
    const CommandStrings* strings = nullptr;  // made once by the run: it names the serial ports
    const Secrets* secrets = nullptr;         // those the run read
    const PasswordMap* passwords = nullptr;   // --password-map: the device's own line, else *
    ITransmitSignals* signalHold = nullptr;   // the run's hold of the ending signals
    std::function<int()> arrivedSignal;       // the signal that arrived, or 0
};

// The device named by `args` (its target and the set options, as for a run for one device;
// `inputs` without the password map) changed, in stretches of active exchange: each Step
// runs on the calling thread, with the library session that thread installed (the same for
// every Step of the device), up to the device's next wait, which it returns (the caller goes
// on with it once that wait is over), or to its end (none). Result then holds what that run
// gives with --json; what it would have said on standard error went to `err`.
class FleetDeviceSet {
public:
    FleetDeviceSet(std::vector<std::string> args, const SetDeviceInputs& inputs, const FleetDeviceRun& run,
                   std::ostream& err);
    ~FleetDeviceSet();
    FleetDeviceSet(const FleetDeviceSet&) = delete;
    FleetDeviceSet& operator=(const FleetDeviceSet&) = delete;

    std::optional<TRANSMIT_WAIT> Step();
    SetResult& Result();

private:
    class Stretches;
    std::unique_ptr<Stretches> m_stretches;
};

}  // namespace cli
