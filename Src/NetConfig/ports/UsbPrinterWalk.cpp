#include "ports/UsbPrinterWalk.h"

#include <dirent.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include "ports/PortRoots.h"

namespace ports {
namespace {

constexpr long kPrinterClass = 0x07;

// A small sysfs attribute without its line end.
std::string ReadAttribute(const std::string& path)
{
    std::ifstream file(path);
    std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' '))
        text.pop_back();
    return text;
}

// Directory entries (without "." and ".."); false when reading stopped on an error.
bool ListDirectory(const std::string& path, std::vector<std::string>& names, bool* missing = nullptr)
{
    DIR* dir = opendir(path.c_str());
    if (!dir) {
        if (missing)
            *missing = true;
        // A folder that cannot be opened adds no names and still counts as success: an interface
        // with no printer driver bound has no usbmisc folder.
        return true;
    }
    for (;;) {
        // readdir returns null both at the end and on an error; only errno tells them apart, so it
        // must be zero before each call.
        errno = 0;
        const dirent* entry = readdir(dir);
        if (!entry)
            break;
        const std::string name = entry->d_name;
        if (name != "." && name != "..")
            names.push_back(name);
    }
    // Taken before closedir, which may change errno.
    const bool complete = errno == 0;
    closedir(dir);
    return complete;
}

// "1-10:1.0" after "1-2:1.0": runs of digits compare as numbers.
bool NaturalLess(const std::string& a, const std::string& b)
{
    size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        if (isdigit(uint8_t(a[i])) && isdigit(uint8_t(b[j]))) {
            size_t ei = i, ej = j;
            while (ei < a.size() && isdigit(uint8_t(a[ei])))
                ++ei;
            while (ej < b.size() && isdigit(uint8_t(b[ej])))
                ++ej;
            const std::string na = a.substr(i, ei - i), nb = b.substr(j, ej - j);
            // Leading zeros are dropped so that the longer run is the larger number, and no run
            // can overflow an integer. In the example above, "10" has two digits and "2" has one,
            // so "1-2:1.0" sorts first.
            const size_t za = na.find_first_not_of('0'), zb = nb.find_first_not_of('0');
            const std::string va = za == std::string::npos ? "" : na.substr(za);
            const std::string vb = zb == std::string::npos ? "" : nb.substr(zb);
            if (va.size() != vb.size())
                return va.size() < vb.size();
            if (va != vb)
                return va < vb;
            i = ei;
            j = ej;
        } else {
            if (a[i] != b[j])
                return a[i] < b[j];
            ++i;
            ++j;
        }
    }
    // One text has ended without a difference, so the one with less left sorts first: "1-1" (0
    // left) before "1-1.2" (2 left). Equal texts give false, as std::sort requires.
    return a.size() - i < b.size() - j;
}

// The printer node bound to an interface: its usbmisc "lp" entry, named by the entry's
// DEVNAME (as udev names it) or else usb/<entry>.
std::string PrinterNode(const std::string& interfaceDir)
{
    std::vector<std::string> entries;
    ListDirectory(interfaceDir + "/usbmisc", entries);
    std::sort(entries.begin(), entries.end(), NaturalLess);
    for (const std::string& entry : entries) {
        if (entry.compare(0, 2, "lp") != 0)
            continue;
        std::ifstream uevent(interfaceDir + "/usbmisc/" + entry + "/uevent");
        std::string devName = "usb/" + entry;
        for (std::string line; std::getline(uevent, line);)
            if (line.compare(0, 8, "DEVNAME=") == 0 && line.size() > 8)
                devName = line.substr(8);
        // The first lp entry in natural order wins. DEVNAME is relative to the device root:
        // "usb/lp0" becomes "/dev/usb/lp0" with the default root.
        return DeviceRoot() + "/" + devName;
    }
    return {};
}

}  // namespace

WalkResult WalkUsbPrinterInterfaces(std::vector<UsbPrinterInterface>& interfaces)
{
    interfaces.clear();
    const std::string devices = SysfsRoot() + "/bus/usb/devices";
    std::vector<std::string> names;
    if (!ListDirectory(devices, names))
        return WalkResult::Failed;
    std::sort(names.begin(), names.end(), NaturalLess);
    for (const std::string& name : names) {
        const size_t colon = name.find(':');
        if (colon == std::string::npos)
            continue;  // a device, not one of its interfaces
        const std::string dir = devices + "/" + name;
        const std::string interfaceClass = ReadAttribute(dir + "/bInterfaceClass");
        // The attribute is hexadecimal text without a prefix, so "07" is read in base 16.
        if (interfaceClass.empty() || strtol(interfaceClass.c_str(), nullptr, 16) != kPrinterClass)
            continue;
        UsbPrinterInterface found;
        found.sysfsName = name;
        // The product text belongs to the device, whose folder is the name up to the colon:
        // "1-1.2:1.0" reads it from "1-1.2".
        found.product = ReadAttribute(devices + "/" + name.substr(0, colon) + "/product");
        found.node = PrinterNode(dir);
        interfaces.push_back(std::move(found));
    }
    return WalkResult::Done;
}

bool IsUsableInterface(const UsbPrinterInterface& interface)
{
    return !interface.node.empty() && interface.product.find(kUsableProduct) != std::string::npos;
}

}  // namespace ports
