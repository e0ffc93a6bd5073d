/*
 * Carries out a set over many devices, from the command line to the exit status. Parsing strips
 * the known options and leaves the targets; the run then merges the target sources, refuses
 * contradictory input before any device is touched, reads the secrets once, and hands a step
 * function to RunFleetDevices. Each device is created at its first step, resumed after each wait
 * and dropped at its end, leaving a result in the slot of its target. The output is printed from
 * those slots, so it follows the order of the targets and not the order in which they finished.
 */
#include "Cli/CliFleet.h"

#include <unistd.h>

#include <iostream>
#include <iterator>
#include <memory>
#include <optional>
#include <set>
#include <sstream>
#include <utility>

#include "Cli/BoundedFile.h"
#include "Cli/CliExitStatus.h"
#include "Cli/CliFleetDevice.h"
#include "Cli/CliFleetReport.h"
#include "Cli/CliFleetWorkers.h"
#include "Cli/CliSetResult.h"
#include "Cli/CliSetTemplate.h"
#include "Cli/CliTransmit.h"
#include "Cli/InputFile.h"
#include "platform/SignalHold.h"
#include "platform/TerminalText.h"
#include "protocol/NcfSession.h"

namespace cli {
namespace {

bool IsLineOption(const std::string& word) { return word == "--baud" || word == "--parity" || word == "--flow"; }

// The targets of the command line in their order: addresses and port targets, and --mac
// MAC (repeatable). --via holds for every --mac, the line options for every com:N.
bool TakeCommandTargets(std::vector<std::string>& args, FleetCommandLine& l, std::string& error)
{
    // Each target is kept as its words until the whole line is read, because --via and the line
    // options may come after the targets they belong to.
    std::vector<std::vector<std::string>> targets;
    std::vector<std::string> via, line, rest;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& word = args[i];
        if (word == "--") {  // every word after it is a target
            for (++i; i < args.size(); ++i)
                targets.push_back({args[i]});
            break;
        }
        const std::string name = OptionName(word);
        const bool valued = name == "--mac" || name == "--via" || IsLineOption(name);
        std::string value;
        if (valued && !TakeValueAt(args, i, value)) {
            error = name + " needs a value";
            return false;
        }
        // A later --via replaces an earlier one, whereas line options pile up in the order given.
        if (name == "--mac")
            targets.push_back({name, value});
        else if (name == "--via")
            via = {name, value};
        else if (valued)
            line.insert(line.end(), {name, value});
        else if (name == "--timeout" || name == "--retry") {
            rest.push_back(word);
            // The name equals the word only if no value is attached to it; then the next word is
            // the value and must go along, or it would be taken for a target.
            if (name == word && i + 1 < args.size())
                rest.push_back(args[++i]);
        } else if (!word.empty() && word[0] == '-')
            rest.push_back(word);
        else
            targets.push_back({word});
    }
    // Gets the timeout and retry options and every other dash word not recognised above, so it
    // decides about unknown options.
    if (!ParseCommonOptions(rest, l.common, error))
        return false;
    bool anyMac = false, anyCom = false;
    // The words are completed here: com:3 with --baud 9600 becomes "com:3", "--baud", "9600",
    // while an address target stays as it is.
    for (std::vector<std::string>& words : targets) {
        if (words[0] == "--mac") {
            anyMac = true;
            words.insert(words.end(), via.begin(), via.end());
        } else if (words[0].rfind("com:", 0) == 0) {
            anyCom = true;
            words.insert(words.end(), line.begin(), line.end());
        }
        FleetTarget target;
        if (!TargetFromWords(words, target, error))
            return false;
        l.targets.push_back(std::move(target));
    }
    // An option that applied to no target is an error, so that it is not silently ignored.
    if (!via.empty() && !anyMac) {
        error = "--via needs --mac: give the device's MAC address";
        return false;
    }
    if (!line.empty() && !anyCom) {
        error = "--baud, --parity and --flow are for com:N targets";
        return false;
    }
    return true;
}

// Every device of the run: the command line's, then --targets, then --from-discover
// narrowed by the filter. False with a message.
bool CollectTargets(const FleetCommandLine& l, std::vector<FleetTarget>& targets, std::string& error)
{
    // Starts from a copy, and the files append to it; the parsed command line keeps only its own
    // targets.
    targets = l.targets;
    std::string text;
    if (!l.targetsFile.empty()) {
        if (!ReadInputFile(l.targetsFile, kListFileLimit, text, error))
            return false;
        std::istringstream in(text);
        if (!ReadTargetsFile(in, InputName(l.targetsFile), targets, error))
            return false;
    }
    if (!l.discoverFile.empty()) {
        std::vector<FleetTarget> found;
        if (!ReadInputFile(l.discoverFile, kListFileLimit, text, error) ||
            !ReadDiscoverFile(QByteArray::fromStdString(text), InputName(l.discoverFile), found, error))
            return false;
        for (FleetTarget& target : found)
            if (l.filter.Matches(target))
                targets.push_back(std::move(target));
        // Tests the whole list, so a discover file that yields nothing is accepted when the
        // command line or --targets already named a device.
        if (targets.empty()) {
            error =
                "no device of " + InputName(l.discoverFile) + (l.filter.Empty() ? "" : " matches --model and --subnet");
            return false;
        }
    } else if (!l.filter.Empty()) {
        error = "--model and --subnet choose among the devices of --from-discover FILE";
        return false;
    }
    if (targets.empty()) {
        error = "no device to change";
        return false;
    }
    // Two runs on one device at once would interleave their configuration windows.
    std::set<std::string> seen;
    for (const FleetTarget& target : targets) {
        // The key is the MAC when the target has one, else its words joined by spaces. com:3 with
        // --baud 9600 gives "com:3 --baud 9600 ", so the same port with another speed is a
        // different key.
        std::string key = target.mac;
        if (key.empty())
            for (const std::string& word : target.words)
                key += word + ' ';
        if (!seen.insert(key).second) {
            error = target.text + " is given twice";
            return false;
        }
    }
    return true;
}

// Tells whether the command would alter a device at all. A password map does not count by itself,
// and neither do filters or job limits.
bool SomethingToChange(const FleetCommandLine& l)
{
    const SetOptions& o = l.setOptions;
    const SecretSources& s = l.sources;
    return o.TcpipGiven() || o.WirelessGiven() || o.location || o.admin || o.modelName ||
           !l.inputs.addressPlanFile.empty() || s.askNewPassword || !s.newPasswordFile.empty() ||
           !s.secretsFile.empty();
}

// What a device's run is given, as a run for that one device would be (its progress and
// its errors are the run's to tell).
std::vector<std::string> DeviceArgs(const FleetCommandLine& l, const FleetTarget& target)
{
    std::vector<std::string> args = target.words;
    args.push_back("--quiet");
    // A --find-via of the command line wins over the destination the target was found through;
    // with neither, the option is left out.
    if (const auto via = l.findVia ? l.findVia : target.foundThrough)
        args.insert(args.end(), {"--find-via", AddressText(*via)});
    // The set options go on as they were written, so a template such as {index} is still
    // unexpanded here and is filled in with the device's own index.
    args.insert(args.end(), l.setWords.begin(), l.setWords.end());
    if (l.common.timeout)
        args.insert(args.end(), {"--timeout", std::to_string(*l.common.timeout)});
    if (l.common.retry)
        args.insert(args.end(), {"--retry", std::to_string(*l.common.retry)});
    if (l.dryRun)
        args.push_back("--dry-run");
    return args;
}

// The inputs of device `index`: the address plan, never the password map (the run chooses
// each device's password itself).
SetDeviceInputs DeviceInputs(const SetDeviceInputs& given, int index)
{
    SetDeviceInputs own;
    own.index = index;
    own.addressPlanFile = given.addressPlanFile;
    own.plan = given.plan;
    return own;
}

// The signals a device's transmit sequence sees: the run's hold, which holds them from the
// run's begin to its end.
class FleetDeviceSignals final : public ITransmitSignals {
public:
    explicit FleetDeviceSignals(const kestrone::EndingSignalHold& hold) : m_hold(hold) {}
    void WriteBegins() override {}
    void WriteEnded() override {}
    // Only looks at the hold and does not consume the signal, so every running device sees the
    // same stop and RunFleetSet can still take it at the end.
    bool StopRequested() override { return m_hold.Arrived() != 0; }

private:
    const kestrone::EndingSignalHold& m_hold;
};

// A device under way: its library session, which takes the library's wait for its restart
// as a wait of the device (no thread sleeps it out), its inputs and its set.
struct FleetDevice {
    // The set is built on the inputs and the error stream of this object. It is declared last and
    // therefore destroyed first, while both still exist.
    explicit FleetDevice(SetDeviceInputs own) : inputs(std::move(own)) { session.deferRestartPause = true; }
    ncf::Session session;
    const SetDeviceInputs inputs;
    std::ostringstream said;  // its errors are in its result
    std::unique_ptr<FleetDeviceSet> set;
};

// The result of a device that was not begun.
SetResult NotBegun(const FleetTarget& target, int index, const std::string& why)
{
    // Keeps the index and the target, so a device that was never begun still has its row in the
    // report.
    SetResult r;
    r.index = index;
    r.target = target.text;
    r.mac = target.mac;
    r.status = 1;
    r.message = why;
    return r;
}

}  // namespace

