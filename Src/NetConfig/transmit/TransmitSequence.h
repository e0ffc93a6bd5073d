// The transmission of one device's changes: the writes inside the device's configuration
// window, the wait for its restart and the search for it afterwards, with the progress
// budget that the bar follows. The transmit dialog and `kestrone set/reset/passwd` run the
// same sequence; it has no window of its own.
//
// Use: set the inputs, BeginProgress(), then RunTransmit() on one thread and, if a bar is
// shown, AnimateProgress() on another until RunTransmit has returned.
//
// The device is the store's selected record (m_nSelPathType, m_nSelIndex): the path decides
// between the network and the port branches, and the confirmation brings that record up to
// date (UpdateSelectedPrinter) or marks it (MarkSelectedPrinter).
//
// Thread contract: the inputs are set before RunTransmit and not touched while it runs.
// RunTransmit and ConfirmDevice use the library (one operation at a time: nothing else may
// use it meanwhile) and the store (through its lock). The progress values are atomics:
// m_nProgressTarget is raised only by the transmit thread; m_nProgressPos is advanced by the
// progress thread and raised by the transmit thread, both only upwards by compare-exchange so
// neither undoes the other; m_bAnimating is set by BeginProgress and cleared by the transmit
// thread at its end. Every wait goes through kestrone::Clock() (AnimateProgress through the
// clock it is given).
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include <QString>

#include "ChangeMask.h"
#include "Clock.h"
#include "NCFFunc.h"
#include "PortTypes.h"
#include "PrinterInfo.h"
#include "PrinterList.h"
#include "TransmitResult.h"
#include "TransmitSignals.h"

// One write of the sequence: the adapter method it calls and whether the device counts as
// written (it then restarts or must be confirmed) once it succeeded.
struct TRANSMIT_STEP {
    const char* szMethod;
    bool bWrites;
    std::function<int(CNCFFunc& adapter, CPortSupport* port)> run;
};

class CTransmitSequence {
public:
    explicit CTransmitSequence(CPrinterList& store = g_printerList);
    ~CTransmitSequence();
    CTransmitSequence(const CTransmitSequence&) = delete;
    CTransmitSequence& operator=(const CTransmitSequence&) = delete;

    // ---- Inputs (set before the run) ----
    int m_nChangeMask = 0;
    QString m_strLocation;
    QString m_strAdminName;
    NCF_TCPIP_SETTINGS m_tcpip{};
    NCF_WIRELESS_SETTINGS m_wireless{};
    uint32_t m_dwAddress = 0;                 // the device, or the broadcast target when by MAC
    const uint8_t* m_pMacAddress = nullptr;   // six bytes: address the device by MAC; null: by IP
    QString m_strPortName;                    // USB and serial devices
    const COM_SETTINGS* m_pComSettings = nullptr;
    QString m_strModelName;
    const STPRINTER_INFO* m_pModelNameTarget = nullptr;  // its MAC goes into the model-name request
    QString m_strPassword;     // the current administrator password
    QString m_strNewPassword;  // the one the device keeps; equal to m_strPassword when unchanged

    // The front end's hold of the signals that end the program (TransmitSignals.h); null:
    // none, the signals act as they always do.
    ITransmitSignals* m_pSignals = nullptr;

    // Called by RunTransmit before it reports its end, every 500 ms until it returns true
    // (the dialog's window is visible). Null: no wait.
    std::function<bool()> m_isShown;

    // ---- Progress ----
    using ProgressCallback = std::function<void(int position, int maximum)>;

    // 620 with CHG_FACTORY_DEFAULT, else 420; bar at 0, 100 units allowed before the write,
    // animation on. Call before starting the threads.
    void BeginProgress();
    // The progress thread: one unit per 100 ms of `clock`, never beyond the target, until
    // the transmit thread ends; then the bar at its maximum. `report` gets each position.
    void AnimateProgress(const ProgressCallback& report, kestrone::IClock& clock = kestrone::Clock());

    int16_t m_nProgressMax = 420;
    std::atomic<uint32_t> m_nProgressTarget{0};
    std::atomic<uint32_t> m_nProgressPos{0};
    std::atomic<int> m_bAnimating{0};

    // ---- The work ----
    // The writes RunTransmit makes on the path of the selected record, in order; empty when
    // no write can be made there (the result is then -6). For --dry-run and for RunTransmit.
    std::vector<TRANSMIT_STEP> PlanWrites(int pathType) const;

    // The restart wait after the writes, in progress units of 100 ms: 400 after a factory
    // default, 200 after a TCP/IP or wireless write, else 0.
    uint32_t RestartWaitUnits() const;

    // The whole transmission: the writes, the restart wait (40 s after a factory default,
    // 20 s after a TCP/IP or wireless write, none otherwise) and ConfirmDevice. Returns and
    // keeps in m_nResult 0, a library code, -6 for a path, port or change that cannot be
    // used, or -11 when the device was written but not found again. Ends the animation.
    // When m_pSignals asks for a stop, the run ends at the next safe point with
    // m_bStopped set: no further write is begun, a restart wait ends at once, and a device
    // written but not looked for again is marked and gives -11.
    int RunTransmit();
    // Finds the device again after the write: 0, or -11 with the record marked.
    int ConfirmDevice();

    int m_nResult = 0;
    // Set when m_pSignals stopped the run early; m_nWritesDone steps had succeeded then
    // (the device's window is closed in every case).
    bool m_bStopped = false;
    int m_nWritesDone = 0;
    // Where the confirmation found the device (the record as stored); valid after a 0 from
    // ConfirmDevice.
    STPRINTER_INFO m_confirmed{};

private:
    int SelectedPathType() const;
    int RunNetworkWrites();
    int RunPortWrites(int pathType, bool& written);
    int ConfirmOnNetwork(STPRINTER_INFO& record);
    int ConfirmOnPort(int pathType, STPRINTER_INFO& record);
    bool StopRequested() const { return m_pSignals && m_pSignals->StopRequested(); }
    // One port try's stability check: five equal address readings in a row within 3 s,
    // then the MAC compared; true when the same device answered.
    bool SameDeviceSettled(CPortSupport* port, const NCF_NIC_INFO& nic, const STPRINTER_INFO& record);
    // Raises the bar to the allowed position (the transmit thread's catch-up).
    void CatchUpProgress();
    void RaiseTarget(uint32_t units) { m_nProgressTarget.fetch_add(units); }

    CPrinterList& m_store;
    CNCFFunc m_adapter;
};
