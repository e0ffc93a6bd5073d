// DOS device names ("COM3") on Linux: a folder of links named after them in lower case
// (PortRoots.h, DosDeviceFolder), and beneath that a default mapping of COM names:
//   COM1-COM32 -> ttyS0-ttyS31, COM33-COM64 -> ttyUSB0-ttyUSB31, COM65-COM96 -> ttyACM0-ttyACM31
// (nodes in DeviceRoot()). A link in the folder defines the name; it hides the default.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace ports {

// A name that can be a link in the folder: one path component, not "." or "..".
bool IsDosDeviceName(std::string_view name);

// Names are compared letter case blind, as their links are lower case.
bool SameDosDeviceName(std::string_view a, std::string_view b);

// The device node that the default mapping gives a COM name, or "".
std::string DefaultComNode(std::string_view name);

// Every target of the name, the current one first: the folder link's target (resolved
// against the folder), then the default node. Empty when the name has none.
std::vector<std::string> QueryDosDeviceTargets(std::string_view name);

// The path that opens the name: its link in the folder when there is one, else its
// default node, else the link path (which then does not open).
std::string DosDevicePath(std::string_view name);

// A target that is a pipe or a socket: what a print spooler puts in front of a port.
bool IsSpoolerPipe(const std::string& target);

// The target a name is opened through: its first target that is not a spooler pipe, or ""
// when there is none.
std::string UsableDosDeviceTarget(std::string_view name);

// Removes the folder link of `name`, if any.
void RemoveDosDevice(std::string_view name);
// Makes the folder link of `name` point at `target`; false when that cannot be done.
bool DefineDosDevice(std::string_view name, const std::string& target);

}  // namespace ports
