#include "PortSimulators.h"

#include <gtest/gtest.h>

#include <cstring>

#include "ports/PortRoots.h"

namespace kestrone::testing {

sim::DeviceConfig PortDeviceConfig(const char* address, uint8_t lastMacByte)
{
    sim::DeviceConfig c;
    c.name = "port";
    c.address = address;
    c.model = "QL-V58";
    const uint8_t mac[6] = {0x00, 0x80, 0x92, 0x5A, 0x5B, lastMacByte};
    std::memcpy(c.mac, mac, 6);
    return c;
}

PortSimulators::PortSimulators()
{
    ports::SetSysfsRoot(m_tree.path() + "/sys");
    ports::SetDeviceRoot(m_tree.path() + "/dev");
    ports::SetDosDeviceFolder(m_tree.Folder("dosdevices"));
}

PortSimulators::~PortSimulators()
{
    for (auto& server : m_servers)
        server->Stop();
    ports::SetSysfsRoot("");
    ports::SetDeviceRoot("");
    ports::SetDosDeviceFolder("");
}

bool PortSimulators::ServeUsb(std::unique_ptr<sim::SimDevice> device)
{
    m_tree.WriteFile("sys/bus/usb/devices/1-1/product", "NORVA QL-V58\n");
    m_tree.WriteFile("sys/bus/usb/devices/1-1:1.0/bInterfaceClass", "07\n");
    // DEVNAME has to agree with the link made below: usb/lp0 under the device root is the path the
    // simulator serves. Interface class 07 is the USB printer class.
    m_tree.WriteFile("sys/bus/usb/devices/1-1:1.0/usbmisc/lp0/uevent", "MAJOR=180\nMINOR=0\nDEVNAME=usb/lp0\n");
    m_tree.Folder("dev/usb");
    return Serve(std::move(device), m_tree.path() + "/dev/usb/lp0");
}

bool PortSimulators::ServeSerial(int port, std::unique_ptr<sim::SimDevice> device)
{
    // Port 3 becomes the link dosdevices/com3.
    return Serve(std::move(device), m_tree.Folder("dosdevices") + "/com" + std::to_string(port));
}

bool PortSimulators::Serve(std::unique_ptr<sim::SimDevice> device, const std::string& link)
{
    // Stored before it starts, so a server that fails to start still takes an index in Server()
    // and is stopped by the destructor.
    m_servers.push_back(std::make_unique<sim::SimPtyServer>(std::move(device), link));
    std::string error;
    const bool started = m_servers.back()->Start(error);
    EXPECT_TRUE(started) << error;
    return started;
}

}  // namespace kestrone::testing
