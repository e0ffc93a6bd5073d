// One network search as kestrone discover runs it: the search engine toward each broadcast
// destination of the options, the answers taken until the end rule says so, every answer
// seen through, and the devices taken out of the search's own store.
//
// Runs on the calling thread, which needs the Qt application object (the search sockets'
// notifications); `link` gives the engine its timeout and texts.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <vector>

#include "Cli/CliDiscoverFormat.h"
#include "Cli/CliDiscoverOptions.h"

class IMainWindowLink;

namespace cli {

struct NetworkSearchResult {
    bool started = false;              // at least one destination could be searched
    std::vector<FoundDevice> devices;  // wired first, then wireless, in the store's order
    uint64_t droppedDatagrams = 0;     // answers the system dropped (full receive buffers)
};

// Searches; a destination that cannot be searched is named on `err` after `who`
// ("kestrone discover").
NetworkSearchResult SearchNetwork(const DiscoverOptions& options, IMainWindowLink& link, const char* who,
                                  std::ostream& err);

}  // namespace cli
