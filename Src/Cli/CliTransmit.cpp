#include "Cli/CliTransmit.h"

#include <cstring>
#include <iostream>
#include <memory>

#include "Cli/CliExitStatus.h"
#include "Cli/CliFindAgain.h"
#include "Cli/CliSetOptions.h"
#include "Cli/CliTransmitProgress.h"
#include "model/NCFFunc.h"
#include "platform/SecretMemory.h"
#include "platform/TerminalText.h"
#include "protocol/NCFLib.h"
#include "toolkit/ComPortTexts.h"
#include "toolkit/StringFormat.h"
#include "transmit/TransmitPort.h"

namespace cli {
namespace {

bool IsPort(const DeviceTarget& t) { return t.port.kind != PortTarget::Kind::None; }

// Every kind other than USB counts as serial here, so a caller has to test IsPort first.
int PortPathType(const DeviceTarget& t) { return t.port.kind == PortTarget::Kind::Usb ? PATH_USB : PATH_SERIAL; }

// The name the port search stores for the device: the USB interface's listed name, or the
// serial port's COM name from the string table.
QString PortNameOf(const DeviceTarget& t, const ports::ComPortNames& comNames)
{
    if (t.port.kind == PortTarget::Kind::Usb)
        return QString::fromStdString(t.port.usbName);
    std::string name, path;
    if (IsComPortPresent(t.port.com.nPort, comNames))
        MakeComPortPath(t.port.com.nPort, comNames, &name, &path);
    return QString::fromLocal8Bit(name);
}

// The high byte of the hardware version decides: 0x0134 shifted by 8 gives 0x01 and matches,
// 0x0200 gives 0x02 and does not.
bool OldWired(const NCF_NIC_INFO& nic) { return !nic.bWireless && (nic.wHardwareVersion >> 8) == 0x01; }

}  // namespace

CommandStrings::CommandStrings()
    : m_strings(LoadEnglishStrings()), m_comNames(kestrone::ComPortNamesFrom(m_strings.lookup))
{}

namespace {

// Window texts that send the reader to the window, and the command line's texts for them.
struct CommandLineText {
    int window, commandLine;
};
constexpr CommandLineText kCommandLineTexts[] = {
    {20004, 21002},  // "type the new password again in both boxes"
    {20021, 21001},  // "a longer timeout (Tools menu)"
    {20031, 21006},  // "do you want to change the mode?"
};

}  // namespace

std::string CommandStrings::Message(int id) const { return Message(id, {}); }

std::string CommandStrings::Message(int id, std::initializer_list<kestrone::FormatArg> args) const
{
    for (const CommandLineText& t : kCommandLineTexts)
        if (t.window == id && !m_strings.lookup(t.commandLine).isEmpty())
            id = t.commandLine;
    QString text = kestrone::FormatEntry(m_strings.lookup(id), args);
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    if (text.isEmpty())
        return "(message " + std::to_string(id) + ")";
    return text.toStdString();
}

bool ParseTransmitCommand(std::vector<std::string>& args, TransmitCommand& command, std::string& error)
{
    command.dryRun = TakeFlag(args, "--dry-run");
    command.quiet = TakeFlag(args, "--quiet");
    if (!TakeSecretOptions(args, command.sources, error) || !TakeFindVia(args, command.findVia, error))
        return false;
    if (!ParseTarget(args, command.options, command.target, error))
        return false;
    if (command.options.json) {
        error = "--json is not offered here";
        return false;
    }
    return true;
}

int ReadTransmitDevice(const TransmitCommand& command, const ports::ComPortNames& comNames, TransmitDevice& device,
                       std::string& error)
{
    const DeviceTarget& t = command.target;
    CNCFFunc ncf;
    STPRINTER_INFO& record = device.record;
    NCF_WIRELESS_SETTINGS* wl = &device.wireless;
    int rc = NCF_OK;
    if (IsPort(t)) {
        device.pathType = PortPathType(t);
        device.com = t.port.com;
        device.comNames = comNames;
        record.strPortName = PortNameOf(t, comNames);
        // The port's own limits, as the settings sheet reads, unless the user chose them.
        CNCFFunc::Limits limits = CNCFFunc::PortLimits(device.pathType == PATH_USB);
        if (command.options.timeout)
            limits.waitSeconds = ncf.GetMaxTimeout();
        if (command.options.retry)
            limits.retries = ncf.GetMaxRetry();
        const CNCFFunc::ScopedLimits portLimits(limits);
        std::unique_ptr<CPortSupport> port = OpenDevicePort(device.pathType, record.strPortName, &device.com, comNames);
        if (!port) {
            error = "cannot open " + t.text + " (see kestrone ports)";
            return 1;
        }
        rc = ncf.GetNICInfoByHndl(port.get(), &record.NicInfo);
        if (rc == NCF_OK)
            rc = ncf.GetSettingsByHndl(port.get(), &device.tcpip, nullptr);
        if (rc == NCF_OK && record.NicInfo.bWireless)
            rc = ncf.GetSettingsByHndl(port.get(), nullptr, wl);
        if (rc == NCF_OK)
            rc = ncf.GetLocationByHndl(port.get(), device.location);
        if (rc == NCF_OK)
            rc = ncf.GetAdminByHndl(port.get(), device.admin);
        if (rc == NCF_OK && ncf.GetIFBStatusByHndl(port.get(), &record.IfbStatus) == NCF_OK)
            record.nInfoKind = INFO_KIND_IFB;
        device.textsRead = true;
    } else if (t.byMac) {
        rc = ncf.GetNICInfoByMAC(t.mac, t.address, &record.NicInfo);
        if (rc == NCF_OK)
            rc = ncf.GetSettings(t.mac, t.address, &device.tcpip, nullptr);
        if (rc == NCF_OK && record.NicInfo.bWireless)
            rc = ncf.GetSettings(t.mac, t.address, nullptr, wl);
        record.NicInfo.dwReserved = command.findVia.value_or(t.address);
    } else {
        rc = ncf.GetNICInfo(t.address, &record.NicInfo);
        if (rc == NCF_OK)
            rc = ncf.GetSettings(nullptr, t.address, &device.tcpip, nullptr);
        if (rc == NCF_OK && record.NicInfo.bWireless)
            rc = ncf.GetSettings(nullptr, t.address, nullptr, wl);
        if (rc == NCF_OK)
            rc = ncf.GetLocation(t.address, device.location);
        if (rc == NCF_OK)
            rc = ncf.GetAdmin(t.address, device.admin);
        if (rc == NCF_OK && ncf.GetIFBStatusByIP(t.address, &record.IfbStatus) == NCF_OK)
            record.nInfoKind = INFO_KIND_IFB;
        record.NicInfo.dwReserved = command.findVia.value_or(0xFFFFFFFFu);
        record.wFlags |= PIF_REACHABLE;
        device.textsRead = true;
    }
    if (rc != NCF_OK) {
        error = std::string("cannot read the device: ") + NCFErrorText(rc) + " (error " + std::to_string(rc) + ")";
        return 1;
    }
    device.wirelessRead = record.NicInfo.bWireless != 0;
    if (!IsPort(t))
        device.pathType = record.NicInfo.bWireless ? PATH_WIRELESS_LAN : PATH_WIRED_LAN;
    if (OldWired(record.NicInfo))
        record.wFlags |= PIF_OLD_WIRED;
    return 0;
}

namespace {

// A device's secrets from those its run over many read: `chosen` for the password when the
// device's read chose one. 0, or 2 after a message when a write needs a password and none is
// there.
int TakeGivenSecrets(const TransmitCommand& command, const std::string& prefix, std::optional<std::string>& chosen,
                     Secrets& secrets, std::ostream& err)
{
    secrets = *command.givenSecrets;
    if (chosen) {
        if (secrets.password)
            kestrone::WipeSecret(*secrets.password);
        secrets.password = std::move(chosen);
        kestrone::WipeSecret(*chosen);  // what a short string's own buffer kept
    }
    if (!command.dryRun && !secrets.password) {
        err << prefix << command.target.text
            << ": no password: the password map names neither this device nor *, and no password was given\n";
        return 2;
    }
    return 0;
}

}  // namespace

int ReadDeviceAndSecrets(const TransmitCommand& command, const CommandStrings& strings, TransmitDevice& device,
                         Secrets& secrets, std::ostream& err, const AfterDeviceRead& afterRead)
{
    const std::string prefix = "kestrone " + command.name + ": ";
    if (!strings.error().empty()) {
        err << prefix << strings.error() << '\n';
        return 1;
    }
    ApplyLibraryOptions(command.options);
    std::string error;
    if (ReadTransmitDevice(command, strings.comNames(), device, error) != 0) {
        err << prefix << command.target.text << ": " << error << '\n';
        return 1;
    }
    std::optional<std::string> chosen;
    if (afterRead && !afterRead(device, chosen, error)) {
        err << prefix << command.target.text << ": " << error << '\n';
        return 2;
    }
    if (command.givenSecrets)
        return TakeGivenSecrets(command, prefix, chosen, secrets, err);
    bool mismatch = false;
    if (!ReadSecrets(command.sources, !command.dryRun && !chosen, secrets, err, error, mismatch)) {
        err << prefix << (mismatch ? strings.Message(20004) : error) << '\n';
        return 2;
    }
    if (chosen) {
        secrets.password = std::move(chosen);
        kestrone::WipeSecret(*chosen);  // what a short string's own buffer kept
    }
    return 0;
}

bool SetPasswords(const Secrets& secrets, CTransmitSequence& sequence, std::string& error)
{
    kestrone::WipedString current, kept;
    current.value = secrets.password.value_or("");
    kept.value = secrets.newPassword.value_or(current.value);
    if (current.value.size() > size_t(NCF_MAX_PASSWORD) || kept.value.size() > size_t(NCF_MAX_PASSWORD)) {
        error = "a password has at most " + std::to_string(NCF_MAX_PASSWORD) + " characters";
        return false;
    }
    sequence.m_strPassword = QString::fromLocal8Bit(current.value);
    sequence.m_strNewPassword = QString::fromLocal8Bit(kept.value);
    return true;
}

namespace {

// The end of a run that a signal stopped at a safe point: what was written and what not
// (also in `ended`), and 128 + the signal's number.
int ReportStop(int signo, int result, const std::vector<TRANSMIT_STEP>& steps, const CTransmitSequence& sequence,
               const CommandStrings& strings, const std::string& prefix, std::ostream& err, TransmitOutcome& ended)
{
    const size_t done = size_t(sequence.m_nWritesDone);
    // A write that failed before the stop was noticed is reported as it always is.
    const bool failed = result != NCF_OK && result != TRANSMIT_NOT_FOUND_AGAIN;
    if (failed)
        err << prefix << strings.Message(TransmitMessageFor(result).nMessageId) << " (error " << result << ")\n";
    bool restarts = false;
    for (size_t i = 0; i < done && i < steps.size(); ++i)
        restarts = restarts || steps[i].bWrites;
    std::string notWritten;
    for (size_t i = done + (failed ? 1 : 0); i < steps.size(); ++i)
        notWritten += (notWritten.empty() ? "" : ", ") + std::string(steps[i].szMethod);
    std::string& line = ended.message;
    line = "stopped by " + kestrone::EndingSignalHold::Name(signo);
    if (done == 0)
        line += " before anything was written";
    else if (restarts)
        line += " after the write: the device closed its configuration window and restarts with the new settings, "
                "but was not yet found again (kestrone discover looks for it)";
    else
        line += " after the write: the device closed its configuration window";
    if (done > 0 && !notWritten.empty())
        line += "; not written: " + notWritten;
    err << prefix << line << '\n';
    return ExitStatusForSignal(signo);
}

}  // namespace

void AddressDevice(const TransmitCommand& command, TransmitDevice& device, CTransmitSequence& sequence)
{
    const DeviceTarget& t = command.target;
    if (!IsPort(t) && !t.byMac && !command.findVia)
        device.record.NicInfo.dwReserved = FindAgainDestination(device, sequence);
    sequence.m_target.nPathType = device.pathType;
    sequence.m_target.record = device.record;
    sequence.m_target.bBeforeKnown = true;
    sequence.m_target.tcpipBefore = device.tcpip;
    sequence.m_target.wirelessBefore = device.wireless;
    sequence.m_target.comNames = device.comNames;
    sequence.m_dwAddress = t.address;
    sequence.m_pMacAddress = t.byMac ? device.record.NicInfo.abMACAddress : nullptr;
    sequence.m_strPortName = device.record.strPortName;
    sequence.m_pComSettings = &device.com;
    sequence.m_pModelNameTarget = &device.record;
}

TransmitCommandRun::TransmitCommandRun(const TransmitCommand& command, const TransmitDevice& device,
                                       CTransmitSequence& sequence, const std::vector<std::string>& changes,
                                       const CommandStrings& strings, std::ostream& out, std::ostream& err)
    : m_command(command), m_device(device), m_sequence(sequence), m_changes(changes), m_strings(strings), m_out(out),
      m_err(err), m_prefix("kestrone " + command.name + ": " + command.target.text + ": "),
      m_steps(sequence.PlanWrites(device.pathType))
{
    for (const TRANSMIT_STEP& step : m_steps)
        m_restarts = m_restarts || step.bWrites;
}

TransmitCommandRun::~TransmitCommandRun() = default;

bool TransmitCommandRun::Begin()
{
    if (m_command.dryRun) {
        m_out << "dry run: nothing is written to " << m_command.target.text << "\n";
        for (const std::string& change : m_changes)
            m_out << "  " << platform::TerminalText(change) << '\n';
        if (m_steps.empty())
            m_out << "no write can be made this way: " << m_strings.Message(20024) << '\n';
        for (const TRANSMIT_STEP& step : m_steps)
            m_out << "would call " << step.szMethod << '\n';
        if (m_restarts)
            m_out << "then the device restarts and is looked for again\n";
        return false;
    }
    // Ctrl-C, SIGTERM and SIGHUP from here on end the run only where the device is not
    // left open: a write under way is finished first.
    if (!m_command.signalHold)
        m_ownStops.emplace();
    m_sequence.m_pSignals = m_command.signalHold ? m_command.signalHold : &*m_ownStops;
    m_sequence.BeginProgress();
    m_form = ProgressFormFor(m_command.quiet, m_err);
    m_progress.emplace(m_sequence, m_form, m_err, m_prefix, LookingAgainLine(m_command, m_device));
    return true;
}

int TransmitCommandRun::End(TransmitOutcome& ended)
{
    if (m_command.dryRun)
        return 0;
    const int result = m_sequence.m_nResult;
    m_progress->Finish();
    m_sequence.m_pSignals = nullptr;
    if (const int signo = m_ownStops ? m_ownStops->Take() : m_command.arrivedSignal())
        return ReportStop(signo, result, m_steps, m_sequence, m_strings, m_prefix, m_err, ended);

    const TRANSMIT_MESSAGE message = TransmitMessageFor(result);
    ended.lookedForAgain = m_restarts && (result == NCF_OK || result == TRANSMIT_NOT_FOUND_AGAIN);
    if (result == TRANSMIT_NOT_FOUND_AGAIN) {
        for (const std::string& line : NotFoundAgainLines(m_command, m_device, m_sequence, m_strings)) {
            m_err << m_prefix << line << '\n';
            ended.message += (ended.message.empty() ? "" : " ") + line;
        }
        return EXIT_NOT_FOUND_AGAIN;
    }
    if (result != NCF_OK) {
        ended.message = m_strings.Message(message.nMessageId) + " (error " + std::to_string(result) + ")";
        m_err << m_prefix << ended.message << '\n';
        return result == NCF_ERR_PASSWORD ? EXIT_WRONG_PASSWORD : EXIT_FAILED;
    }
    // The window's "updated" would say nothing of a factory reset.
    ended.message = m_strings.Message((m_sequence.m_nChangeMask & CHG_FACTORY_DEFAULT) ? 21000 : message.nMessageId);
    m_out << ended.message << '\n';
    if (m_restarts)
        TellFoundAgain();
    return 0;
}

void TransmitCommandRun::TellFoundAgain()
{
    const STPRINTER_INFO& found = m_sequence.m_confirmed;
    const std::string where = m_device.pathType == PATH_USB || m_device.pathType == PATH_SERIAL
                                  ? "found again on " + found.strPortName.toStdString()
                                  : "found again at " + AddressText(found.NicInfo.dwIPAddress) + " (" +
                                        MacText(found.NicInfo.abMACAddress) + ")" +
                                        ((found.wFlags & PIF_REACHABLE) ? "" : ", answering only by MAC");
    m_out << where << '\n';
    if (m_form == ProgressForm::Phases)  // the last phase
        m_err << m_prefix << where << '\n';
    std::string notVerified;
    for (const FIELD_CHECK& check : m_sequence.m_verified)
        if (!check.bSame)
            notVerified += (notVerified.empty() ? "" : ", ") + std::string(check.szField);
    if (!notVerified.empty())
        m_out << "not verified (the device reports another value): " << notVerified << '\n';
}

int RunTransmitCommand(const TransmitCommand& command, const TransmitDevice& device, CTransmitSequence& sequence,
                       const std::vector<std::string>& changes, const CommandStrings& strings, std::ostream& out,
                       std::ostream& err, TransmitOutcome* outcome)
{
    TransmitOutcome ignored;
    TransmitCommandRun run(command, device, sequence, changes, strings, out, err);
    if (run.Begin())
        sequence.RunTransmit();
    return run.End(outcome ? *outcome : ignored);
}

}  // namespace cli
