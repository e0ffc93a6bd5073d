#include "transmit/TransmitSequence.h"

#include <cstring>
#include <utility>

#include "platform/SecretMemory.h"
#include "protocol/NCFLib.h"
#include "protocol/NcfSession.h"
#include "transmit/TransmitPort.h"

namespace {

constexpr uint32_t kUnitMs = 100;  // one unit of the bar
constexpr uint32_t kBeforeWriteUnits = 100;
constexpr uint32_t kFactoryWaitUnits = 400;   // 40 s for a factory default
constexpr uint32_t kSettingsWaitUnits = 200;  // 20 s after a TCP/IP or wireless write
constexpr uint32_t kNetworkConfirmUnits = 120;
constexpr uint32_t kPortTryUnits = 30;
constexpr int kPortTries = 4;
constexpr uint64_t kPortTryMs = 3000;  // a try's stability window, and the spacing of tries
constexpr uint64_t kPortTriesBudgetMs = 12000;
constexpr int kStableReadings = 5;
constexpr int kConfirmTimeoutSeconds = 3;
constexpr int kNetworkConfirmRetries = 4;
constexpr int kPortConfirmRetries = 1;
constexpr uint32_t kShownPollMs = 500;
constexpr uint64_t kLookEveryMs = 500;  // looks for a restarting device begin this far apart
constexpr int kLookWaitSeconds = 1;     // a look's wait for one reply, sent once
constexpr uint64_t kLookWaitMs = 1000;

bool IsNetworkPath(int pathType) { return pathType == PATH_WIRED_LAN || pathType == PATH_WIRELESS_LAN; }
bool IsPortPath(int pathType) { return pathType == PATH_USB || pathType == PATH_SERIAL; }

bool SameMac(const uint8_t* a, const uint8_t* b) { return std::memcmp(a, b, 6) == 0; }

// Raises `value` to at least `floor`, never lowering what another thread has put there.
void RaiseTo(std::atomic<uint32_t>& value, uint32_t floor)
{
    uint32_t seen = value.load();
    while (seen < floor && !value.compare_exchange_weak(seen, floor)) {}
}

// The interface-board status that a record without the extended NIC block shows while it
// is not reachable at its own address.
void ClearBoardStatus(STPRINTER_INFO& record)
{
    std::memset(record.IfbStatus.szPrinterModel, 0, sizeof record.IfbStatus.szPrinterModel);
    std::memset(record.IfbStatus.abStatus, 0xFF, sizeof record.IfbStatus.abStatus);
}

// Guards both the clearing and the fresh reading of the status; for other records the confirmation
// leaves IfbStatus as it was.
bool HasBoardStatusFromSearch(const STPRINTER_INFO& record)
{
    return record.nInfoKind == INFO_KIND_IFB && (record.wFlags & PIF_NO_EXT_INFO);
}

// The library's pause after a restart, when the session deferred it to its caller.
std::optional<ncf::Session::RestartPause> TakeDeferredRestartPause()
{
    return std::exchange(ncf::CurrentSession().deferredRestartPause, std::nullopt);
}

}  // namespace

// Where a run of Advance stands between its stretches.
struct CTransmitSequence::RunState {
    Phase phase = Phase::Writes;
    int result = NCF_ERR_SHORT;
    bool written = false;
    // The writes: on a path that can be written (a port that opened), in the order planned.
    bool writing = false;
    std::vector<TRANSMIT_STEP> steps;
    size_t nextStep = 0;
    std::unique_ptr<CPortSupport> port;
    std::optional<CNCFFunc::ScopedLimits> limits;
    // The restart wait.
    uint32_t budgetMs = 0;
    uint64_t waitStartMs = 0;
    bool valuesTell = false;
    bool silenceSeen = false;
    bool lookPaused = false;  // the last stretch ended in the pause before a look
    bool lastPause = false;   // that pause ends the wait
    // The confirmation.
    STPRINTER_INFO record;
    uint64_t confirmStartMs = 0;
    int attempt = 0;
    bool tryPaused = false;  // the last stretch ended in the pause before a port try
};

