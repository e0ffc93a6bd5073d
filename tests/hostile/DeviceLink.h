// Simulated devices answering the library in process, without sockets: a request reaches
// every device that runs at its address (all of them for 255.255.255.255), their replies
// arrive at once, and time passes only in waits with nothing left to read, on a fake
// clock that the devices' restarts run on too. So a sweep over hundreds of malformed
// replies, each costing the library its full waits, takes no real time.
//
// Installs itself as the library's datagram link for its lifetime.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "DeviceSim/SimDevice.h"
#include "ScriptedLink.h"

namespace hostile {

using testsupport::Datagram;

class DeviceLink {
public:
    explicit DeviceLink(const std::vector<sim::DeviceConfig>& devices);

    sim::SimDevice& device(size_t i) { return *m_devices.at(i); }
    // Milliseconds the library has waited so far.
    int64_t elapsedMs() const { return m_link.elapsedMs(); }
    // Every request the library sent, in order.
    const std::vector<Datagram>& requests() const { return m_link.requests(); }

    // Applied to each reply before it arrives: a test's own change to what devices send.
    std::function<void(Datagram&)> shape;

private:
    std::vector<Datagram> Answer(const Datagram& request, uint32_t address);

    std::vector<std::unique_ptr<sim::SimDevice>> m_devices;
    testsupport::ScriptedLink m_link;
};

// Function code (bytes 6-9) and letter of a datagram.
uint32_t FunctionOf(const Datagram& d);
char LetterOf(const Datagram& d);

}  // namespace hostile
