// kestrone ports [usb|com]: the USB interfaces and serial ports that may lead to a device.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

namespace cli {

int RunPorts(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace cli
