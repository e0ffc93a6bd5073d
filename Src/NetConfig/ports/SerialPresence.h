// Whether a serial port is there, decided from the node and sysfs without opening it:
// opening a terminal raises DTR and RTS on the line, and a port that another program
// holds would read as absent. The COM listing and the presence test share this rule.
#pragma once

#include <string>
#include <string_view>

namespace ports {

// True when `path` (links followed) is a character device that is a serial line:
// - a pseudo-terminal (the Unix98 slave majors 136-143) is one;
// - any other device must be a tty in sysfs: SysfsRoot()/dev/char/MAJOR:MINOR with the
//   subsystem "tty". When that tty has a uart type (`type`), 0 or "unknown" means an empty
//   slot, as the kernel keeps for every legacy 8250 port it reserved, and no port.
bool IsSerialNode(const std::string& path);

// The one rule for a COM name: its first target that is not a spooler pipe is a serial node.
bool IsSerialPortName(std::string_view name);

}  // namespace ports
