#include "Cli/CliFleetWorkers.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace cli {

// What this thread and the devices' threads share, under `mutex`.
class FleetSlots {
public:
    std::mutex mutex;
    std::condition_variable changed;
    int free = 0;
    int reclaiming = 0;         // devices waiting to take a slot back: they come first
    std::vector<size_t> ended;  // devices whose thread is done, not yet joined

    bool CanBegin() const { return free > 0 && reclaiming == 0; }
};

void FleetSlot::Lend()
{
    std::lock_guard<std::mutex> lock(m_pool.mutex);
    if (!m_held)
        return;
    m_held = false;
    ++m_pool.free;
    m_pool.changed.notify_all();
}

void FleetSlot::Reclaim()
{
    std::unique_lock<std::mutex> lock(m_pool.mutex);
    if (m_held || m_freed)
        return;
    ++m_pool.reclaiming;
    m_pool.changed.wait(lock, [&] { return m_pool.free > 0; });
    --m_pool.reclaiming;
    --m_pool.free;
    m_held = true;
    m_pool.changed.notify_all();
}

void FleetSlot::Free()
{
    Lend();
    std::lock_guard<std::mutex> lock(m_pool.mutex);
    m_freed = true;
}

namespace {

constexpr auto kStopPoll = std::chrono::milliseconds(100);

// Device i's thread: its body, then its slot freed and its end told.
void RunDevice(size_t i, const FleetDeviceBody& body, FleetSlots& pool)
{
    FleetSlot slot(pool);
    body(i, slot);
    slot.Free();
    std::lock_guard<std::mutex> lock(pool.mutex);
    pool.ended.push_back(i);
    pool.changed.notify_all();
}

}  // namespace

void RunFleetDevices(size_t count, int jobs, const FleetDeviceBody& body, const std::function<void(size_t)>& ended,
                     const std::function<void(size_t, const std::string& why)>& notBegun,
                     const std::function<int()>& stopSignal)
{
    FleetSlots pool;
    pool.free = std::max(jobs, 1);
    std::vector<std::thread> threads(count);
    size_t next = 0, running = 0;
    bool stopped = false;
    while (next < count || running > 0) {
        std::vector<size_t> done;
        size_t begin = next;
        {
            std::unique_lock<std::mutex> lock(pool.mutex);
            pool.changed.wait_for(lock, kStopPoll, [&] {
                return !pool.ended.empty() || (!stopped && next < count && pool.CanBegin());
            });
            done.swap(pool.ended);
            stopped = stopped || (stopSignal && stopSignal() != 0);
            begin = next;
            for (; !stopped && next < count && pool.CanBegin(); ++next)
                --pool.free;
        }
        for (size_t i = begin; i < next; ++i) {
            try {
                threads[i] = std::thread(RunDevice, i, std::cref(body), std::ref(pool));
                ++running;
            } catch (const std::system_error& e) {
                {
                    std::lock_guard<std::mutex> lock(pool.mutex);
                    ++pool.free;
                    pool.changed.notify_all();
                }
                notBegun(i, std::string("not started: no thread for its run (") + e.what() + ")");
            }
        }
        for (size_t i : done) {
            threads[i].join();
            --running;
            ended(i);
        }
        if (stopped)
            for (; next < count; ++next)
                notBegun(next, "not started: the run was stopped");
    }
}

}  // namespace cli
