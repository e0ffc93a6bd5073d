/*
 * Holds the replaceable clock behind an atomic pointer, so it can be exchanged while other threads
 * fetch it.
 */
#include "Clock.h"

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
};

SystemClock g_systemClock;
std::atomic<IClock*> g_clock{&g_systemClock};

}  // namespace

IClock& Clock() { return *g_clock.load(); }

IClock* SetClock(IClock* clock)
{
    IClock* previous = g_clock.exchange(clock ? clock : &g_systemClock);
    // The system clock is reported as null, so handing the result back to SetClock restores the
    // clock that was in force before.
    return previous == &g_systemClock ? nullptr : previous;
}

}  // namespace kestrone