bool ParseFleetCommandLine(const std::vector<std::string>& args, FleetCommandLine& l, std::string& error)
{
    // The steps below work on this copy and take out what they recognise.
    std::vector<std::string> a = args;
    l.dryRun = TakeFlag(a, "--dry-run");
    l.json = TakeFlag(a, "--json");
    l.quiet = TakeFlag(a, "--quiet");
    std::string jobs;
    bool jobsGiven = false;
    if (!TakeOptionValue(a, "--targets", l.targetsFile) || !TakeOptionValue(a, "--from-discover", l.discoverFile) ||
        !TakeOptionValue(a, "--jobs", jobs, &jobsGiven)) {
        error = "--targets and --from-discover need a file, --jobs a number";
        return false;
    }
    if (jobsGiven) {
        int n = 0;
        if (!ParseWholeNumber(jobs, 1, kMaxJobs, n)) {
            error = "--jobs needs a whole number from 1 to " + std::to_string(kMaxJobs);
            return false;
        }
        l.jobs = n;
    }
    // TakeCommandTargets has to come last: it reads any leftover word without a dash as a target,
    // so the address of an untaken --ip would become a device.
    if (!TakeFleetFilter(a, l.filter, error) || !TakeFindVia(a, l.findVia, error) ||
        !TakeSetDeviceInputs(a, l.inputs, error) || !TakeSecretOptions(a, l.sources, error) ||
        !TakeSetOptions(a, l.setOptions, error, &l.setWords) || !TakeCommandTargets(a, l, error))
        return false;
    // Standard input can be read only once. Every option that would read it is collected under its
    // own name, such as "--targets -", and more than one reader is refused.
    std::vector<std::string> readers = StandardInputReaders(l.sources);
    for (const auto& [option, path] :
         {std::pair{"--targets", &l.targetsFile}, std::pair{"--from-discover", &l.discoverFile},
          std::pair{"--address-plan", &l.inputs.addressPlanFile},
          std::pair{"--password-map", &l.inputs.passwordMapFile}})
        if (IsStandardInput(*path))
            readers.push_back(std::string(option) + " -");
    return OneReaderOfStandardInput(readers, error);
}

