// kestrone set --model-name: taken only where the settings sheet offers the model name.
#pragma once

#include <string>

#include "Cli/CliTransmit.h"

namespace cli {

// Whether the model name can be written to the device as read, by the settings sheet's rule
// (ModelNameWritable) on the record a search stores for it. A device addressed by IP is
// asked as a search asks it (the discovery query sent to its address, then the search's own
// follow-up questions), since the library's identity query does not tell whether the reply
// carried the extended block; the kind and flags of that record then replace the read
// record's. By MAC or over a port it is never reachable at its own address as the rule
// needs. Empty when it can, else why not.
std::string ModelNameRefusal(const TransmitCommand& command, const CommandStrings& strings, TransmitDevice& device);

}  // namespace cli
