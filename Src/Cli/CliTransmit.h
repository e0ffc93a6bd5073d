// What kestrone set, reset and passwd have in common: the target and its options, the
// device read before anything is changed, and the run of the transmit sequence with its
// progress bar, its result message and the place where the device was found again.
#pragma once

#include <cstdint>
#include <functional>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include <QString>

#include "Cli/CliOptions.h"
#include "Cli/CliSecrets.h"
#include "Cli/CliStrings.h"
#include "Cli/CliTarget.h"
#include "Cli/CliTransmitProgress.h"
#include "model/PrinterInfo.h"
#include "ports/ComPortNaming.h"
#include "ports/PortTypes.h"
#include "toolkit/StringFormat.h"
#include "transmit/TransmitSequence.h"
#include "transmit/TransmitSignals.h"

namespace cli {

// The command line of one of the three commands, parsed.
struct TransmitCommand {
    std::string name;  // "set", "reset", "passwd": for messages
    CommonOptions options;
    DeviceTarget target;
    SecretSources sources;
    std::optional<uint32_t> findVia;
    bool dryRun = false;
    bool quiet = false;  // neither the progress bar nor the phase lines
    // A device's run in a run over many: the secrets the run read (none is read here then;
    // a password the device's read chose replaces theirs), and the run's hold of the
    // signals that end the program with the signal that arrived (0: none) in place of a
    // hold of this run's own.
    const Secrets* givenSecrets = nullptr;
    ITransmitSignals* signalHold = nullptr;
    std::function<int()> arrivedSignal;
};

// Takes the target, --find-via, --dry-run, --quiet, the secret options and the common
// options out of `args` (what the command's own options left). False with a message.
bool ParseTransmitCommand(std::vector<std::string>& args, TransmitCommand& command, std::string& error);

// The device as read before the change: its record as a search would have stored it, its
// settings and texts, and how the transmit sequence reaches it.
struct TransmitDevice {
    int pathType = PATH_WIRED_LAN;
    STPRINTER_INFO record;
    NCF_TCPIP_SETTINGS tcpip{};
    NCF_WIRELESS_SETTINGS wireless{};
    bool wirelessRead = false;
    QString location, admin;  // read by address or over a port only
    bool textsRead = false;
    COM_SETTINGS com{1, 0, 0, 0};
    ports::ComPortNames comNames;  // the string file's serial port names
};

// The string file's English texts for the whole command, the serial port names (entries
// 10700 and 10701) among them.
class CommandStrings {
public:
    CommandStrings();
    CommandStrings(const CommandStrings&) = delete;
    CommandStrings& operator=(const CommandStrings&) = delete;
    const std::string& error() const { return m_strings.error; }
    const StringLookup& lookup() const { return m_strings.lookup; }
    const ports::ComPortNames& comNames() const { return m_comNames; }
    // A message of the string table on one line. A window text that points at the window
    // (a menu, a dialog's boxes) gives the command line's own text in its place.
    std::string Message(int id) const;
    std::string Message(int id, std::initializer_list<kestrone::FormatArg> args) const;

private:
    EnglishStrings m_strings;
    ports::ComPortNames m_comNames;
};

// Reads the device: identity, TCP/IP record, the wireless record of a wireless interface,
// and by address or over a port the location and administrator texts and the board status.
// A serial port is named through `comNames`, which the device keeps. 0, or 1 with a
// message in `error`.
int ReadTransmitDevice(const TransmitCommand& command, const ports::ComPortNames& comNames, TransmitDevice& device,
                       std::string& error);

// What a command fills in from the device as read, before the secrets are read: values
// that depend on the device, what it learns of the device beyond the read, and `password`
// when it chose the current password itself (no prompt then). False with a message in
// `error`.
using AfterDeviceRead =
    std::function<bool(TransmitDevice& device, std::optional<std::string>& password, std::string& error)>;

// What every command does before its own part: the library options, the device read,
// `afterRead` when given, and the secrets (the password unless it is a dry run). 0, or the
// exit status after a message on `err`: 1 when the device cannot be read, 2 for the
// secrets or a refusal of `afterRead`.
int ReadDeviceAndSecrets(const TransmitCommand& command, const CommandStrings& strings, TransmitDevice& device,
                         Secrets& secrets, std::ostream& err, const AfterDeviceRead& afterRead = {});

// The passwords into the sequence: the new one is the current one unless one was given.
// False with a message in `error` for a password longer than the device takes.
bool SetPasswords(const Secrets& secrets, CTransmitSequence& sequence, std::string& error);

// Fills the addressing inputs of `sequence` (address or MAC, port, line settings) and its
// target (the device's path, record and settings as read) from the command's target.
void AddressDevice(const TransmitCommand& command, TransmitDevice& device, CTransmitSequence& sequence);

// How a run ended, beyond its exit status.
struct TransmitOutcome {
    bool lookedForAgain = false;  // the device restarted after the write and was looked for
    std::string message;          // the result message on one line
};

// RunTransmitCommand in parts, for a runner that takes the sequence's waits itself: Begin,
// then (when it returned true) the sequence run to its end (RunTransmit, or Advance until it
// returns none), then End. The arguments outlive this object.
class TransmitCommandRun {
public:
    TransmitCommandRun(const TransmitCommand& command, const TransmitDevice& device, CTransmitSequence& sequence,
                       const std::vector<std::string>& changes, const CommandStrings& strings, std::ostream& out,
                       std::ostream& err);
    ~TransmitCommandRun();
    TransmitCommandRun(const TransmitCommandRun&) = delete;
    TransmitCommandRun& operator=(const TransmitCommandRun&) = delete;

    // With --dry-run prints the plan and returns false; else takes the signals, begins the
    // progress and returns true: the sequence is to run.
    bool Begin();
    // After the sequence (or the dry run): the result printed, its exit status.
    int End(TransmitOutcome& ended);

private:
    void TellFoundAgain();

    const TransmitCommand& m_command;
    const TransmitDevice& m_device;
    CTransmitSequence& m_sequence;
    const std::vector<std::string>& m_changes;
    const CommandStrings& m_strings;
    std::ostream& m_out;
    std::ostream& m_err;
    const std::string m_prefix;
    const std::vector<TRANSMIT_STEP> m_steps;
    bool m_restarts = false;
    std::optional<CStopAtSafePoints> m_ownStops;
    ProgressForm m_form{};
    std::optional<TransmitProgress> m_progress;
};

// With --dry-run prints the writes and `changes` (one line each, secrets masked) and
// returns 0; otherwise runs the sequence (a progress bar on standard error when it is a
// terminal, else a line per phase, neither with --quiet) and prints the result: 0 done, 1 the device failed, 3 written but not found
// again, 4 the device refused the password (CliExitStatus.h). A device not found again
// gets, on standard error, where it was looked for and a command that looks for it again.
int RunTransmitCommand(const TransmitCommand& command, const TransmitDevice& device, CTransmitSequence& sequence,
                       const std::vector<std::string>& changes, const CommandStrings& strings, std::ostream& out,
                       std::ostream& err, TransmitOutcome* outcome = nullptr);

}  // namespace cli
