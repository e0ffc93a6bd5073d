// One simulated network interface: answers NVCP requests from its own state and applies
// its misbehaviour switches to the answers.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <vector>

#include "SimConfig.h"
#include "SimWire.h"

namespace sim {

// A datagram to send, delayMs after the previous one of the same answer.
struct Outgoing {
    Bytes datagram;
    int delayMs = 0;
};

// The device's answer before faults are applied.
struct Answer {
    uint32_t function = 0;
    uint16_t result = 0;
    Bytes data;
};

class SimDevice {
public:
    explicit SimDevice(DeviceConfig config);
    virtual ~SimDevice() = default;

    // The datagrams this device sends in answer to one received datagram (none for
    // requests it ignores).
    std::vector<Outgoing> Handle(const uint8_t* datagram, size_t length);

    const DeviceConfig& config() const { return m_config; }

    // The NIC information reply's data area (layout of the NIC information query).
    Bytes NicInfoData() const;

protected:
    using Handler = std::function<bool(const Request&, Answer&)>;
    // Registers the handler of one function code and request letter group ('Q' covers
    // "Q" and "P", 'S' covers "S" and "I").
    void On(char group, uint32_t function, Handler handler);

private:
    std::vector<Outgoing> ApplyFaults(char letter, const Answer& answer) const;

    DeviceConfig m_config;
    std::map<std::pair<char, uint32_t>, Handler> m_handlers;
};

}  // namespace sim
