#include "Cli/CliSet.h"

#include <iostream>
#include <optional>
#include <sstream>

#include "Cli/CliFleet.h"
#include "Cli/CliFleetDevice.h"
#include "Cli/CliSetChanges.h"
#include "Cli/CliSetDifference.h"
#include "Cli/CliSetDeviceInputs.h"
#include "Cli/CliSetModelName.h"
#include "Cli/CliSetOptions.h"
#include "Cli/CliSetResult.h"
#include "Cli/CliTransmit.h"
#include "Cli/TeeStream.h"

namespace cli {
namespace {

bool AnyMac(const uint8_t mac[6])
{
    for (int i = 0; i < 6; ++i)
        if (mac[i])
            return true;
    return false;
}

// The run of one device. `outcome` gets the device and where it was found again. `fleet`:
// a device of a run over many (CliFleetDevice.h).
int SetOneDevice(std::vector<std::string> args, const SetDeviceInputs& inputs, std::ostream& out, std::ostream& err,
                 SetResult& outcome, const FleetDeviceRun* fleet = nullptr)
{
    SetOptions options;
    TransmitCommand command;
    command.name = "set";
    std::string error;
    if (!TakeSetOptions(args, options, error) || !ParseTransmitCommand(args, command, error)) {
        err << "kestrone set: " << error << '\n';
        return 2;
    }
    outcome.target = command.target.text;
    outcome.dryRun = command.dryRun;
    if (options.ip && !inputs.addressPlanFile.empty()) {
        err << "kestrone set: give --ip or --address-plan, not both\n";
        return 2;
    }
    if (fleet) {
        command.givenSecrets = fleet->secrets;
        command.signalHold = fleet->signalHold;
        command.arrivedSignal = fleet->arrivedSignal;
    }
    const bool newPasswordAsked = fleet || command.sources.askNewPassword || !command.sources.newPasswordFile.empty() ||
                             !command.sources.secretsFile.empty();
    if (!options.TcpipGiven() && inputs.addressPlanFile.empty() && !options.WirelessGiven() && !options.location &&
        !options.admin && !options.modelName && !newPasswordAsked) {
        err << "kestrone set: nothing to change (see kestrone set --help)\n";
        return 2;
    }
    std::optional<CommandStrings> ownStrings;
    const CommandStrings& strings = fleet ? *fleet->strings : ownStrings.emplace();
    TransmitDevice device;
    Secrets secrets;
    const AfterDeviceRead fillIn = [&](TransmitDevice& read, std::optional<std::string>& password,
                                       std::string& message) {
        outcome.mac = MacDigits(read.record.NicInfo.abMACAddress);
        if (options.modelName) {
            message = ModelNameRefusal(command, strings, read);
            if (!message.empty())
                return false;
        }
        if (!ApplySetDeviceInputs(inputs, read.record.NicInfo, options, password, message))
            return false;
        if (fleet && fleet->passwords)
            password = PasswordFor(*fleet->passwords, outcome.mac);
        return true;
    };
    if (const int status = ReadDeviceAndSecrets(command, strings, device, secrets, err, fillIn))
        return status;

    CTransmitSequence sequence;
    std::vector<std::string> changes;
    SetDifferences& differences = outcome.differences;
    if (!BuildSetChanges(options, secrets, command, device, strings, sequence, changes, differences, error) ||
        !SetPasswords(secrets, sequence, error)) {
        err << "kestrone set: " << command.target.text << ": " << error << '\n';
        return 2;
    }
    const bool newPassword = sequence.m_strPassword != sequence.m_strNewPassword;
    if (secrets.newPassword)
        AddSecretDifference("password", newPassword, differences);
    if (newPassword)
        changes.push_back("password: " + MaskedSecret());
    outcome.wouldChange = sequence.m_nChangeMask != 0 || newPassword;
    if (!outcome.wouldChange) {
        if (differences.empty()) {
            err << "kestrone set: nothing to change\n";
            return 2;
        }
        // Nothing is written and the configuration window is not opened: the password is
        // not tried either.
        outcome.message = "nothing to change: the device holds every value asked already";
        out << (command.dryRun ? "dry run: " : "") << outcome.message << '\n';
        return 0;
    }
    AddressDevice(command, device, sequence);
    TransmitOutcome ended;
    const int status = RunTransmitCommand(command, device, sequence, changes, strings, out, err, &ended);
    outcome.lookedForAgain = ended.lookedForAgain;
    outcome.message = ended.message;
    outcome.written = !command.dryRun && sequence.m_nWritesDone > 0;
    const STPRINTER_INFO& found = sequence.m_confirmed;
    if (status == 0 && !command.dryRun && AnyMac(found.NicInfo.abMACAddress)) {
        const bool onPort = device.pathType == PATH_USB || device.pathType == PATH_SERIAL;
        outcome.foundAt = onPort ? found.strPortName.toStdString() : AddressText(found.NicInfo.dwIPAddress);
        outcome.reachable = onPort || (found.wFlags & PIF_REACHABLE) != 0;
        for (const FIELD_CHECK& check : sequence.m_verified)
            outcome.verified.emplace_back(check.szField, check.bSame);
    }
    return status;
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
    std::string message = lines.back();
    for (const std::string& prefix : {std::string("kestrone set: "), target + ": "})
        if (!prefix.empty() && message.rfind(prefix, 0) == 0)
            message.erase(0, prefix.size());
    return message;
}

// One device's result: what it says on standard output goes into the result, what it says on
// `err` stays there and its last error line is the message of a refusal.
SetResult SetOneDeviceResult(const std::vector<std::string>& args, const SetDeviceInputs& inputs, std::ostream& err,
                             const FleetDeviceRun* fleet)
{
    std::ostringstream said, errors;
    TeeStream errorsToo(err, errors);  // progress lines as they come, errors kept for the result
    SetResult result;
    result.index = inputs.index;
    result.status = SetOneDevice(args, inputs, said, errorsToo, result, fleet);
    const std::vector<std::string> lines = LinesOf(said.str());
    result.written =
        result.written || (!result.dryRun && result.wouldChange && (result.status == 0 || result.status == 3));
    if (result.dryRun && result.status == 0)
        result.plan = lines;
    else if (result.message.empty())  // refused before the write
        result.message = ErrorMessage(errors.str(), result.target);
    return result;
}

// One device, its result as a JSON list of one (the form of a run over many).
int SetOneDeviceJson(const std::vector<std::string>& args, const SetDeviceInputs& inputs, std::ostream& out,
                     std::ostream& err)
{
    const SetResult result = SetOneDeviceResult(args, inputs, err, nullptr);
    out << JsonArray({SetResultJson(result)}) << '\n';
    return result.status;
}

}  // namespace

SetResult SetFleetDevice(std::vector<std::string> args, const SetDeviceInputs& inputs, const FleetDeviceRun& run,
                         std::ostream& err)
{
    return SetOneDeviceResult(args, inputs, err, &run);
}

int RunSet(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err)
{
    FleetCommandLine fleet;
    std::string error;
    if (ParseFleetCommandLine(arguments, fleet, error) && fleet.IsFleet())
        return RunFleetSet(fleet, out, err);
    if (!error.empty()) {
        err << "kestrone set: " << error << '\n';
        return 2;
    }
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
    SetResult ignored;
    return SetOneDevice(args, inputs, out, err, ignored);
}

}  // namespace cli
