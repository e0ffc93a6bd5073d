// Opening the settings sheet of a device of the device list: the record copied from the
// store, the probes that decide whether it is reached by IP or by MAC and the reads of its
// current settings on a worker while the opening window is busy, then the pages, the sheet
// run modally and the list refreshed after a transmission.
//
// Thread contract: called on the user-interface thread; the probes and reads run on a worker
// and touch no widget.
#pragma once

#include <functional>

#include "editor/TransmitRequest.h"
#include "ports/PortTypes.h"

class CPrinterList;
class CStringTable;
class QWidget;

namespace editor {

// What the sheet needs of the main window.
struct SETTINGS_SHEET_CONTEXT {
    QWidget* parent = nullptr;
    const CStringTable* table = nullptr;            // the main string table; null: nothing opens
    CPrinterList* store = nullptr;                  // the device list; null: nothing opens
    const COM_SETTINGS* comSettings = nullptr;      // the main frame's serial-port settings
    std::function<void(int pathType)> refreshList;  // the main frame's RefreshList
    TransmitStep transmit;                          // empty: the sheet sends nothing
    std::function<void()> finished;                 // called once the opening has ended
};

// Message shown when a read fails while the sheet is being opened.
inline constexpr int kMsgReadFailed = 20013;
// The probes' wait and tries.
inline constexpr int kProbeWaitSeconds = 6;
inline constexpr int kProbeRetries = 1;

// Opens the sheet of the device at `storeIndex` of the store's shown path (the selected row's
// index; negative: nothing happens). Sets the store's m_nSelIndex, which the transmit step
// writes to. Returns once the reads
// have started: the parent's window then shows that it is busy and takes no input until they
// end, and no event loop runs inside this call. When they have ended the sheet runs modally
// (or the message of a failed read shows) and `finished` is called after it; at once when
// nothing opens. A parent destroyed meanwhile drops the result.
void OpenSettingsSheet(const SETTINGS_SHEET_CONTEXT& context, int storeIndex);

}  // namespace editor
