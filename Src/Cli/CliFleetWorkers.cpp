#include "Cli/CliFleetWorkers.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <limits>
#include <mutex>
#include <queue>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "platform/Clock.h"

namespace cli {
namespace {

constexpr auto kStopPoll = std::chrono::milliseconds(100);

// A waiting device. Equal times go on in the order they began to wait.
struct Timer {
    uint64_t resumeAtMs;
    uint64_t order;
    size_t device;
    bool endsOnStop;
    bool operator>(const Timer& other) const
    {
        return resumeAtMs != other.resumeAtMs ? resumeAtMs > other.resumeAtMs : order > other.order;
    }
};

// What the workers and the calling thread share, under `mutex`.
class FleetQueue {
public:
    FleetQueue(size_t count, const FleetDeviceStep& step, const std::function<int()>& stopSignal)
        : m_count(count), m_step(step), m_stopSignal(stopSignal)
    {}

    // A worker: the next device with something to do, its stretch, until the run closes.
    void Work();
    // The calling thread: the devices not begun once a stop came (none are begun after it).
    std::vector<size_t> StopLocked();
    // Devices whose time has come go to the workers; true when one did.
    bool MoveDueLocked();
    // The clock time the first waiting device goes on at, if one waits.
    std::optional<uint64_t> NextResumeLocked() const;
    std::vector<size_t> TakeEndedLocked() { return std::exchange(m_ended, {}); }
    void CloseLocked();

    std::mutex mutex;
    std::condition_variable changed;  // for the calling thread: a device ended or began to wait
    std::atomic<bool> woken{false};   // the same, for its sleeps on the clock

private:
    // A device whose wait is over, or one to begin unless a stop came (this thread's look at
    // the signal, before the calling thread's next one).
    bool HasWorkLocked() const
    {
        return !m_due.empty() || (!m_stopped && m_next < m_count && !(m_stopSignal && m_stopSignal() != 0));
    }
    void WaitLocked(size_t device, const FleetWait& wait);

    const size_t m_count;
    const FleetDeviceStep& m_step;
    const std::function<int()>& m_stopSignal;
    std::condition_variable m_work;  // for the workers: a device has something to do, or the run closes
    std::priority_queue<Timer, std::vector<Timer>, std::greater<>> m_timers;
    std::deque<size_t> m_due;  // devices whose wait is over: they go before those not yet begun
    std::vector<size_t> m_ended;
    size_t m_next = 0;  // the first device not yet begun
    uint64_t m_order = 0;
    bool m_stopped = false;
    bool m_closing = false;
};

void FleetQueue::Work()
{
    std::unique_lock<std::mutex> lock(mutex);
    for (;;) {
        m_work.wait(lock, [&] {
            MoveDueLocked();
            return m_closing || HasWorkLocked();
        });
        if (!HasWorkLocked()) {
            if (m_closing)
                return;
            continue;  // a stop came meanwhile: a waiting device may still go on
        }
        size_t device = m_next;
        if (!m_due.empty()) {
            device = m_due.front();
            m_due.pop_front();
        } else {
            ++m_next;
        }
        lock.unlock();
        const std::optional<FleetWait> wait = m_step(device);
        lock.lock();
        if (wait)
            WaitLocked(device, *wait);
        else
            m_ended.push_back(device);
        woken = true;
        changed.notify_all();
    }
}

void FleetQueue::WaitLocked(size_t device, const FleetWait& wait)
{
    if (m_stopped && wait.endsOnStop)
        m_due.push_back(device);
    else
        m_timers.push({wait.resumeAtMs, m_order++, device, wait.endsOnStop});
}

std::vector<size_t> FleetQueue::StopLocked()
{
    m_stopped = true;
    std::vector<size_t> notBegun;
    for (; m_next < m_count; ++m_next)
        notBegun.push_back(m_next);
    // The waits a stop ends are over; the others keep their time.
    std::vector<Timer> kept;
    for (; !m_timers.empty(); m_timers.pop())
        if (m_timers.top().endsOnStop)
            m_due.push_back(m_timers.top().device);
        else
            kept.push_back(m_timers.top());
    for (const Timer& timer : kept)
        m_timers.push(timer);
    m_work.notify_all();
    return notBegun;
}

bool FleetQueue::MoveDueLocked()
{
    if (m_timers.empty())
        return false;
    const uint64_t now = kestrone::Clock().NowMs();
    bool moved = false;
    for (; !m_timers.empty() && m_timers.top().resumeAtMs <= now; m_timers.pop()) {
        m_due.push_back(m_timers.top().device);
        moved = true;
    }
    if (moved)
        m_work.notify_all();
    return moved;
}

std::optional<uint64_t> FleetQueue::NextResumeLocked() const
{
    if (m_timers.empty())
        return std::nullopt;
    return m_timers.top().resumeAtMs;
}

void FleetQueue::CloseLocked()
{
    m_closing = true;
    m_work.notify_all();
}

// The calling thread's wait for the next change: a device that ends or begins to wait, the
// first waiting device's time, or the next look at the stop signal.
void AwaitChange(FleetQueue& queue, std::unique_lock<std::mutex>& lock, const std::function<int()>& stopSignal)
{
    const std::optional<uint64_t> resumeAt = queue.NextResumeLocked();
    if (!resumeAt) {
        queue.changed.wait_for(lock, kStopPoll, [&] { return queue.woken.load(); });
        return;
    }
    kestrone::IClock& clock = kestrone::Clock();
    const uint64_t now = clock.NowMs();
    if (*resumeAt <= now)
        return;
    const uint64_t ms = std::min<uint64_t>(*resumeAt - now, std::numeric_limits<uint32_t>::max());
    lock.unlock();
    clock.SleepUnlessMs(uint32_t(ms), [&] { return queue.woken.load() || (stopSignal && stopSignal() != 0); });
    lock.lock();
}

}  // namespace

void RunFleetDevices(size_t count, int jobs, const FleetDeviceStep& step, const std::function<void(size_t)>& ended,
                     const std::function<void(size_t, const std::string& why)>& notBegun,
                     const std::function<int()>& stopSignal)
{
    FleetQueue queue(count, step, stopSignal);
    std::vector<std::thread> workers;
    std::string noThread;
    const size_t workerCount = std::min(count, size_t(std::max(jobs, 1)));
    for (size_t k = 0; k < workerCount; ++k) {
        try {
            workers.emplace_back([&queue] { queue.Work(); });
        } catch (const std::system_error& e) {
            noThread = e.what();
            break;
        }
    }
    if (workers.empty()) {
        for (size_t i = 0; i < count; ++i)
            notBegun(i, "not started: no thread for its run (" + noThread + ")");
        return;
    }
    size_t finished = 0;
    bool stopped = false;
    std::unique_lock<std::mutex> lock(queue.mutex);
    while (finished < count) {
        queue.woken = false;
        std::vector<size_t> skipped;
        if (!stopped && stopSignal && stopSignal() != 0) {
            stopped = true;
            skipped = queue.StopLocked();
        }
        queue.MoveDueLocked();
        const std::vector<size_t> done = queue.TakeEndedLocked();
        if (done.empty() && skipped.empty()) {
            AwaitChange(queue, lock, stopSignal);
            continue;
        }
        lock.unlock();
        for (size_t i : done)
            ended(i);
        for (size_t i : skipped)
            notBegun(i, "not started: the run was stopped");
        lock.lock();
        finished += done.size() + skipped.size();
    }
    queue.CloseLocked();
    lock.unlock();
    for (std::thread& worker : workers)
        worker.join();
}

}  // namespace cli
