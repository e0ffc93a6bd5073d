// The devices of a kestrone set run over many, all in this process: each runs on a thread
// of its own with a library session of its own (the body installs it), so no device sees
// another's limits, last result or trace, and no secret leaves the process.
//
// At most `jobs` devices are in active exchange at once: a device holds a job slot from its
// begin until its writes are over or it ends. While it waits for its restart it lends the
// slot (the next device begins meanwhile) and takes one back, before any device not yet
// begun, when the wait is over. After its writes its restart wait and the search for it
// hold none.
#pragma once

#include <cstddef>
#include <functional>
#include <string>

namespace cli {

class FleetSlots;

// A device's hold of its job slot. Its calls come from the device's own thread.
class FleetSlot {
public:
    explicit FleetSlot(FleetSlots& pool) : m_pool(pool) {}
    // Gives the slot up while the device waits; Reclaim takes one again (it waits for one).
    void Lend();
    void Reclaim();
    // Gives the slot up for good: the device's writes are over.
    void Free();
    bool Held() const { return m_held; }

private:
    FleetSlots& m_pool;
    bool m_held = true;  // both under the pool's mutex
    bool m_freed = false;
};

// Device `i`'s run, holding `slot`.
using FleetDeviceBody = std::function<void(size_t i, FleetSlot& slot)>;

// Runs devices 0 to count-1 in their order, at most `jobs` in active exchange; `ended(i)` is
// called on this thread as device i ends, `notBegun(i, why)` for a device that was not begun.
// Returns when all have ended. `stopSignal` is asked at least every 100 ms: once it gives a
// signal, no further device is begun (the running ones see the signal themselves).
void RunFleetDevices(size_t count, int jobs, const FleetDeviceBody& body, const std::function<void(size_t)>& ended,
                     const std::function<void(size_t, const std::string& why)>& notBegun,
                     const std::function<int()>& stopSignal);

}  // namespace cli
