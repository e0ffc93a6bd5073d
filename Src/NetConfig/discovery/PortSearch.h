// The examination of the USB ports and the chosen serial port during a search: each port is
// opened, the device behind it is asked its NIC information, its TCP/IP settings are read
// until its address has settled, and a device that settled and gives its board status is
// stored on the port's path (2 USB, 3 serial) of the store the search was given.
//
// Settling: the address of every reading is compared with the one before (the first with 0);
// whether a read succeeded is not asked, a failed one leaves the last reading as it was.
// Five equal comparisons in a row settle the device; 10 000 ms after the first reading
// without that, the port is given up. Time comes from kestrone::Clock().
//
// The library's timeout and retry count are set for each kind of port (USB 15 s and 1 retry,
// serial 3 s and 2 retries) and always put back afterwards.
//
// Thread contract: one thread at a time, and while it runs nothing else uses the library:
// the main frame runs it on its port worker while the window takes no commands. It touches
// the store (which locks itself), the port naming (with the texts it is given) and the
// current port object it was given, which it alone uses while it runs. RequestStop may be
// called from any thread.
#pragma once

#include <QString>

#include <atomic>
#include <memory>
#include <vector>

#include "model/NCFFunc.h"
#include "ports/ComPortNaming.h"
#include "ports/PortTypes.h"

class CPHFunc;
class CPortSupport;
class CPrinterList;

class CPortSearch {
public:
    static constexpr int kSettledComparisons = 5;
    static constexpr uint64_t kSettleGiveUpMs = 10'000;

    // A USB port as the listing gives it.
    struct PortEntry {
        QString strName;
        QString strPath;
    };

    // The devices found go into `store`; `currentPort` is the frame's current port (the port
    // being examined, else null); `phFunc` the port-handler loader for USB nodes that are busy.
    CPortSearch(CPrinterList& store, std::unique_ptr<CPortSupport>& currentPort, CPHFunc* phFunc);

    // The USB ports of the listing (kind "USB"); an entry that cannot be read is left out.
    std::vector<PortEntry> ListUsbPorts();
    // Examines these USB ports in order.
    void SearchUsbPorts(const std::vector<PortEntry>& ports);
    // Examines serial port com.nPort, named through `comNames`, with the line settings of `com`.
    void SearchSerialPort(const COM_SETTINGS& com, const ports::ComPortNames& comNames);
    // Reads the board status over the current port and stores the device on `path` (2 or 3);
    // a failed read stores nothing.
    void AddPortDevice(const NCF_NIC_INFO& nic, int path, const QString& portName);
    // Reads the TCP/IP settings over `port` until the address settles; false when it did not
    // within the give-up time (or a stop was asked for).
    bool WaitUntilSettled(CPortSupport* port);

    // Ends the examination early: the settling loop and the port loop stop at their next step.
    void RequestStop() { m_bStop.store(true); }

private:
    // Opens the current port (already made) and, when a device settles behind it, stores it.
    void ExamineCurrentPort(const char* path, const void* param, int pathType, const QString& portName);

    CPrinterList& m_store;
    std::unique_ptr<CPortSupport>& m_pCurrentPort;
    CPHFunc* m_pPhFunc;
    CNCFFunc m_ncfFunc;
    std::atomic<bool> m_bStop{false};
};
