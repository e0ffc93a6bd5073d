// One simulated network interface: answers NVCP requests from its own state, keeps what
// set requests write, and applies its misbehaviour switches to the answers.
//
// The device's rules:
// - Changes are accepted only inside the configuration window, which UnLockForMe opens
//   with the right password and parameter 25 (a wrong password is answered 0x1000).
//   Outside the window every set request, Lock, Lock & Reset and the factory default is
//   refused with result word 0x2000 and changes nothing.
// - Set requests that carry a MAC address act only on the device whose MAC it is; other
//   devices ignore them (no answer), as devices do with a broadcast meant for another.
// - A set request too short for its layout is answered 0x1000 and changes nothing.
// - Settings writes are kept at once and read back by queries; the interface takes its
//   new address when it restarts. Lock keeps the password it carries and closes the
//   window; Lock & Reset does the same and restarts; the factory default brings back the
//   configured settings (password included) and restarts. A restarting device is silent
//   for `restartMs`, then answers at its new address. With the restart-at fault it also
//   restarts by itself on receiving its Nth request (counted from its start); with the
//   silent-at fault it leaves a run of requests unanswered and then answers again.
// - A wired device does not know the wireless functions; a wireless one answers only the
//   register set(s) its register-set word names.
// - After every change the whole state goes to the state file, if one is configured.
//
// Thread contract: every public member may be called from any thread; m_lock guards the
// state, and handlers run with it held.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "DeviceSim/SimConfig.h"
#include "DeviceSim/SimState.h"
#include "DeviceSim/SimWire.h"

namespace sim {

// A datagram to send, delayMs after the previous one of the same answer; with floodMs,
// sent again and again, back to back, for that long (the next one follows the flood).
struct Outgoing {
    Bytes datagram;
    int delayMs = 0;
    int floodMs = 0;
};

// The device's answer before faults are applied.
struct Answer {
    uint32_t function = 0;
    uint16_t result = 0;
    Bytes data;
};

// Result words of this device.
constexpr uint16_t kResultWrongPassword = 0x1000;  // UnLockForMe with another password
constexpr uint16_t kResultInvalid = 0x1000;        // a set request too short for its layout
constexpr uint16_t kResultRefused = 0x2000;        // outside the window, or a lock command it will not take

class SimDevice {
public:
    using NowFunction = std::function<uint64_t()>;  // milliseconds on a monotonic scale

    explicit SimDevice(DeviceConfig config);
    virtual ~SimDevice() = default;

    // The datagrams this device sends in answer to one received datagram (none for
    // requests it ignores, and none while it restarts).
    std::vector<Outgoing> Handle(const uint8_t* datagram, size_t length);

    // Ends a restart whose time is up; true when it did (the running address may have
    // moved). Handle does this too; servers call it at NextEventMs().
    bool Tick();
    // When Tick next has something to do, on the NowFunction's scale; UINT64_MAX: never.
    uint64_t NextEventMs() const;

    const DeviceConfig& config() const { return m_config; }
    DeviceState State() const;  // a copy
    uint32_t RunningAddress() const;
    // Waits until `count` restarts have completed; false when `timeoutMs` passed first.
    bool WaitForRestarts(unsigned count, int timeoutMs) const;
    // Recorded by the server when it cannot listen at the running address.
    void SetBindError(const std::string& error);
    // Replaces the steady clock (tests of the restart timing).
    void SetClock(NowFunction now) { m_now = std::move(now); }
    uint64_t Now() const { return m_now(); }

    // The NIC information reply's data area (layout of the NIC information query).
    Bytes NicInfoData() const;
    // True when the fault switches shape the replies of this function.
    bool FaultsApplyTo(uint32_t function) const;

protected:
    // Returns false when the device ignores the request (no answer at all).
    using Handler = std::function<bool(const Request&, Answer&)>;
    // Registers the handler of one function code and request letter group ('Q' covers
    // "Q" and "P", 'S' covers "S" and "I").
    void On(char group, uint32_t function, Handler handler);

    // For handlers, which run with m_lock held.
    DeviceState& StateLocked() { return m_state; }
    // True when the MAC at data offset `at` is this device's.
    bool IsForMe(const Request& request, size_t at) const;
    // Refuses a change outside the configuration window; true when it did.
    bool RefusedOutsideWindow(Answer& answer) const;
    void ChangedLocked() { m_changed = true; }
    // The device restarts once the current answer is out.
    void RestartAfterAnswerLocked() { m_restartRequested = true; }

private:
    void AddIdentityFunctions();
    void AddLockFunctions();
    void AddWirelessFunctions();
    void AddBoardFunctions();

    bool FinishRestartLocked(uint64_t now);
    void StartRestartLocked(uint64_t now);
    void WriteStateFileLocked();
    std::vector<Outgoing> ApplyFaults(char letter, const Answer& answer) const;

    DeviceConfig m_config;
    DeviceSettings m_factory;
    std::map<std::pair<char, uint32_t>, Handler> m_handlers;
    NowFunction m_now;

    mutable std::mutex m_lock;
    mutable std::condition_variable m_restarted;
    DeviceState m_state;
    uint64_t m_restartEndsMs = 0;
    unsigned m_requestsHandled = 0;  // requests that reached a running device
    bool m_changed = false;
    bool m_restartRequested = false;
};

}  // namespace sim
