// The printer store: the devices found, one ordered list per search path.
//
// Thread contract: the search workers call AddPrinter while the user-interface thread
// reads, updates, marks and empties the lists. Every list operation holds m_lock for its
// whole run and calls nothing outside the store while holding it. Records cross the
// boundary only as copies. GetModelText and GetStatusText work on the caller's copy and
// take no lock. m_nSelPathType and m_nSelIndex are written by the user-interface thread
// only; they are atomic so workers may read them without the lock. The window link is set
// by the store's owner on its own thread while no search fills the store, and read by
// the workers.
//
// A path type outside 0-3 or an index outside 0 .. count-1 makes an operation do nothing.
#pragma once

#include <string>

#include <atomic>
#include <mutex>
#include <vector>

#include <QString>

#include "model/PrinterInfo.h"

// "String Table" entries the store and the engine use.
enum : int {
    STR_MARKED_ADDRESS = 10300,  // shown in place of the address of a marked device
    STR_NO_STATUS = 10301,       // status text of a record that carries no status number
    STR_IFB_NAME_A = 10702,      // board name that sets PIF_NAME_MATCH_A
    STR_IFB_NAME_B = 10703,      // board name that sets PIF_NAME_MATCH_B
};

class IMainWindowLink;

// True when the board name in `status` equals `entry` (a "String Table" entry), ignoring
// case. An empty entry (no window link, or missing from the string file) matches nothing.
bool IfbNameMatches(const NCF_IFB_STATUS& status, const QString& entry);

class CPrinterList {
public:
    // The window that shows this store, which the store and the searches filling it ask for
    // texts and the search timeout and tell of new devices (not owned; null: none, texts
    // are empty and nothing is told). Returns the previous link.
    IMainWindowLink* SetWindowLink(IMainWindowLink* link);
    IMainWindowLink* WindowLink() const { return m_link.load(std::memory_order_acquire); }
    // "String Table" entry `id` through the window link; empty when there is none.
    QString WindowString(int id) const;

    // Add rule: a record whose MAC the path already holds is dropped; a board name equal to
    // entry 10703 sets PIF_NAME_MATCH_B; paths 2 and 3 set PIF_REACHABLE; on paths 0 and 1
    // a device answering with the address of another device loses PIF_REACHABLE, the other
    // one too. The record is appended at the end of the path's list.
    void AddPrinter(const STPRINTER_INFO& info, int pathType);

    // Replaces the record at `index` after applying the reachability rules of AddPrinter
    // (not the name rule). False, and nothing changed, when type or index is invalid.
    bool UpdatePrinter(int index, int pathType, const STPRINTER_INFO& info);
    bool UpdateSelectedPrinter(const STPRINTER_INFO& info);

    // Copies the record into *out; *out is untouched when type or index is invalid.
    void GetPrinter(int index, int pathType, STPRINTER_INFO* out) const;
    void GetSelectedPrinter(STPRINTER_INFO* out) const;
    int GetPrinterCount(int pathType) const;

    // Sets PIF_MARKED on the stored record.
    void MarkPrinter(int index, int pathType);
    void MarkSelectedPrinter();

    // Empties the list of every path whose bit (1 << path type) is set; 15 empties all.
    void RemoveAll(unsigned pathMask);

    // Printer model text of the record: the model text of the printer information
    // (kind 2), the printer model of the board status (kind 4), else empty; shown as device
    // texts are (DeviceText.h).
    static QString GetModelText(const STPRINTER_INFO& rec);
    // The same text byte for byte as the device sent it.
    static std::string GetModelBytes(const STPRINTER_INFO& rec);
    // Byte 1 of the board status in decimal for kind 4 records that carry it, else
    // `noStatus` (entry 10301 of the string table that shows it).
    static QString GetStatusText(const STPRINTER_INFO& rec, const QString& noStatus);
    // The same with entry 10301 of this store's window.
    QString StatusText(const STPRINTER_INFO& rec) const { return GetStatusText(rec, WindowString(STR_NO_STATUS)); }

    std::atomic<int> m_nSelPathType{PATH_WIRED_LAN};  // path the device list shows
    std::atomic<int> m_nSelIndex{-1};                 // store index of the device whose sheet is open

private:
    using Lock = std::lock_guard<std::mutex>;

    static bool ValidPath(int pathType) { return pathType >= 0 && pathType < PATH_TYPE_COUNT; }
    bool ValidIndex(int index, int pathType, const Lock&) const;

    // Applies the reachability rules for a record entering `pathType`.
    void ApplyReachabilityRules(STPRINTER_INFO& info, int pathType, const Lock& held);
    // Clears PIF_REACHABLE of every wired or wireless record that has info's address and
    // another MAC; true when there was one.
    bool CheckAddressConflict(const STPRINTER_INFO& info, const Lock& held);

    mutable std::mutex m_lock;
    std::vector<STPRINTER_INFO> m_lists[PATH_TYPE_COUNT];  // guarded by m_lock
    std::atomic<IMainWindowLink*> m_link{nullptr};
};

// The one store of the program, alive from before the main window until program end.
extern CPrinterList g_printerList;
