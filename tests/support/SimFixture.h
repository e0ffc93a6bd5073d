// Runs simulated devices in-process for one test, in a network namespace of the test's own
// and on loopback addresses derived from the test's name, so tests running in parallel never
// share an address or a port (where no namespace can be made, the addresses still differ).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "DeviceSim/SimConfig.h"
#include "DeviceSim/SimServer.h"

namespace testsupport {

// A loopback address 127.a.b.c unique to the running test (and `index`).
std::string TestAddress(int index = 0);
uint32_t ToNetwork(const std::string& dotted);

// A device config on TestAddress(index) with a distinct MAC.
sim::DeviceConfig Device(int index = 0);

class SimFixture : public ::testing::Test {
protected:
    // Before the test opens any socket: its own loopback.
    SimFixture();
    void TearDown() override;

    // Starts the simulator with these devices; fails the test if it cannot.
    void StartDevices(std::vector<sim::DeviceConfig> devices);
    void StartDevices(std::vector<std::unique_ptr<sim::SimDevice>> devices);
    sim::SimServer& server() { return *m_server; }

    // Datagrams received by the device named `name`, in order.
    std::vector<sim::Request> Requests(const std::string& name) const;

private:
    std::unique_ptr<sim::SimServer> m_server;
    mutable std::vector<sim::LogEntry> m_logCopy;
};

}  // namespace testsupport
