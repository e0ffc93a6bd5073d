// A clock that moves only when the test says. Its sleeps (the port transport's short pauses
// between polls) still pass in real time without moving it, so a port exchange keeps its
// pace. Installed for its lifetime; Advance may be called from any thread.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <thread>

#include "platform/Clock.h"

namespace testsupport {

class HeldClock : public kestrone::IClock {
public:
    HeldClock() : m_previous(kestrone::SetClock(this)) {}
    ~HeldClock() override { kestrone::SetClock(m_previous); }
    uint64_t NowMs() override { return m_nowMs.load(); }
    void SleepMs(uint32_t ms) override { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }
    void Advance(uint64_t ms) { m_nowMs += ms; }

private:
    kestrone::IClock* m_previous;
    std::atomic<uint64_t> m_nowMs{1'000'000};
};

}  // namespace testsupport
