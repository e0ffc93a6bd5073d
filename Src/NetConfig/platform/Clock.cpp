/*
 * Supplies the steady clock that waits use by default, and the switch that puts another in its
 * place. The clock in force is one atomic pointer that is never null: it starts at the built-in
 * clock, and installing null puts that one back.
 */
#include "platform/Clock.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>

namespace kestrone {
namespace {

class SystemClock final : public IClock {
public:
    uint64_t NowMs() override
    {
        using namespace std::chrono;
        return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
    }
    void SleepMs(uint32_t ms) override { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }
    bool SleepUnlessMs(uint32_t ms, const std::function<bool()>& stop) override
    {
        constexpr uint32_t kSliceMs = 100;
        for (uint32_t left = ms; left > 0;) {
            if (stop())
                return false;
            // A wait of 250 ms sleeps 100, 100 and 50, asking `stop` before each slice and once
            // more at the end.
            const uint32_t slice = std::min(left, kSliceMs);
            SleepMs(slice);
            left -= slice;
        }
        return !stop();
    }
};

SystemClock g_systemClock;
std::atomic<IClock*> g_clock{&g_systemClock};

}  // namespace

bool IClock::SleepUnlessMs(uint32_t ms, const std::function<bool()>& stop)
{
    if (stop())
        return false;
    SleepMs(ms);
    return !stop();
}

IClock& Clock() { return *g_clock.load(); }

IClock* SetClock(IClock* clock)
{
    IClock* previous = g_clock.exchange(clock ? clock : &g_systemClock);
    // The built-in clock is reported as null, so the result can be handed to SetClock again to
    // restore it.
    return previous == &g_systemClock ? nullptr : previous;
}

}  // namespace kestrone
