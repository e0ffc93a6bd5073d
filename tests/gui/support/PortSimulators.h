// Simulated devices behind the ports of a window test: the ports layer is pointed at a fixture
// tree of the test's own (sysfs root, device root, COM links), a USB printer interface
// "QL-V58" leads to a simulator on a pseudo-terminal through its node usb/lp0, and COM links
// lead to others. Nothing of this machine's ports is looked at or opened.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "DeviceSim/SimDevice.h"
#include "DeviceSim/SimPtyServer.h"
#include "FixtureTree.h"

namespace kestrone::testing {

// A port-mode device with a made-up model, its settings address `address` and a MAC ending
// in `lastMacByte`.
sim::DeviceConfig PortDeviceConfig(const char* address, uint8_t lastMacByte);

class PortSimulators {
public:
    PortSimulators();   // points the ports layer at the tree
    ~PortSimulators();  // stops the simulators and puts the ports layer's roots back

    // The USB port USB0 and its simulator; false (with a test failure) when it cannot start.
    bool ServeUsb(std::unique_ptr<sim::SimDevice> device);
    // COM `port` and its simulator.
    bool ServeSerial(int port, std::unique_ptr<sim::SimDevice> device);
    sim::SimPtyServer& Server(size_t i) { return *m_servers.at(i); }
    const testsupport::FixtureTree& Tree() const { return m_tree; }

private:
    bool Serve(std::unique_ptr<sim::SimDevice> device, const std::string& link);

    testsupport::FixtureTree m_tree;
    std::vector<std::unique_ptr<sim::SimPtyServer>> m_servers;
};

}  // namespace kestrone::testing