CTransmitSequence::CTransmitSequence() = default;

CTransmitSequence::~CTransmitSequence()
{
    kestrone::WipeSecret(m_strPassword);
    kestrone::WipeSecret(m_strNewPassword);
    kestrone::WipeBytes(m_wireless.abKeyData, sizeof m_wireless.abKeyData);
}

void CTransmitSequence::BeginProgress()
{
    m_nProgressMax = (m_nChangeMask & CHG_FACTORY_DEFAULT) ? 620 : 420;
    m_nProgressPos = 0;
    m_nProgressTarget = kBeforeWriteUnits;
    // Set here, before either thread starts: a transmit thread that ends at once must find
    // the animation on so that its clearing stops the progress thread.
    m_bAnimating = 1;
}

void CTransmitSequence::AnimateProgress(const ProgressCallback& report, kestrone::IClock& clock)
{
    // The body runs before the flag is tested, so even a transmission that has already ended gets
    // one position reported before the final maximum.
    do {
        uint32_t pos = m_nProgressPos.load();
        // If the transmit thread moves the position between the load and the exchange, the
        // exchange fails and this tick adds nothing; the higher value stands and is the one
        // reported.
        if (pos < m_nProgressTarget.load())
            m_nProgressPos.compare_exchange_strong(pos, pos + 1);
        if (report)
            report(int(m_nProgressPos.load()), m_nProgressMax);
        clock.SleepMs(kUnitMs);
    } while (m_bAnimating.load() == 1);
    if (report)
        report(m_nProgressMax, m_nProgressMax);
}

// Used when a stage ends ahead of its budget. If the write takes 3 s, the bar stands near 30 and
// jumps to 100 before the next stage's units are added; otherwise it would lag behind for the rest
// of the run.
void CTransmitSequence::CatchUpProgress() { RaiseTo(m_nProgressPos, m_nProgressTarget.load()); }

