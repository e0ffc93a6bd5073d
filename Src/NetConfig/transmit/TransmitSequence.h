// The transmission of one device's changes: the writes inside the device's configuration
// window, the wait for its restart and the search for it afterwards, with the progress
// budget that the bar follows. The transmit dialog and `kestrone set/reset/passwd` run the
// same sequence; it has no window of its own.
//
// Use: set the inputs and the target, BeginProgress(), then RunTransmit() on one thread and,
// if a bar is shown, AnimateProgress() on another until RunTransmit has returned. A runner
// that takes the waits itself (a run over many devices, which holds no thread for a device
// that waits) calls Advance() instead: it runs up to the next wait and says when to go on.
//
// The device is given as its target (path, record as stored, its settings before the
// write); the sequence returns what it confirmed (m_bConfirmed, m_confirmed) and leaves any
// store to its caller (TransmitStore.h for the window's).
//
// After a write that restarts the device, the sequence looks for it at once and then about
// every half second, as the confirmation does (by MAC, then at the address that answered),
// and reads back what was written. It is confirmed as soon as it answers with its MAC and
// reports the values written, provided that tells a restart (the old values differ from the
// new ones); where it does not (a factory default, a key or password alone), only once the
// device was seen silent and then answers again. Old values mean it has not restarted yet.
// When the restart wait's time is over, ConfirmDevice decides as it always did, and the
// values the device then reports differently are the ones not verified.
//
// Thread contract: the inputs are set before RunTransmit and not touched while it runs.
// RunTransmit and ConfirmDevice use the library (one operation at a time: nothing else may
// use it meanwhile). The stretches of Advance may run on different threads, one after the
// other, each with the same library session. The progress values are atomics:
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
#include <optional>
#include <vector>

#include <QString>

#include "model/NCFFunc.h"
#include "model/PrinterInfo.h"
#include "platform/Clock.h"
#include "ports/ComPortNaming.h"
#include "ports/PortTypes.h"
#include "transmit/ChangeMask.h"
#include "transmit/TransmitReadBack.h"
#include "transmit/TransmitResult.h"
#include "transmit/TransmitSignals.h"

// One write of the sequence: the adapter method it calls and whether the device counts as
// written (it then restarts or must be confirmed) once it succeeded.
struct TRANSMIT_STEP {
    const char* szMethod;
    bool bWrites;
    std::function<int(CNCFFunc& adapter, CPortSupport* port)> run;
};

// The device a transmission writes and looks for again.
struct TRANSMIT_TARGET {
    int nPathType = PATH_WIRED_LAN;  // decides between the network and the port writes
    STPRINTER_INFO record;           // as stored: the confirmation starts from it
    // The readable settings the device held before the write, when the caller read them:
    // a device that still reports them has not restarted yet.
    bool bBeforeKnown = false;
    NCF_TCPIP_SETTINGS tcpipBefore{};
    NCF_WIRELESS_SETTINGS wirelessBefore{};
    // The string table's serial port names, which resolve a COM port name when the port opens.
    ports::ComPortNames comNames;
};

// A wait of the transmission: Advance goes on once the clock reads nFromMs + nMs. A stop
// asked for meanwhile may end it early where bEndsOnStop (the restart wait, the pauses
// between the port tries); the library's pause after a restart is always waited out.
struct TRANSMIT_WAIT {
    uint64_t nFromMs = 0;
    uint32_t nMs = 0;
    bool bEndsOnStop = true;
    uint64_t ResumeAtMs() const { return nFromMs + nMs; }
};

class CTransmitSequence {
public:
    CTransmitSequence();
    ~CTransmitSequence();
    CTransmitSequence(const CTransmitSequence&) = delete;
    CTransmitSequence& operator=(const CTransmitSequence&) = delete;

    // ---- Inputs (set before the run) ----
    int m_nChangeMask = 0;
    QString m_strLocation;
    QString m_strAdminName;
    NCF_TCPIP_SETTINGS m_tcpip{};
    NCF_WIRELESS_SETTINGS m_wireless{};
    uint32_t m_dwAddress = 0;                // the device, or the broadcast target when by MAC
    const uint8_t* m_pMacAddress = nullptr;  // six bytes: address the device by MAC; null: by IP
    QString m_strPortName;                   // USB and serial devices
    const COM_SETTINGS* m_pComSettings = nullptr;
    QString m_strModelName;
    const STPRINTER_INFO* m_pModelNameTarget = nullptr;  // its MAC goes into the model-name request
    QString m_strPassword;                               // the current administrator password
    QString m_strNewPassword;  // the one the device keeps; equal to m_strPassword when unchanged
    TRANSMIT_TARGET m_target;
    // The library's maximum wait for the writes (the window's search timeout); none: the
    // wait in force stays.
    std::optional<int> m_nMaxTimeout;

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
    // The writes RunTransmit makes on the target's path, in order; empty when
    // no write can be made there (the result is then -6). For --dry-run and for RunTransmit.
    std::vector<TRANSMIT_STEP> PlanWrites(int pathType) const;

    // The restart wait after the writes, in progress units of 100 ms: 400 after a factory
    // default, 200 after a TCP/IP or wireless write, else 0.
    uint32_t RestartWaitUnits() const;

