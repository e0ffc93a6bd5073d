// The USB interfaces that may lead to a device, from a walk of sysfs (PortRoots.h):
// every interface of the printer class (07) under bus/usb/devices, in a stable order
// (interface names compared with their numbers as numbers).
#pragma once

#include <string>
#include <vector>

namespace ports {

struct UsbPrinterInterface {
    std::string sysfsName;  // as "1-1.2:1.0"
    std::string product;    // the device's product string, as the kernel read it
    std::string node;       // its printer node (DeviceRoot()/usb/lpN), or "" when none is bound
};

// The product text that marks a usable device, anywhere in the product string.
constexpr const char* kUsableProduct = "QL-V58";

enum class WalkResult { Done, Failed };

// Fills `interfaces`. A computer without a USB tree in sysfs has none (Done); a
// directory that cannot be read to its end gives Failed.
WalkResult WalkUsbPrinterInterfaces(std::vector<UsbPrinterInterface>& interfaces);

// True when the interface is listed: its product carries the mark and it has a node.
bool IsUsableInterface(const UsbPrinterInterface& interface);

}  // namespace ports