int RunFleetSet(FleetCommandLine& l, std::ostream& out, std::ostream& err)
{
    // Each refusal ends with status 2 before any device has been begun.
    auto refuse = [&](const std::string& message) {
        err << "kestrone set: " << message << '\n';
        return 2;
    };
    if (l.common.trace)
        return refuse("--trace is for one device at a time");
    std::vector<FleetTarget> targets;
    std::string error;
    if (!CollectTargets(l, targets, error))
        return refuse(error);
    if (!SomethingToChange(l))
        return refuse("nothing to change (see kestrone set --help)");
    if (l.setOptions.ip && !l.inputs.addressPlanFile.empty())
        return refuse("give --ip or --address-plan, not both");
    if (targets.size() > 1 && l.setOptions.ip && !HasTemplate(*l.setOptions.ip))
        return refuse("--ip " + *l.setOptions.ip +
                      " would give every device the same address: use {index} (e.g. --ip 10.0.5.{index}) or "
                      "--address-plan FILE");
    if (l.sources.passwordStdin && l.sources.secretsFile == "-")
        return refuse("--password-stdin and --secrets-file - both read standard input");
    // Loaded ahead of the secrets, so an unusable file ends the run before any password is read.
    if (!LoadSetDeviceInputs(l.inputs, error))
        return refuse(error);
    if (!l.inputs.warning.empty())
        err << l.inputs.warning << '\n';

    CommandStrings strings;
    Secrets secrets;
    bool mismatch = false;
    // With a password map each device gets its own password from it; the one given here, if
    // any, is for the devices the map does not name.
    const bool needPassword = !l.dryRun && l.inputs.passwordMapFile.empty();
    if (!ReadSecrets(l.sources, needPassword, secrets, err, error, mismatch))
        return refuse(mismatch ? strings.Message(20004) : error);
    // One slot per target, sized up front: the callbacks below fill them by index in whatever
    // order the devices end.
    std::vector<SetResult> results(targets.size());
    // A counter on a terminal; elsewhere a line per device as it ends.
    const bool counter = !l.quiet && &err == &std::cerr && isatty(STDERR_FILENO);
    size_t ended = 0;
    // Reads results[i], so the slot must be filled before this is called.
    const auto tell = [&](size_t i) {
        ++ended;
        if (counter)
            err << "\r" << ended << " of " << targets.size() << " devices done" << std::flush;
        else if (!l.quiet)
            err << "kestrone set: " << platform::TerminalText(targets[i].text) << ": " << results[i].Result() << " ("
                << ended << " of " << targets.size() << ")\n";
    };
    // Ctrl-C, SIGTERM or SIGHUP: each running device finishes the write under way and stops
    // at its next safe point; no further device is begun.
    kestrone::EndingSignalHold hold;
    FleetDeviceSignals deviceSignals(hold);
    // Holds pointers to locals of this function, which must stay in place until RunFleetDevices
    // returns.
    FleetDeviceRun run;
    run.strings = &strings;
    run.secrets = &secrets;
    run.passwords = l.inputs.passwordMapFile.empty() ? nullptr : &l.inputs.passwords;
    run.signalHold = &deviceSignals;
    run.arrivedSignal = [&] { return hold.Arrived(); };
    std::vector<std::unique_ptr<FleetDevice>> devices(targets.size());
    // One stretch of device i: a returned wait asks to be called again once it is over, and
    // nullopt means the device has ended and its result is stored.
    const auto stepDevice = [&](size_t i) -> std::optional<FleetWait> {
        std::unique_ptr<FleetDevice>& device = devices[i];
        // Numbering starts at the given index: with 5, the third target is 7.
        const int index = l.inputs.index + int(i);
        if (!device) {
            device = std::make_unique<FleetDevice>(DeviceInputs(l.inputs, index));
            device->set =
                std::make_unique<FleetDeviceSet>(DeviceArgs(l, targets[i]), device->inputs, run, device->said);
        }
        // Every step of a device must run on that device's own session, so it is installed anew
        // for each call.
        const ncf::ScopedSession current(device->session);
        if (const std::optional<TRANSMIT_WAIT> wait = device->set->Step())
            return FleetWait{wait->ResumeAtMs(), wait->bEndsOnStop};
        // The result lives inside the device's set, so it is completed and moved out before the
        // device is released.
        SetResult& r = device->set->Result();
        r.index = index;
        r.target = targets[i].text;
        // A MAC the run learned itself is preferred; the target's fills the gap.
        if (r.mac.empty())
            r.mac = targets[i].mac;
        results[i] = std::move(r);
        device.reset();
        return std::nullopt;
    };
    RunFleetDevices(
        targets.size(), l.jobs.value_or(kDefaultJobs), stepDevice, tell,
        [&](size_t i, const std::string& why) {
            // Devices that were not begun are stored and told as well, so that the progress count
            // includes them.
            results[i] = NotBegun(targets[i], l.inputs.index + int(i), why);
            tell(i);
        },
        [&] { return hold.Arrived(); });
    // The devices look up their passwords through a pointer to this map, so it is wiped only after
    // the last one has ended.
    WipePasswordMap(l.inputs.passwords);
    // Ends the line that the counter kept rewriting.
    if (counter)
        err << '\n';
    if (l.json)
        PrintFleetJson(out, results);
    else
        PrintFleetTable(out, results);
    // The results are already printed, so an interrupted run still reports every device. The
    // signal's status then replaces the one computed from the results.
    if (const int signo = hold.Take()) {
        err << "kestrone set: stopped by " << kestrone::EndingSignalHold::Name(signo)
            << ": the devices under way finished their write, no other device was begun\n";
        return ExitStatusForSignal(signo);
    }
    return FleetExitStatus(results);
}

}  // namespace cli
