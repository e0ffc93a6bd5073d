#include "SerialPortFixture.h"

#include <sys/stat.h>
#include <sys/sysmacros.h>

#include "ports/PortRoots.h"

namespace testsupport {
namespace {

// Always there, a character device, and never opened by the presence test.
constexpr char kStandInNode[] = "/dev/null";

std::string DeviceNumber(const char* node)
{
    struct stat info {};
    stat(node, &info);
    return std::to_string(major(info.st_rdev)) + ":" + std::to_string(minor(info.st_rdev));
}

}  // namespace

SerialPortFixture::SerialPortFixture()
{
    ports::SetDosDeviceFolder(m_tree.Folder("config/dosdevices"));
    ports::SetDeviceRoot(m_tree.Folder("dev"));  // empty: the default mapping leads nowhere
    ports::SetSysfsRoot(m_tree.Folder("sys"));
    const std::string device = "sys/dev/char/" + DeviceNumber(kStandInNode);
    m_tree.Link(device + "/subsystem", "../../../class/tty");
    m_tree.WriteFile(device + "/type", "4\n");  // a 16550A uart
}

SerialPortFixture::~SerialPortFixture()
{
    ports::SetDosDeviceFolder("");
    ports::SetDeviceRoot("");
    ports::SetSysfsRoot("");
}

void SerialPortFixture::AddPort(int n) const { AddPortAt(n, kStandInNode); }

void SerialPortFixture::AddPortAt(int n, const std::string& node) const
{
    m_tree.Link("config/dosdevices/com" + std::to_string(n), node);
}

}  // namespace testsupport
