// The devices of a kestrone set run over many, all in this process: each runs with a library
// session of its own (the step installs it), so no device sees another's limits, last result
// or trace, and no secret leaves the process.
//
// A device runs in stretches of active exchange, each on one of `jobs` worker threads, so at
// most `jobs` devices are in active exchange at once. Between two stretches the device waits
// (for its restart, or between its looks for it afterwards) in one timer queue and holds no
// thread: the calling thread keeps the queue and hands a device whose time has come to the
// next free worker, before any device not yet begun. The threads are the workers and the
// calling thread, whatever the number of devices.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace cli {

// When a waiting device goes on: at the clock's (kestrone::Clock()) resumeAtMs, or at once
// after a stop where endsOnStop.
struct FleetWait {
    uint64_t resumeAtMs = 0;
    bool endsOnStop = true;
};

// Device i's next stretch: the first call begins it, each further call goes on after its
// wait. Returns the wait that follows, or none once the device has ended.
using FleetDeviceStep = std::function<std::optional<FleetWait>(size_t i)>;

// Runs devices 0 to count-1, begun in their order, at most `jobs` in active exchange;
// `ended(i)` is called on this thread as device i ends, `notBegun(i, why)` for a device that
// was not begun. Returns when all have ended. `stopSignal` is asked at least every 100 ms:
// once it gives a signal, no further device is begun and the waits that a stop ends are over
// (the running devices see the signal themselves).
void RunFleetDevices(size_t count, int jobs, const FleetDeviceStep& step, const std::function<void(size_t)>& ended,
                     const std::function<void(size_t, const std::string& why)>& notBegun,
                     const std::function<int()>& stopSignal);

}  // namespace cli