std::vector<TRANSMIT_STEP> CTransmitSequence::PlanWrites(int pathType) const
{
    std::vector<TRANSMIT_STEP> steps;
    const NCF_TCPIP_SETTINGS* tcp = (m_nChangeMask & CHG_TCPIP) ? &m_tcpip : nullptr;
    const NCF_WIRELESS_SETTINGS* wl = (m_nChangeMask & CHG_WIRELESS) ? &m_wireless : nullptr;
    const bool passwordChanges = m_strPassword != m_strNewPassword;
    const uint8_t* mac = m_pMacAddress;
    const uint32_t address = m_dwAddress;

    if (IsNetworkPath(pathType)) {
        if (m_nChangeMask & CHG_FACTORY_DEFAULT) {
            if (mac)
                steps.push_back({"ResetFactoryDefaultByMAC", true, [this, mac, address](CNCFFunc& a, CPortSupport*) {
                                     return a.ResetFactoryDefaultByMAC(mac, address, m_strPassword);
                                 }});
            else
                steps.push_back({"ResetFactoryDefault", true, [this, address](CNCFFunc& a, CPortSupport*) {
                                     return a.ResetFactoryDefault(address, m_strPassword);
                                 }});
            return steps;
        }
        // The location and administrator texts are written by address only.
        if (!mac && (m_nChangeMask & CHG_LOCATION))
            steps.push_back({"SetLocation", false, [this, address](CNCFFunc& a, CPortSupport*) {
                                 return a.SetLocation(address, m_strLocation, m_strPassword);
                             }});
        if (!mac && (m_nChangeMask & CHG_ADMIN))
            steps.push_back({"SetAdmin", false, [this, address](CNCFFunc& a, CPortSupport*) {
                                 return a.SetAdmin(address, m_strAdminName, m_strPassword);
                             }});
        if (m_nChangeMask & CHG_MODEL_NAME) {
            const uint8_t* requestMac = m_pModelNameTarget ? m_pModelNameTarget->NicInfo.abMACAddress : nullptr;
            steps.push_back({"SetModelName", true, [this, mac, address, requestMac](CNCFFunc& a, CPortSupport*) {
                                 // Without a record to name the printer there is nothing to address.
                                 return requestMac
                                            ? a.SetModelName(mac, address, m_strModelName, requestMac, m_strPassword)
                                            : int(NCF_ERR_SHORT);
                             }});
        }
        if (tcp || wl)
            steps.push_back({mac ? "SetSettings (by MAC)" : "SetSettings", true,
                             [this, mac, address, tcp, wl](CNCFFunc& a, CPortSupport*) {
                                 return a.SetSettings(mac, address, tcp, wl, m_strPassword, m_strNewPassword);
                             }});
        else if (passwordChanges)
            steps.push_back({"ChangePasswd", true, [this, mac, address](CNCFFunc& a, CPortSupport*) {
                                 return a.ChangePasswd(mac, address, m_strPassword, m_strNewPassword);
                             }});
        return steps;
    }
    if (IsPortPath(pathType)) {
        if (m_nChangeMask & CHG_FACTORY_DEFAULT) {
            steps.push_back({"ResetFactoryDefaultByHndl", true, [this](CNCFFunc& a, CPortSupport* port) {
                                 return a.ResetFactoryDefaultByHndl(port, m_strPassword);
                             }});
            return steps;
        }
        if (m_nChangeMask & CHG_LOCATION)
            steps.push_back({"SetLocationByHndl", false, [this](CNCFFunc& a, CPortSupport* port) {
                                 return a.SetLocationByHndl(port, m_strLocation, m_strPassword);
                             }});
        if (m_nChangeMask & CHG_ADMIN)
            steps.push_back({"SetAdminByHndl", false, [this](CNCFFunc& a, CPortSupport* port) {
                                 return a.SetAdminByHndl(port, m_strAdminName, m_strPassword);
                             }});
        // The model name is not written over a port.
        if (tcp || wl)
            steps.push_back({"SetSettingsByHndl", true, [this, tcp, wl](CNCFFunc& a, CPortSupport* port) {
                                 return a.SetSettingsByHndl(port, tcp, wl, m_strPassword, m_strNewPassword);
                             }});
        else if (passwordChanges)
            steps.push_back({"ChangePasswdByHndl", true, [this](CNCFFunc& a, CPortSupport* port) {
                                 return a.ChangePasswdByHndl(port, m_strPassword, m_strNewPassword);
                             }});
    }
    return steps;
}

uint32_t CTransmitSequence::RestartWaitUnits() const
{
    if (m_nChangeMask & CHG_FACTORY_DEFAULT)
        return kFactoryWaitUnits;
    if (m_nChangeMask & (CHG_TCPIP | CHG_WIRELESS))
        return kSettingsWaitUnits;
    return 0;
}

int CTransmitSequence::RunTransmit()
{
    while (const std::optional<TRANSMIT_WAIT> wait = Advance())
        WaitOut(*wait);
    if (m_isShown)
        while (!m_isShown())
            kestrone::Clock().SleepMs(kShownPollMs);
    return m_nResult;
}

std::optional<TRANSMIT_WAIT> CTransmitSequence::Advance()
{
    if (!m_run) {
        m_run = std::make_unique<RunState>();
        BeginRun(*m_run);
    }
    RunState& run = *m_run;
    for (;;) {
        std::optional<TRANSMIT_WAIT> wait;
        switch (run.phase) {
        case Phase::Writes: wait = AdvanceWrites(run); break;
        case Phase::RestartWait: wait = AdvanceRestartWait(run); break;
        case Phase::Confirm: wait = AdvanceConfirm(run); break;
        case Phase::Ended:
            m_bAnimating = 0;
            m_nResult = run.result;
            m_run.reset();
            return std::nullopt;
        }
        if (wait)
            return wait;
    }
}

TRANSMIT_WAIT CTransmitSequence::WaitFromNow(uint64_t ms, bool endsOnStop)
{
    return {kestrone::Clock().NowMs(), uint32_t(ms), endsOnStop};
}

