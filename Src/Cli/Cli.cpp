/*
 * Picks the command from the first argument, hands the remaining arguments to that command's
 * function and returns its exit status. Help and version requests are answered here, before any
 * command runs. A missing or unknown command ends with status 2 and its text on `err`.
 */
#include "Cli/Cli.h"

#include <algorithm>
#include <iostream>

#include "Cli/CliDiscover.h"
#include "Cli/CliDoctor.h"
#include "Cli/CliExporter.h"
#include "Cli/CliHelp.h"
#include "Cli/CliInfo.h"
#include "Cli/CliOptions.h"
#include "Cli/CliPorts.h"
#include "Cli/CliSet.h"
#include "KestroneVersion.h"

namespace cli {
namespace {

bool IsHelp(const std::string& arg) { return arg == "--help" || arg == "-h"; }

// Help asked for ends, as GNU programs' does, with where to report bugs.
int HelpShown(std::ostream& out)
{
    out << "\nReport bugs to: " << kestrone::kBugReportAddress << '\n';
    return 0;
}

}  // namespace

int Run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err)
{
    if (args.empty()) {
        PrintOverview(err);
        return 2;
    }
    const std::string& command = args[0];
    if (IsHelp(command) || (command == "help" && args.size() == 1)) {
        PrintOverview(out);
        return HelpShown(out);
    }
    if (command == "--version") {
        PrintVersion(out);
        return 0;
    }
    // A lone "help" has returned above, so `rest[0]` exists whenever the command is "help".
    const std::vector<std::string> rest(args.begin() + 1, args.end());
    // "kestrone help COMMAND" and "kestrone COMMAND ... --help" show that command's help.
    const std::string& helpOf = command == "help" ? rest[0] : command;
    // The search for a help flag stops at OptionsEnd, so a "--help" beyond that point is left to
    // the command as an ordinary argument.
    if (command == "help" || std::any_of(rest.begin(), rest.begin() + long(OptionsEnd(rest)), IsHelp)) {
        // The printers are tried in turn until one knows the name. If none does, control leaves
        // the chain and reaches the unknown-command message, as with `kestrone foo --help`.
        if (PrintCommandHelp(helpOf, out) || PrintTransmitCommandHelp(helpOf, out) || PrintDoctorHelp(helpOf, out))
            return HelpShown(out);
    } else if (command == "info") {
        return RunInfo(rest, out, err);
    } else if (command == "ports") {
        return RunPorts(rest, out, err);
    } else if (command == "discover") {
        return RunDiscover(rest, out, err);
    } else if (command == "set") {
        return RunSet(rest, out, err);
    } else if (command == "reset") {
        return RunReset(rest, out, err);
    } else if (command == "passwd") {
        return RunPasswd(rest, out, err);
    } else if (command == "doctor") {
        return RunDoctor(rest, out, err);
    } else if (command == "exporter") {
        return RunExporter(rest, out, err);
    }
    // Uses `helpOf`, so `kestrone help foo` complains about "foo" and not about "help".
    err << "kestrone: unknown command \"" << helpOf << "\" (try kestrone --help)\n";
    return 2;
}

}  // namespace cli
