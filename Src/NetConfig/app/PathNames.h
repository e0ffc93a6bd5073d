// "String Table" entries that name the search paths in the main window.
#pragma once

#include "model/PrinterInfo.h"

namespace pathnames {

// Text of the path tree's item of each path (0 wired, 1 wireless, 2 USB, 3 serial).
constexpr int kTreeItemEntries[PATH_TYPE_COUNT] = {10203, 10201, 10202, 10204};
constexpr int kTreeRootEntry = 10200;

// Name of a path in status pane 1; any other value names none of them.
constexpr int StatusPaneEntry(int path)
{
    switch (path) {
    case PATH_WIRED_LAN: return 40005;
    case PATH_WIRELESS_LAN: return 40003;
    case PATH_USB: return 40002;
    case PATH_SERIAL: return 40006;
    default: return 40004;
    }
}

}  // namespace pathnames