void CTransmitSequence::WaitOut(const TRANSMIT_WAIT& wait)
{
    kestrone::IClock& clock = kestrone::Clock();
    if (wait.bEndsOnStop)
        clock.SleepUnlessMs(wait.nMs, [this] { return StopRequested(); });  // the next stretch sees the stop
    else
        clock.SleepMs(wait.nMs);
}

void CTransmitSequence::BeginRun(RunState& run)
{
    if (m_nMaxTimeout)
        m_adapter.SetMaxTimeout(*m_nMaxTimeout);
    const int pathType = m_target.nPathType;
    m_bStopped = false;
    m_nWritesDone = 0;
    m_bConfirmed = false;
    m_verified.clear();
    run.phase = Phase::Writes;
    if (!IsNetworkPath(pathType) && !IsPortPath(pathType))
        return;
    if (IsPortPath(pathType)) {
        run.port = OpenDevicePort(pathType, m_strPortName, m_pComSettings, m_target.comNames);
        if (!run.port)
            return;
        run.limits.emplace(CNCFFunc::PortLimits(pathType == PATH_USB));
    }
    run.writing = true;
    run.steps = PlanWrites(pathType);
}

std::optional<TRANSMIT_WAIT> CTransmitSequence::AdvanceWrites(RunState& run)
{
    if (run.writing) {
        while (run.nextStep < run.steps.size()) {
            if ((m_bStopped = StopRequested())) {
                run.result = NCF_OK;  // nothing failed: the run ends before this write
                break;
            }
            const TRANSMIT_STEP& step = run.steps[run.nextStep];
            if (m_pSignals)
                m_pSignals->WriteBegins();
            run.result = step.run(m_adapter, run.port.get());
            if (m_pSignals)
                m_pSignals->WriteEnded();
            const std::optional<ncf::Session::RestartPause> pause = TakeDeferredRestartPause();
            if (run.result != NCF_OK)
                break;
            run.written = run.written || step.bWrites;
            ++m_nWritesDone;
            ++run.nextStep;
            // The device's window is closed and it restarts: the next write waits for it.
            if (pause)
                return TRANSMIT_WAIT{pause->fromMs, pause->ms, false};
        }
        m_bStopped = m_bStopped || StopRequested();
    }
    // The limits are put back before the port object goes.
    run.limits.reset();
    run.port.reset();
    AfterWrites(run);
    return std::nullopt;
}

void CTransmitSequence::AfterWrites(RunState& run)
{
    run.phase = Phase::Ended;
    if (run.result != NCF_OK || !run.written)
        return;
    const uint32_t waitUnits = RestartWaitUnits();
    CatchUpProgress();
    RaiseTarget(waitUnits);
    if (m_bStopped) {
        run.result = TRANSMIT_NOT_FOUND_AGAIN;  // written, not looked for again: the caller marks it
        return;
    }
    if (!waitUnits) {
        BeginConfirm(run);
        run.phase = Phase::Confirm;
        return;
    }
    run.budgetMs = waitUnits * kUnitMs;
    run.waitStartMs = kestrone::Clock().NowMs();
    run.valuesTell = m_target.bBeforeKnown && !(m_nChangeMask & CHG_FACTORY_DEFAULT) &&
                     RestartShowsInValues(Written(), m_target.tcpipBefore, m_target.wirelessBefore);
    run.phase = Phase::RestartWait;
}

std::optional<TRANSMIT_WAIT> CTransmitSequence::AdvanceRestartWait(RunState& run)
{
    RestartWait ended = RestartWait::TimeOver;
    if (std::optional<TRANSMIT_WAIT> wait = AwaitRestart(run, ended))
        return wait;
    run.phase = Phase::Ended;
    if (ended == RestartWait::Stopped) {
        m_bStopped = true;
        run.result = TRANSMIT_NOT_FOUND_AGAIN;  // written, not looked for again: the caller marks it
    } else if (ended == RestartWait::Back) {
        run.result = NCF_OK;
    } else {
        BeginConfirm(run);
        run.phase = Phase::Confirm;
    }
    return std::nullopt;
}

