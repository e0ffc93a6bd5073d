// Where kestrone set, reset and passwd look for a device after its restart, and what they
// tell when it is not found there.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Cli/CliTransmit.h"

namespace cli {

// Where a device addressed by IP is looked for after its restart: the directed broadcast of
// the subnet it is on once the write is done (the limited broadcast does not cross a
// router, so a board on another subnet would not be found again). The written address and
// mask count when the write gives both, else the ones read from the device; without a
// usable mask, the limited broadcast.
uint32_t FindAgainDestination(const TransmitDevice& device, const CTransmitSequence& sequence);

// A command that looks for a device that was not found again, quoted for the shell so that
// it does nothing else when pasted: on the network a search of the subnet it was looked for
// in (a search of every subnet the limited broadcast reaches when it was looked for that
// way), else a look by MAC through the same destination; on a port that port's
// information. `device` is addressed (AddressDevice).
std::string FindAgainCommand(const TransmitCommand& command, const TransmitDevice& device,
                             const CTransmitSequence& sequence);

// The phase line of the search after the restart: by MAC through where, or on the port.
// `device` is addressed (AddressDevice).
std::string LookingAgainLine(const TransmitCommand& command, const TransmitDevice& device);

// Two lines: where the device was looked for, and the command that looks for it again.
std::vector<std::string> NotFoundAgainLines(const TransmitCommand& command, const TransmitDevice& device,
                                            const CTransmitSequence& sequence, const CommandStrings& strings);

}  // namespace cli
