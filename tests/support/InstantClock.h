// A clock whose sleeps pass at once; it adds up what was asked. Installed for its lifetime.
#pragma once

#include <atomic>
#include <cstdint>

#include "platform/Clock.h"

namespace testsupport {

class InstantClock : public kestrone::IClock {
public:
    InstantClock() : m_previous(kestrone::SetClock(this)) {}
    ~InstantClock() override { kestrone::SetClock(m_previous); }
    uint64_t NowMs() override { return m_nowMs; }
    void SleepMs(uint32_t ms) override
    {
        m_nowMs += ms;
        m_slept += ms;
    }
    uint64_t sleptMs() const { return m_slept; }

private:
    kestrone::IClock* m_previous;
    std::atomic<uint64_t> m_nowMs{0};
    std::atomic<uint64_t> m_slept{0};
};

}  // namespace testsupport
