/*
 * Takes a search from its arguments to its printed listing: options are parsed, the Qt application
 * and the strings are set up, the search runs, and the devices go to `out` as a table or JSON.
 * Warnings go to `err`, so they do not mix with the listing. Status 2 means a wrong command line,
 * 1 a search that did not start.
 */
#include "Cli/CliDiscover.h"

#include <iostream>

#include "Cli/CliApplication.h"
#include "Cli/CliDiscoverFormat.h"
#include "Cli/CliDiscoverOptions.h"
#include "Cli/CliNetworkSearch.h"
#include "Cli/CliSearchLink.h"
#include "Cli/CliStrings.h"
#include "model/PrinterList.h"

namespace cli {

int RunDiscover(const std::vector<std::string>& args, std::ostream& out, std::ostream& err)
{
    DiscoverOptions options;
    std::string error;
    if (!ParseDiscoverOptions(args, options, error)) {
        err << "kestrone discover: " << error << '\n';
        return 2;
    }
    ApplyLibraryOptions(options.common);
    // Held in a local until the function returns, so that it outlives the link and the search.
    const auto application = EnsureApplication();
    // Without the string file the search still runs; only the texts it would take from it
    // (a device's status text, the board names) are empty.
    const EnglishStrings strings = LoadEnglishStrings();
    if (!strings.error.empty())
        err << "kestrone discover: " << strings.error << '\n';
    CliSearchLink link(options.timeoutSeconds, strings.lookup);

    const NetworkSearchResult found = SearchNetwork(options, link, "kestrone discover", err);
    if (!found.started)
        return 1;
    const std::vector<FoundDevice>& devices = found.devices;
    const uint64_t dropped = found.droppedDatagrams;
    if (dropped > 0)
        err << "kestrone discover: the system dropped " << dropped
            << " datagrams of the search (its receive buffers were full): boards may be missing\n";
    if (options.common.json)
        PrintDiscoverJson(out, devices, link.GetString(STR_NO_STATUS), dropped);
    else
        PrintDevices(out, devices, link.GetString(STR_NO_STATUS));
    // An empty listing or dropped datagrams still count as success.
    return 0;
}

}  // namespace cli