std::optional<TRANSMIT_WAIT> CTransmitSequence::AdvanceConfirm(RunState& run)
{
    if (std::optional<TRANSMIT_WAIT> wait = ConfirmStretch(run))
        return wait;
    run.result = EndConfirm(run);
    run.phase = Phase::Ended;
    return std::nullopt;
}

WRITTEN_VALUES CTransmitSequence::Written() const
{
    WRITTEN_VALUES w;
    w.nChangeMask = m_nChangeMask;
    w.pTcpip = &m_tcpip;
    w.pWireless = &m_wireless;
    // The texts are written by address or over a port only.
    const bool texts = IsPortPath(m_target.nPathType) || !m_pMacAddress;
    w.pLocation = texts ? &m_strLocation : nullptr;
    w.pAdminName = texts ? &m_strAdminName : nullptr;
    return w;
}

std::optional<TRANSMIT_WAIT> CTransmitSequence::AwaitRestart(RunState& run, RestartWait& ended)
{
    kestrone::IClock& clock = kestrone::Clock();
    const WRITTEN_VALUES written = Written();
    if (run.lookPaused) {
        run.lookPaused = false;
        ended = StopRequested() ? RestartWait::Stopped : RestartWait::TimeOver;
        if (ended == RestartWait::Stopped || run.lastPause)
            return std::nullopt;
    }
    for (;;) {
        const uint64_t lookStart = clock.NowMs();
        STPRINTER_INFO record = m_target.record;
        READ_BACK read;
        const Look look = LookOnce(record, read);
        if (look == Look::Answered) {
            std::vector<FIELD_CHECK> checks = CompareWritten(written, read);
            // Old values, or values that cannot tell a restart before one was seen: not yet.
            if ((run.valuesTell || run.silenceSeen) && AllSame(checks)) {
                if (!IsPortPath(m_target.nPathType))
                    ReadBoardStatus(record);
                // The limits as the confirmation leaves them.
                m_adapter.SetMaxTimeout(kConfirmTimeoutSeconds);
                m_adapter.SetMaxRetry(IsPortPath(m_target.nPathType) ? kPortConfirmRetries : kNetworkConfirmRetries);
                m_confirmed = record;
                m_bConfirmed = true;
                m_verified = std::move(checks);
                // The bar jumps to its end: the device is back.
                RaiseTo(m_nProgressTarget, uint32_t(m_nProgressMax));
                CatchUpProgress();
                ended = RestartWait::Back;
                return std::nullopt;
            }
        } else if (look == Look::Silent) {
            run.silenceSeen = true;
        }
        const uint64_t elapsed = clock.NowMs() - run.waitStartMs;
        ended = RestartWait::TimeOver;
        if (elapsed >= run.budgetMs)
            return std::nullopt;
        const uint64_t left = run.budgetMs - elapsed;
        const uint64_t took = clock.NowMs() - lookStart;
        uint64_t pause = took < kLookEveryMs ? kLookEveryMs - took : 0;
        // A look begun now could end after the wait would have: the rest is waited out, so
        // the confirmation begins when it always did.
        const bool last = left < pause + kLookWaitMs;
        if (last)
            pause = left;
        if (StopRequested()) {
            ended = RestartWait::Stopped;
            return std::nullopt;
        }
        if (pause) {
            run.lookPaused = true;
            run.lastPause = last;
            return WaitFromNow(pause, true);
        }
        if (last)
            return std::nullopt;
    }
}

CTransmitSequence::Look CTransmitSequence::LookOnce(STPRINTER_INFO& record, READ_BACK& read)
{
    const CNCFFunc::ScopedLimits limits({kLookWaitSeconds, 1});
    if (IsPortPath(m_target.nPathType)) {
        NCF_NIC_INFO nic{};
        std::unique_ptr<CPortSupport> port =
            OpenDevicePort(m_target.nPathType, m_strPortName, m_pComSettings, m_target.comNames);
        if (!port || m_adapter.GetNICInfoByHndl(port.get(), &nic) != NCF_OK)
            return Look::Silent;
        // As a port try: five equal readings of its address, then its MAC.
        if (!SameDeviceSettled(port.get(), nic, record))
            return Look::Foreign;
        ReadBack(record, port.get(), read);
        return Look::Answered;
    }
    if (!FindOnNetwork(record))
        return Look::Silent;
    ReadBack(record, nullptr, read);
    return Look::Answered;
}

