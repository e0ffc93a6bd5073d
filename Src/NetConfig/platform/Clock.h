// Every fixed wait of the program goes through this clock so tests can replace it
// and never sleep for real to get past a wait.
#pragma once

#include <cstdint>
#include <functional>

namespace kestrone {

class IClock {
public:
    virtual ~IClock() = default;
    // Milliseconds on a monotonic scale; only differences are meaningful.
    virtual uint64_t NowMs() = 0;
    virtual void SleepMs(uint32_t ms) = 0;
    // Sleeps `ms` unless `stop` says so first; false when it ended early. The system clock
    // asks `stop` every 100 ms; by default it is asked before and after one SleepMs, so a
    // test's clock sees one sleep of the whole length.
    virtual bool SleepUnlessMs(uint32_t ms, const std::function<bool()>& stop);
};

// The clock in force; the system's steady clock unless a test installed another.
IClock& Clock();

// Installs a clock (not owned); null restores the system clock. Returns the previous one.
IClock* SetClock(IClock* clock);

}  // namespace kestrone
