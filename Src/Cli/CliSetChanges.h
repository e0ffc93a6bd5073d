// kestrone set's options applied to the device as read: the records and texts to write and
// the change mask, checked by the settings pages' own rules.
#pragma once

#include <string>
#include <vector>

#include "Cli/CliSecrets.h"
#include "Cli/CliSetDifference.h"
#include "Cli/CliSetOptions.h"
#include "Cli/CliTransmit.h"
#include "transmit/TransmitSequence.h"

namespace cli {

// Fills the sequence's change mask, texts and records from what was given, starting from
// what the device holds. `changes` gets one line per changed value for --dry-run, with the
// secrets masked, and `differences` every setting a given option touches, before and after.
// A record (TCP/IP, wireless, each text) that would stay as the device holds it gets
// neither a change bit nor a line. False with the page's message (or, for what no page can be asked, a
// message of the command line's own) in `fault`.
bool BuildSetChanges(const SetOptions& options, const Secrets& secrets, const TransmitCommand& command,
                     const TransmitDevice& device, const CommandStrings& strings, CTransmitSequence& sequence,
                     std::vector<std::string>& changes, SetDifferences& differences, std::string& fault);

// True when `secrets` ask for a WEP key or a passphrase.
bool HasWirelessSecrets(const Secrets& secrets);

}  // namespace cli
