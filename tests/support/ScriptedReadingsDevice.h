// A simulated device whose TCP/IP readings a test scripts: reading n (counted from 1) gives
// the address `address(n)` (host order, as DeviceSettings keeps it), and `onReading(n)` runs
// first, on the simulator's thread (a test moves its clock there, or looks at what is in
// force while the device is asked). Every other request is answered as the device would.
#pragma once

#include <atomic>
#include <functional>
#include <utility>

#include "DeviceSim/SimDevice.h"

namespace testsupport {

class ScriptedReadingsDevice : public sim::SimDevice {
public:
    using AddressOf = std::function<uint32_t(int reading)>;
    using ReadingHook = std::function<void(int reading)>;

    ScriptedReadingsDevice(sim::DeviceConfig config, AddressOf address, ReadingHook onReading = {})
        : SimDevice(std::move(config)), m_address(std::move(address)), m_onReading(std::move(onReading))
    {
        On('Q', kTcpIpFunction, [this](const sim::Request&, sim::Answer& a) {
            const int reading = ++m_readings;
            if (m_onReading)
                m_onReading(reading);
            const sim::DeviceSettings& s = StateLocked().settings;
            // The TCP/IP record: a byte the clients skip, MAC, method, address, mask, gateway, caps.
            sim::Writer w(23);
            w.Put8(0, 0x01);
            w.PutBytes(1, this->config().mac, 6);
            w.Put16(7, s.ipMethod);
            w.Put32(9, m_address(reading));
            w.Put32(13, s.subnetMask);
            w.Put32(17, s.gateway);
            w.Put16(21, s.ipMethodCaps);
            a.data = w.bytes();
            return true;
        });
    }
    int Readings() const { return m_readings.load(); }

private:
    static constexpr uint32_t kTcpIpFunction = 0x10;
    AddressOf m_address;
    ReadingHook m_onReading;
    std::atomic<int> m_readings{0};
};

}  // namespace testsupport