    // The whole transmission: the writes, the restart wait (at most 40 s after a factory
    // default, 20 s after a TCP/IP or wireless write, none otherwise; it ends once the device
    // is back with the new values) and, when it ran out, ConfirmDevice. Returns and
    // keeps in m_nResult 0, a library code, -6 for a path, port or change that cannot be
    // used, or -11 when the device was written but not found again. Ends the animation.
    // When m_pSignals asks for a stop, the run ends at the next safe point with
    // m_bStopped set: no further write is begun, a restart wait ends at once, and a device
    // written but not looked for again gives -11 (for its caller to mark).
    int RunTransmit();
    // RunTransmit in stretches: the first call begins the run, each call goes on up to the
    // next wait and returns it, or returns none once the run has ended (m_nResult set, the
    // animation ended; the m_isShown wait is RunTransmit's alone). A stop that ended a wait
    // early is seen by the next call. The library's pause after a restart is one of the waits
    // where the library session defers it (ncf::Session::deferRestartPause).
    std::optional<TRANSMIT_WAIT> Advance();
    // Finds the device again after the write: 0 (m_bConfirmed, m_confirmed), or -11.
    int ConfirmDevice();

    int m_nResult = 0;
    // Set when m_pSignals stopped the run early; m_nWritesDone steps had succeeded then
    // (the device's window is closed in every case).
    bool m_bStopped = false;
    int m_nWritesDone = 0;
    // Set when the device was found again; m_confirmed is then the target's record as it
    // should now be stored (its address, reachability and board status).
    bool m_bConfirmed = false;
    STPRINTER_INFO m_confirmed{};
    // Each written readable value and whether the device reported it when it was found
    // again; empty when it was not read back (not found, nothing readable written).
    std::vector<FIELD_CHECK> m_verified;

private:
    enum class RestartWait { Back, TimeOver, Stopped };
    // What one look found: nothing, another device on the port, or the device itself.
    enum class Look { Silent, Foreign, Answered };
    // Where a run stands between the stretches of Advance.
    struct RunState;
    enum class Phase { Writes, RestartWait, Confirm, Ended };

    // The run's begin: the limits, the port and the planned writes; the phase it goes on in.
    void BeginRun(RunState& run);
    // Each phase's stretch: up to its next wait (returned), else on to the next phase.
    std::optional<TRANSMIT_WAIT> AdvanceWrites(RunState& run);
    void AfterWrites(RunState& run);
    std::optional<TRANSMIT_WAIT> AdvanceRestartWait(RunState& run);
    std::optional<TRANSMIT_WAIT> AdvanceConfirm(RunState& run);
    // The wait ahead, begun now.
    static TRANSMIT_WAIT WaitFromNow(uint64_t ms, bool endsOnStop);
    // Waits `wait` out on the clock, as the single run does (a stop ends it early where it may).
    void WaitOut(const TRANSMIT_WAIT& wait);

    // One stretch of the restart wait (its budget in `run`): looks for the device until it is back
    // with the new values (m_confirmed, m_verified set), the time is over, a stop is asked
    // for, or the pause before the next look (returned; the next call goes on after it).
    std::optional<TRANSMIT_WAIT> AwaitRestart(RunState& run, RestartWait& ended);
    // One look, with a wait of a second for each reply: when the device answered with its MAC,
    // `record` says where and `read` what it reported of the written values.
    Look LookOnce(STPRINTER_INFO& record, READ_BACK& read);
    // By MAC through the record's broadcast destination, then at the address that answered:
    // the record's address and reachability; false when the MAC query found nothing.
    bool FindOnNetwork(STPRINTER_INFO& record);
    // The board status of a record whose search reply lacked the extended block.
    void ReadBoardStatus(STPRINTER_INFO& record);
    // What the device at `record` (or on `port`) reports of the written groups.
    void ReadBack(const STPRINTER_INFO& record, CPortSupport* port, READ_BACK& read);
    // After a confirmation: m_verified from a read-back, when something readable was written.
    void VerifyWritten(const STPRINTER_INFO& record, CPortSupport* port);
    WRITTEN_VALUES Written() const;
    int ConfirmOnNetwork(STPRINTER_INFO& record);
    // The confirmation's begin, each stretch of it (the port tries wait 3 s apart), its end.
    void BeginConfirm(RunState& run);
    std::optional<TRANSMIT_WAIT> ConfirmStretch(RunState& run);
    int EndConfirm(RunState& run);
    // One stretch of the port tries: the tries until one finds the device (0), the budget
    // is over or a stop is asked for (-11), or the pause before the next try (returned).
    std::optional<TRANSMIT_WAIT> TryPorts(RunState& run);
    bool StopRequested() const { return m_pSignals && m_pSignals->StopRequested(); }
    // One port try's stability check: five equal address readings in a row within 3 s,
    // then the MAC compared; true when the same device answered.
    bool SameDeviceSettled(CPortSupport* port, const NCF_NIC_INFO& nic, const STPRINTER_INFO& record);
    // Raises the bar to the allowed position (the transmit thread's catch-up).
    void CatchUpProgress();
    void RaiseTarget(uint32_t units) { m_nProgressTarget.fetch_add(units); }

    CNCFFunc m_adapter;
    std::unique_ptr<RunState> m_run;  // while a run of Advance is under way
};
