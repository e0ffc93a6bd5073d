/*
 * Gives each test its own simulated devices and puts things back afterwards. The constructor
 * enters the network namespace before anything opens a socket, a test then calls StartDevices with
 * configs built by Device, and TearDown stops the server. Requests reads back what a device
 * received, so it needs a started server.
 */
#include "SimFixture.h"

#include <arpa/inet.h>

#include <functional>

#include "EmptyNetworkNamespace.h"
#include "protocol/NCFLib.h"

namespace testsupport {

std::string TestAddress(int index)
{
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = info ? std::string(info->test_suite_name()) + "." + info->name() : "none";
    const uint32_t h = uint32_t(std::hash<std::string>{}(name + "#" + std::to_string(index)));
    // 127.1-254.x.1-254: never 127.0.0.x, never a .0 or .255 host.
    return "127." + std::to_string(1 + (h >> 16) % 254) + "." + std::to_string((h >> 8) & 0xFF) + "." +
           std::to_string(1 + (h & 0xFF) % 254);
}

uint32_t ToNetwork(const std::string& dotted)
{
    in_addr a{};
    inet_pton(AF_INET, dotted.c_str(), &a);
    // Network byte order: a caller comparing with a host-order address goes through ntohl.
    return a.s_addr;
}

sim::DeviceConfig Device(int index)
{
    sim::DeviceConfig d;
    d.name = "dev" + std::to_string(index);
    d.address = TestAddress(index);
    const uint8_t mac[6] = {0x00, 0x80, 0x92, 0x10, 0x20, uint8_t(0x30 + index)};
    std::copy(mac, mac + 6, d.mac);
    return d;
}

SimFixture::SimFixture()
{
    // Without root or user namespaces the test runs on the host's loopback, on its own addresses.
    kestrone::testing::EnterEmptyNetworkNamespace();
}

void SimFixture::StartDevices(std::vector<sim::DeviceConfig> devices)
{
    m_server = std::make_unique<sim::SimServer>(devices);
    std::string error;
    ASSERT_TRUE(m_server->Start(error)) << error;
}

void SimFixture::StartDevices(std::vector<std::unique_ptr<sim::SimDevice>> devices)
{
    m_server = std::make_unique<sim::SimServer>(std::move(devices));
    std::string error;
    ASSERT_TRUE(m_server->Start(error)) << error;
}

void SimFixture::TearDown()
{
    // A test that never started devices has no server to stop.
    if (m_server)
        m_server->Stop();
    NCFSetMaxTimeout(0);
    NCFSetMaxRetry(0);
}

// Each call replaces the copied log, so don't read requests kept from an earlier call after a
// later one.
std::vector<sim::Request> SimFixture::Requests(const std::string& name) const
{
    // Requests point into the copied log, which lives as long as the fixture.
    m_logCopy = m_server->Log();
    std::vector<sim::Request> out;
    for (const auto& e : m_logCopy)
        if (e.device == name)
            out.push_back(sim::ParseRequest(e.datagram.data(), e.datagram.size()));
    return out;
}

}  // namespace testsupport
