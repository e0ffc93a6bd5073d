// Simulated devices, the store's selected record and a clock for the transmit sequence.
//
// The clock's sleeps pass at once (its time is what they add up to, plus the real time that
// passed), but a long one (the library's 5 s after a write, the
// sequence's restart wait) first waits, in real time, until the simulated device has
// finished the restart it started, as the real wait gives a device time to do. Every sleep
// is recorded with the progress values at that moment.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "SimFixture.h"
#include "TraceCapture.h"
#include "model/PrinterList.h"
#include "platform/Clock.h"
#include "protocol/NCFLib.h"
#include "transmit/TransmitSequence.h"

namespace transmittest {

constexpr uint32_t kNicInfo = 0x00000000;
constexpr uint32_t kLocation = 0x00000003;
constexpr uint32_t kTcpIp = 0x00000010;
constexpr uint32_t kLock = 0x00000100;
constexpr uint32_t kBoardStatus = 0x03000001;

class RestartClock : public kestrone::IClock {
public:
    struct Sleep {
        uint32_t ms;
        uint32_t pos;     // progress position when it began
        uint32_t target;  // progress target when it began
    };
    RestartClock() : m_previous(kestrone::SetClock(this)) {}
    ~RestartClock() override { kestrone::SetClock(m_previous); }

    // The sleeps so far plus the real time that passed: the library's waits for a reply take
    // real time on a socket, and the sequence spaces its looks by this clock.
    uint64_t NowMs() override;
    void SleepMs(uint32_t ms) override;

    // Runs before a sleep of at least a second (waits for a restart).
    std::function<void()> onLongSleep;
    // Runs before every sleep, with its length.
    std::function<void(uint32_t ms)> onSleep;
    // Read for the record of each sleep.
    const std::atomic<uint32_t>* pos = nullptr;
    const std::atomic<uint32_t>* target = nullptr;

    std::vector<Sleep> sleeps() const;
    void Clear();
    std::vector<uint32_t> longSleeps() const;  // the lengths of the sleeps of a second or more

private:
    kestrone::IClock* m_previous;
    std::atomic<uint64_t> m_nowMs{0};
    const std::chrono::steady_clock::time_point m_started = std::chrono::steady_clock::now();
    mutable std::mutex m_lock;
    std::vector<Sleep> m_sleeps;
};

class TransmitFixture : public testsupport::SimFixture {
protected:
    void SetUp() override;
    void TearDown() override;

    // Puts `record` into the store as the only record of `pathType` and selects it.
    static void SelectRecord(const STPRINTER_INFO& record, int pathType);
    static STPRINTER_INFO Selected();
    // The sequence run on the selected record as the window runs it: the record and its path
    // as the target, the store brought up to date (or marked) afterwards.
    static int Run(CTransmitSequence& sequence);
    // The same for the confirmation alone.
    static int Confirm(CTransmitSequence& sequence);
    // A record as the network search makes it of `config`: reachable, found through
    // `foundVia` (its broadcast destination, network order).
    static STPRINTER_INFO NetworkRecord(const sim::DeviceConfig& config, uint32_t foundVia);
    // Waits until the named device's restarts reach `count` (real time, bounded).
    void WaitForRestartsOf(const std::string& device, unsigned count);
    size_t Count(const std::string& device, uint32_t function, char letter = 0) const;
    // The named device's requests that write or open its configuration window ("S", "I").
    size_t Writes(const std::string& device) const;

    RestartClock clock;
    testsupport::TraceCapture trace;
};

}  // namespace transmittest