void CTransmitSequence::ReadBack(const STPRINTER_INFO& record, CPortSupport* port, READ_BACK& read)
{
    const WRITTEN_VALUES w = Written();
    if (port) {
        if (w.nChangeMask & CHG_TCPIP)
            read.bTcpipRead = m_adapter.GetSettingsByHndl(port, &read.tcpip, nullptr) == NCF_OK;
        if (w.nChangeMask & CHG_WIRELESS)
            read.bWirelessRead = m_adapter.GetSettingsByHndl(port, nullptr, &read.wireless) == NCF_OK;
        if ((w.nChangeMask & CHG_LOCATION) && w.pLocation)
            read.bLocationRead = m_adapter.GetLocationByHndl(port, read.strLocation) == NCF_OK;
        if ((w.nChangeMask & CHG_ADMIN) && w.pAdminName)
            read.bAdminRead = m_adapter.GetAdminByHndl(port, read.strAdminName) == NCF_OK;
        return;
    }
    // At its own address when it answers there, else by MAC as it was found.
    const bool direct = record.wFlags & PIF_REACHABLE;
    const uint8_t* mac = direct ? nullptr : record.NicInfo.abMACAddress;
    const uint32_t address = direct ? record.NicInfo.dwIPAddress : record.NicInfo.dwReserved;
    if (w.nChangeMask & CHG_TCPIP)
        read.bTcpipRead = m_adapter.GetSettings(mac, address, &read.tcpip, nullptr) == NCF_OK;
    if (w.nChangeMask & CHG_WIRELESS)
        read.bWirelessRead = m_adapter.GetSettings(mac, address, nullptr, &read.wireless) == NCF_OK;
    if (direct && (w.nChangeMask & CHG_LOCATION) && w.pLocation)
        read.bLocationRead = m_adapter.GetLocation(address, read.strLocation) == NCF_OK;
    if (direct && (w.nChangeMask & CHG_ADMIN) && w.pAdminName)
        read.bAdminRead = m_adapter.GetAdmin(address, read.strAdminName) == NCF_OK;
}

void CTransmitSequence::VerifyWritten(const STPRINTER_INFO& record, CPortSupport* port)
{
    if (CompareWritten(Written(), READ_BACK{}).empty())
        return;  // nothing readable was written
    READ_BACK read;
    ReadBack(record, port, read);
    m_verified = CompareWritten(Written(), read);
}

int CTransmitSequence::ConfirmDevice()
{
    RunState run;
    BeginConfirm(run);
    while (const std::optional<TRANSMIT_WAIT> wait = ConfirmStretch(run))
        WaitOut(*wait);
    return EndConfirm(run);
}

void CTransmitSequence::BeginConfirm(RunState& run)
{
    CatchUpProgress();
    m_adapter.SetMaxTimeout(kConfirmTimeoutSeconds);
    run.record = m_target.record;
    if (IsPortPath(m_target.nPathType)) {
        m_adapter.SetMaxRetry(kPortConfirmRetries);
        run.confirmStartMs = kestrone::Clock().NowMs();
        run.attempt = 0;
    }
}

std::optional<TRANSMIT_WAIT> CTransmitSequence::ConfirmStretch(RunState& run)
{
    if (IsPortPath(m_target.nPathType))
        return TryPorts(run);
    run.result = ConfirmOnNetwork(run.record);
    return std::nullopt;
}

int CTransmitSequence::EndConfirm(RunState& run)
{
    m_bConfirmed = run.result == NCF_OK;
    if (m_bConfirmed)
        m_confirmed = run.record;
    return run.result;
}

