/*
 * Collects the machine's interfaces and routes, runs the checks over them and prints one report as
 * text or JSON. Findings from all checks gather in a single list, in the order the checks run. A
 * source that cannot be read is noted and the remaining checks still run.
 */
#include "Cli/CliDoctor.h"

#include <cstring>

#include <iostream>
#include <unistd.h>

#include "Cli/CliDoctorFirewall.h"
#include "Cli/CliDoctorReport.h"
#include "Cli/CliOptions.h"
#include "diagnose/Checks.h"

namespace cli {

namespace diagnose = kestrone::diagnose;

namespace {

// Takes the source by value so its findings can be moved rather than copied.
void Append(std::vector<diagnose::Finding>& to, std::vector<diagnose::Finding> from)
{
    to.insert(to.end(), std::make_move_iterator(from.begin()), std::make_move_iterator(from.end()));
}

}  // namespace

int RunDoctor(const std::vector<std::string>& args, std::ostream& out, std::ostream& err)
{
    CommonOptions options;
    std::string error;
    if (!ParseCommonOptions(args, options, error)) {
        err << "kestrone doctor: " << error << '\n';
        return 2;
    }
    if (!options.positional.empty()) {
        err << "kestrone doctor: takes no arguments, only options\n";
        return 2;
    }

    DoctorReport report;
    int listError = 0;
    report.interfaces = diagnose::ListInterfaces(listError);
    if (listError)
        report.unread.push_back(std::string("interfaces: ") + std::strerror(listError));
    int routesError = 0;
    // The error is kept because it also decides below whether the reverse-path check can run.
    const std::vector<diagnose::Route> routes = diagnose::MainTableRoutes(routesError);
    if (routesError)
        report.unread.push_back(std::string("routes: ") + std::strerror(routesError));

    Append(report.findings, diagnose::CheckInterfaces(report.interfaces));
    Append(report.findings, diagnose::CheckBroadcastRoutes(report.interfaces));
    FirewallCheck firewall = CheckFirewall(diagnose::InInitialNetworkNamespace());
    // The summary is kept even when the firewall check has no finding.
    report.firewall = firewall.summary;
    Append(report.findings, std::move(firewall.findings));
    // Left out when the routes could not be read, since the check would then judge by an
    // incomplete table.
    if (!routesError)
        Append(report.findings, diagnose::CheckReversePath(report.interfaces, routes));
    Append(report.findings, diagnose::CheckPortHolders(report.interfaces));

    // Goes to `err`, so the report on `out`, JSON included, stays separate.
    for (const std::string& what : report.unread)
        err << "kestrone doctor: cannot read the " << what << '\n';
    if (::geteuid() != 0)
        err << "kestrone doctor: not root: the nftables ruleset and other users' programs were not read\n";
    if (options.json)
        PrintDoctorJson(report, out);
    else
        PrintDoctorText(report, out);
    // Only findings raise the status to 1; unread sources by themselves do not.
    return report.findings.empty() ? 0 : 1;
}

}  // namespace cli
