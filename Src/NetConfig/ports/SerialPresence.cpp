#include "ports/SerialPresence.h"

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <fstream>

#include "ports/DosDevices.h"
#include "ports/PortRoots.h"

namespace ports {
namespace {

constexpr unsigned kFirstPtySlaveMajor = 136;
constexpr unsigned kLastPtySlaveMajor = 143;

std::string LastComponent(const std::string& path)
{
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string LinkText(const std::string& path)
{
    char target[4096];
    const ssize_t n = readlink(path.c_str(), target, sizeof target);
    // readlink cuts silently, so a result that fills the buffer may be incomplete and counts as no
    // link.
    return n > 0 && size_t(n) < sizeof target ? std::string(target, size_t(n)) : std::string();
}

// The uart type of a serial-core port is 0 (PORT_UNKNOWN) in a slot without a uart.
bool IsEmptyUartSlot(const std::string& device)
{
    std::ifstream file(device + "/type");
    std::string type;
    if (!(file >> type))
        return false;  // no uart type: a USB adapter, a modem, ...
    return type == "0" || type == "unknown";
}

bool IsTtyInSysfs(dev_t number)
{
    const std::string device =
        SysfsRoot() + "/dev/char/" + std::to_string(major(number)) + ":" + std::to_string(minor(number));
    return LastComponent(LinkText(device + "/subsystem")) == "tty" && !IsEmptyUartSlot(device);
}

}  // namespace

bool IsSerialNode(const std::string& path)
{
    struct stat info {};
    if (path.empty() || stat(path.c_str(), &info) != 0 || !S_ISCHR(info.st_mode))
        return false;
    const unsigned number = major(info.st_rdev);
    // Pseudo-terminal slaves have no sysfs device entry, so the lookup below would turn them away.
    if (number >= kFirstPtySlaveMajor && number <= kLastPtySlaveMajor)
        return true;
    return IsTtyInSysfs(info.st_rdev);
}

bool IsSerialPortName(std::string_view name) { return IsSerialNode(UsableDosDeviceTarget(name)); }

}  // namespace ports
