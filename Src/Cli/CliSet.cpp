/*
 * Changes the settings of one device, or passes a run over many to RunFleetSet. DeviceSet splits
 * the work: Prepare checks the options, reads the device and begins the transmit, the sequence
 * runs, and Finish gives the status. Finish is called even when Prepare returned false, since it
 * holds the result either way. SetOneDevice and SetOneDeviceJson run the sequence on the calling
 * thread, while FleetDeviceSet hands each wait back to its caller through Step. ResultSet wraps
 * DeviceSet and keeps what it prints for the JSON and fleet results.
 */
#include "Cli/CliSet.h"

#include <iostream>
#include <optional>
#include <sstream>
#include <utility>

#include "Cli/CliFleet.h"
#include "Cli/CliFleetDevice.h"
#include "Cli/CliSetChanges.h"
#include "Cli/CliSetDeviceInputs.h"
#include "Cli/CliSetDifference.h"
#include "Cli/CliSetModelName.h"
#include "Cli/CliSetOptions.h"
#include "Cli/CliSetResult.h"
#include "Cli/CliTransmit.h"
#include "Cli/TeeStream.h"

namespace cli {
namespace {

// False when all six bytes are zero, which DeviceSet::Finish takes to mean that no device was
// confirmed after the write.
bool AnyMac(const uint8_t mac[6])
{
    for (int i = 0; i < 6; ++i)
        if (mac[i])
            return true;
    return false;
}

// The set of one device in parts, so that a run over many can take the waits of its
// transmit sequence itself: Prepare (the options, the device read, the write built, the
// transmit begun), the sequence run to its end, then Finish. `outcome` gets the device and
// where it was found again. `fleet`: a device of a run over many (CliFleetDevice.h).
class DeviceSet {
public:
    // Only the arguments are held by value. The inputs, both streams, the outcome and the fleet
    // run are kept by reference or pointer and must outlive this object.
    DeviceSet(std::vector<std::string> args, const SetDeviceInputs& inputs, std::ostream& out, std::ostream& err,
              SetResult& outcome, const FleetDeviceRun* fleet)
        : m_args(std::move(args)), m_inputs(inputs), m_out(out), m_err(err), m_outcome(outcome), m_fleet(fleet)
    {}
    // True when Sequence() is to run; else the set has ended and Finish gives its status.
    bool Prepare();
    CTransmitSequence& Sequence() { return m_sequence; }
    // The exit status, the outcome filled.
    int Finish();

private:
    // Up to the device addressed: kReady, or the exit status after a message.
    int PrepareWrite();
    // Differs from 0 because PrepareWrite also returns 0, for a set that ended well with nothing
    // to write.
    static constexpr int kReady = -1;