bool CTransmitSequence::FindOnNetwork(STPRINTER_INFO& record)
{
    NCF_NIC_INFO found{};
    if (m_adapter.GetNICInfoByMAC(record.NicInfo.abMACAddress, record.NicInfo.dwReserved, &found) != NCF_OK)
        return false;
    record.NicInfo.dwIPAddress = found.dwIPAddress;
    record.wFlags &= uint16_t(~PIF_REACHABLE);
    if (HasBoardStatusFromSearch(record))
        ClearBoardStatus(record);
    // Reachable again only when the device itself answers at its new address.
    NCF_NIC_INFO direct{};
    if (m_adapter.GetNICInfo(record.NicInfo.dwIPAddress, &direct) == NCF_OK &&
        SameMac(direct.abMACAddress, record.NicInfo.abMACAddress))
        record.wFlags |= PIF_REACHABLE;
    return true;
}

void CTransmitSequence::ReadBoardStatus(STPRINTER_INFO& record)
{
    if ((record.wFlags & PIF_REACHABLE) && HasBoardStatusFromSearch(record))
        m_adapter.GetIFBStatusByIP(record.NicInfo.dwIPAddress, &record.IfbStatus);
}

int CTransmitSequence::ConfirmOnNetwork(STPRINTER_INFO& record)
{
    m_adapter.SetMaxRetry(kNetworkConfirmRetries);
    RaiseTarget(kNetworkConfirmUnits);
    if (!FindOnNetwork(record))
        return TRANSMIT_NOT_FOUND_AGAIN;
    ReadBoardStatus(record);
    VerifyWritten(record, nullptr);
    return NCF_OK;
}

std::optional<TRANSMIT_WAIT> CTransmitSequence::TryPorts(RunState& run)
{
    kestrone::IClock& clock = kestrone::Clock();
    run.result = TRANSMIT_NOT_FOUND_AGAIN;
    if (run.tryPaused) {
        run.tryPaused = false;
        if (StopRequested()) {
            m_bStopped = true;
            return std::nullopt;
        }
    }
    while (run.attempt < kPortTries) {
        RaiseTarget(kPortTryUnits);
        const uint64_t tryStart = clock.NowMs();
        if (std::unique_ptr<CPortSupport> port =
                OpenDevicePort(m_target.nPathType, m_strPortName, m_pComSettings, m_target.comNames)) {
            NCF_NIC_INFO nic{};
            if (m_adapter.GetNICInfoByHndl(port.get(), &nic) == NCF_OK &&
                SameDeviceSettled(port.get(), nic, run.record)) {
                VerifyWritten(run.record, port.get());
                RaiseTarget(uint32_t(kPortTries - 1 - run.attempt) * kPortTryUnits);
                run.result = NCF_OK;
                return std::nullopt;
            }
        }
        const uint64_t now = clock.NowMs();
        if (now - run.confirmStartMs > kPortTriesBudgetMs || (m_bStopped = StopRequested()))
            break;
        ++run.attempt;
        if (now - tryStart < kPortTryMs) {
            run.tryPaused = true;
            return TRANSMIT_WAIT{now, uint32_t(kPortTryMs - (now - tryStart)), true};
        }
    }
    return std::nullopt;
}

bool CTransmitSequence::SameDeviceSettled(CPortSupport* port, const NCF_NIC_INFO& nic, const STPRINTER_INFO& record)
{
    kestrone::IClock& clock = kestrone::Clock();
    const uint64_t start = clock.NowMs();
    uint32_t previous = 0;
    int equal = 0;
    // A failed read leaves the reading as it was.
    NCF_TCPIP_SETTINGS reading{};
    while (clock.NowMs() - start < kPortTryMs) {
        m_adapter.GetSettingsByHndl(port, &reading, nullptr);
        // A changed address restarts the count, and the reading that brought it is not counted. A
        // steady non-zero address therefore takes six readings: one to note it and five equal to
        // it.
        if (reading.dwIPAddress != previous) {
            previous = reading.dwIPAddress;
            equal = 0;
            continue;
        }
        // The MAC is judged only once the address has settled, and a mismatch ends this try at
        // once instead of reading on.
        if (++equal == kStableReadings)
            return SameMac(nic.abMACAddress, record.NicInfo.abMACAddress);
    }
    return false;
}
