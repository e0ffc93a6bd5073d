// The search option dialogs as the main frame's commands run them: modal over `parent`, texts
// from `table` (the frame's string table; null when there is none). Each takes the frame's
// values and, on OK, gives them back and returns true; Cancel returns false and changes
// nothing (only the IP search dialog edits its list, and only on OK).
//
// Thread contract: user-interface thread only.
#pragma once

#include <QList>

#include "ports/PortTypes.h"
#include "toolkit/SearchAddress.h"

class CStringTable;
class QWidget;

namespace searchdialogs {

// ID_TOOL_TIMEOUT: the reply timeout in seconds.
bool EditTimeout(QWidget* parent, const CStringTable* table, int& timeout);
// ID_TOOL_SEARCH: the search path set; the unavailable paths are shown disabled.
bool EditSearchPaths(QWidget* parent, const CStringTable* table, int& searchPaths, int unavailablePaths);
// ID_TOOL_IP: the list search switch and the subnets, edited in place; `changed` tells
// whether the confirmed values differ from those the dialog opened with.
bool EditIpSearch(QWidget* parent, const CStringTable* table, QList<SEARCH_ADDRESS>& list, bool& listSearch,
                  bool& changed);
// ID_TOOL_COM: the serial port and its line settings.
bool EditSerialSearch(QWidget* parent, const CStringTable* table, COM_SETTINGS& com);

}  // namespace searchdialogs