    std::vector<std::string> m_args;
    const SetDeviceInputs& m_inputs;
    std::ostream& m_out;
    std::ostream& m_err;
    SetResult& m_outcome;
    const FleetDeviceRun* m_fleet;
    int m_status = 0;
    SetOptions m_options;
    TransmitCommand m_command;
    // Filled only for a single device; in a fleet run m_strings points to the strings the run
    // supplies.
    std::optional<CommandStrings> m_ownStrings;
    const CommandStrings* m_strings = nullptr;
    TransmitDevice m_device;
    Secrets m_secrets;
    CTransmitSequence m_sequence;
    std::vector<std::string> m_changes;
    // Declared after the members it is built from, so it is destroyed before them. It stays empty
    // when PrepareWrite ended the set.
    std::optional<TransmitCommandRun> m_run;
};

bool DeviceSet::Prepare()
{
    m_status = PrepareWrite();
    if (m_status != kReady)
        return false;
    m_run.emplace(m_command, m_device, m_sequence, m_changes, *m_strings, m_out, m_err);
    // Even if this returns false m_run is filled, so Finish takes the status from its End and not
    // from m_status.
    return m_run->Begin();
}

int DeviceSet::PrepareWrite()
{
    SetOptions& options = m_options;
    TransmitCommand& command = m_command;
    std::ostream& err = m_err;
    command.name = "set";
    std::string error;
    // The order matters: TakeSetOptions removes its own options from m_args, and
    // ParseTransmitCommand parses what is left.
    if (!TakeSetOptions(m_args, options, error) || !ParseTransmitCommand(m_args, command, error)) {
        err << "kestrone set: " << error << '\n';
        return 2;
    }
    // Recorded before the checks below, so that a refusal still carries its target; ErrorMessage
    // also needs it to strip the prefix.
    m_outcome.target = command.target.text;
    m_outcome.dryRun = command.dryRun;
    if (options.ip && !m_inputs.addressPlanFile.empty()) {
        err << "kestrone set: give --ip or --address-plan, not both\n";
        return 2;
    }
    if (m_fleet) {
        command.givenSecrets = m_fleet->secrets;
        command.signalHold = m_fleet->signalHold;
        command.arrivedSignal = m_fleet->arrivedSignal;
    }
    // Whether a secrets file holds a new password is unknown until it is read, so naming one is
    // enough to get past the check below. The wouldChange test further down settles it.
    const bool newPasswordAsked = m_fleet || command.sources.askNewPassword ||
                                  !command.sources.newPasswordFile.empty() || !command.sources.secretsFile.empty();
    if (!options.TcpipGiven() && m_inputs.addressPlanFile.empty() && !options.WirelessGiven() && !options.location &&
        !options.admin && !options.modelName && !newPasswordAsked) {
        err << "kestrone set: nothing to change (see kestrone set --help)\n";
        return 2;
    }
    m_strings = m_fleet ? m_fleet->strings : &m_ownStrings.emplace();
    const CommandStrings& strings = *m_strings;
    // Passed to ReadDeviceAndSecrets to work on the device record it has read. The MAC address is
    // stored first, so the outcome names the device even when a later step refuses it.
    const AfterDeviceRead fillIn = [&](TransmitDevice& read, std::optional<std::string>& password,
                                       std::string& message) {
        m_outcome.mac = MacDigits(read.record.NicInfo.abMACAddress);
        if (options.modelName) {
            message = ModelNameRefusal(command, strings, read);
            if (!message.empty())
                return false;
        }
        if (!ApplySetDeviceInputs(m_inputs, read.record.NicInfo, options, password, message))
            return false;
        // Comes after ApplySetDeviceInputs, so the fleet's password for this MAC address replaces
        // whatever that call left in `password`.
        if (m_fleet && m_fleet->passwords)
            password = PasswordFor(*m_fleet->passwords, m_outcome.mac);
        return true;
    };
    if (const int status = ReadDeviceAndSecrets(command, strings, m_device, m_secrets, err, fillIn))
        return status;

    CTransmitSequence& sequence = m_sequence;
    SetDifferences& differences = m_outcome.differences;
    if (!BuildSetChanges(options, m_secrets, command, m_device, strings, sequence, m_changes, differences, error) ||
        !SetPasswords(m_secrets, sequence, error)) {
        err << "kestrone set: " << command.target.text << ": " << error << '\n';
        return 2;
    }
    // Compared once SetPasswords has succeeded. A new password equal to the current one is no
    // change, yet it is still entered in the differences as one that was asked for.
    const bool newPassword = sequence.m_strPassword != sequence.m_strNewPassword;
    if (m_secrets.newPassword)
        AddSecretDifference("password", newPassword, differences);
    if (newPassword)
        m_changes.push_back("password: " + MaskedSecret());
    // The password is not covered by the mask test, so a run that changes nothing else has a mask
    // of 0 and still counts as a change.
    m_outcome.wouldChange = sequence.m_nChangeMask != 0 || newPassword;
    if (!m_outcome.wouldChange) {
        // No differences means that nothing was asked after all, for example a secrets file
        // without a new-password= line: that is an error, status 2. With differences, values were
        // asked but the device has them already, which is a success.
        if (differences.empty()) {
            err << "kestrone set: nothing to change\n";
            return 2;
        }
        // Nothing is written and the configuration window is not opened: the password is
        // not tried either.
        m_outcome.message = "nothing to change: the device holds every value asked already";
        m_out << (command.dryRun ? "dry run: " : "") << m_outcome.message << '\n';
        return 0;
    }
    AddressDevice(command, m_device, sequence);
    return kReady;
}

int DeviceSet::Finish()
{
    // No run means that PrepareWrite ended the set, and its status stands.
    if (!m_run)
        return m_status;
    TransmitOutcome ended;
    const int status = m_run->End(ended);
    m_outcome.lookedForAgain = ended.lookedForAgain;
    m_outcome.message = ended.message;
    m_outcome.written = !m_command.dryRun && m_sequence.m_nWritesDone > 0;
    const STPRINTER_INFO& found = m_sequence.m_confirmed;
    if (status == 0 && !m_command.dryRun && AnyMac(found.NicInfo.abMACAddress)) {
        // A device on a USB or serial port is named by that port and counts as reachable once
        // confirmed; otherwise the IP address and the PIF_REACHABLE flag decide.
        const bool onPort = m_device.pathType == PATH_USB || m_device.pathType == PATH_SERIAL;
        m_outcome.foundAt = onPort ? found.strPortName.toStdString() : AddressText(found.NicInfo.dwIPAddress);
        m_outcome.reachable = onPort || (found.wFlags & PIF_REACHABLE) != 0;
        for (const FIELD_CHECK& check : m_sequence.m_verified)
            m_outcome.verified.emplace_back(check.szField, check.bSame);
    }
    return status;
}

// The run of one device, its waits on this thread.
int SetOneDevice(std::vector<std::string> args, const SetDeviceInputs& inputs, std::ostream& out, std::ostream& err,
                 SetResult& outcome)
{
    // No fleet run: DeviceSet makes its own strings and takes its secrets from the command's own
    // sources.
    DeviceSet set(std::move(args), inputs, out, err, outcome, nullptr);
    if (set.Prepare())
        set.Sequence().RunTransmit();
    return set.Finish();
}

std::vector<std::string> LinesOf(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        if (!line.empty())
            lines.push_back(line);
    return lines;
}

// An error line without "kestrone set: " and the target before it.
std::string ErrorMessage(const std::string& errText, const std::string& target)
{
    const std::vector<std::string> lines = LinesOf(errText);
    if (lines.empty())
        return "";
    // Earlier lines may be warnings or progress; the last one is taken as the reason.
    std::string message = lines.back();
    // The prefixes are removed in the order they are written: with target usb:USB0, "kestrone set:
    // usb:USB0: refused" becomes "refused". One that is not there is passed over.
    for (const std::string& prefix : {std::string("kestrone set: "), target + ": "})
        if (!prefix.empty() && message.rfind(prefix, 0) == 0)
            message.erase(0, prefix.size());
    return message;
}

// One device's set whose result is kept: what it says on standard output goes into the
// result, what it says on `err` stays there and its last error line is the message of a
// refusal.
class ResultSet {
public:
    ResultSet(std::vector<std::string> args, const SetDeviceInputs& inputs, std::ostream& err,
              const FleetDeviceRun* fleet)
        : m_errorsToo(err, m_errors), m_set(std::move(args), inputs, m_said, m_errorsToo, m_result, fleet)
    {
        m_result.index = inputs.index;
    }
    bool Prepare() { return m_set.Prepare(); }
    CTransmitSequence& Sequence() { return m_set.Sequence(); }
    SetResult& Finish();

private:
    // The order of these members matters: m_errorsToo is built on m_errors, and m_set on m_said,
    // m_errorsToo and m_result, so m_set has to come last.
    std::ostringstream m_said, m_errors;
    TeeStream m_errorsToo;  // progress lines as they come, errors kept for the result
    SetResult m_result;
    DeviceSet m_set;
};

SetResult& ResultSet::Finish()
{
    SetResult& result = m_result;
    result.status = m_set.Finish();
    const std::vector<std::string> lines = LinesOf(m_said.str());
    // Keeps a true from DeviceSet::Finish and otherwise counts a real run that ended with 0 or 3.
    // Without the wouldChange test, a device that already held every value would be reported as
    // written.
    result.written =
        result.written || (!result.dryRun && result.wouldChange && (result.status == 0 || result.status == 3));
    // For a dry run that succeeds, the lines from standard output are the plan. Otherwise a
    // message set by DeviceSet is kept, and the error text only fills an empty one.
    if (result.dryRun && result.status == 0)
        result.plan = lines;
    else if (result.message.empty())  // refused before the write
        result.message = ErrorMessage(m_errors.str(), result.target);
    return result;
}

// One device, its result as a JSON list of one (the form of a run over many).
int SetOneDeviceJson(const std::vector<std::string>& args, const SetDeviceInputs& inputs, std::ostream& out,
                     std::ostream& err)
{
    ResultSet set(args, inputs, err, nullptr);
    if (set.Prepare())
        set.Sequence().RunTransmit();
    const SetResult& result = set.Finish();
    out << JsonArray({SetResultJson(result)}) << '\n';
    return result.status;
}

}  // namespace

// Runs one device in stretches between waits. Each Step goes on until the sequence needs a wait,
// which the caller takes before the next Step; nullopt says that the set has ended and the result
// is ready.
class FleetDeviceSet::Stretches {
public:
    Stretches(std::vector<std::string> args, const SetDeviceInputs& inputs, const FleetDeviceRun& run,
              std::ostream& err)
        : m_set(std::move(args), inputs, err, &run)
    {}
    std::optional<TRANSMIT_WAIT> Step()
    {
        // Only the first call finds m_begun false and prepares. If Prepare returns false there is
        // no sequence to advance, and the same call goes straight to Finish.
        const bool begun = std::exchange(m_begun, true);
        if (begun || m_set.Prepare())
            if (std::optional<TRANSMIT_WAIT> wait = m_set.Sequence().Advance())
                return wait;
        m_result = &m_set.Finish();
        return std::nullopt;
    }
    // Valid only after Step has returned nullopt; until then m_result is null.
    SetResult& Result() { return *m_result; }

private:
    ResultSet m_set;
    bool m_begun = false;
    SetResult* m_result = nullptr;
};

FleetDeviceSet::FleetDeviceSet(std::vector<std::string> args, const SetDeviceInputs& inputs, const FleetDeviceRun& run,
                               std::ostream& err)
    : m_stretches(std::make_unique<Stretches>(std::move(args), inputs, run, err))
{}

// Defined here, where Stretches is a complete type, as the unique_ptr needs to delete it.
FleetDeviceSet::~FleetDeviceSet() = default;

std::optional<TRANSMIT_WAIT> FleetDeviceSet::Step() { return m_stretches->Step(); }

SetResult& FleetDeviceSet::Result() { return m_stretches->Result(); }

int RunSet(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err)
{
    FleetCommandLine fleet;
    std::string error;
    // A parse that fails with a message ends below with status 2; a command line that is no fleet
    // run and has no message goes on as a single device.
    if (ParseFleetCommandLine(arguments, fleet, error) && fleet.IsFleet())
        return RunFleetSet(fleet, out, err);
    if (!error.empty()) {
        err << "kestrone set: " << error << '\n';
        return 2;
    }
    // A copy, because the calls below take their options out of it before the rest reaches
    // DeviceSet.
    std::vector<std::string> args = arguments;
    const bool json = TakeFlag(args, "--json");
    SetDeviceInputs inputs;
    if (!TakeSetDeviceInputs(args, inputs, error) || !LoadSetDeviceInputs(inputs, error)) {
        err << "kestrone set: " << error << '\n';
        return 2;
    }
    if (!inputs.warning.empty())
        err << inputs.warning << '\n';
    if (json)
        return SetOneDeviceJson(args, inputs, out, err);
    // DeviceSet needs an outcome to fill, but in text form everything has already been printed.
    SetResult ignored;
    return SetOneDevice(args, inputs, out, err, ignored);
}

}  // namespace cli
