// The port object of a device on a local port, as the transmit sequence and the settings
// reads open it: a USB interface (through the program's port-handler loader when its node
// is held elsewhere) or a serial port with the user's line settings.
#pragma once

#include <memory>

#include <QString>

#include "ports/CPortSupport.h"
#include "ports/ComPortNaming.h"
#include "ports/PortTypes.h"

// Creates and opens the port of path type 2 (USB) or 3 (serial); null when the path is
// not a port path or the port does not open.
//
// `portName` is what the device record holds. For USB: a listed interface name (as
// `kestrone ports usb` shows it) or the device path itself. For serial: a COM name, which
// is resolved to its device path through `comNames` (the string table's) when the port is
// opened (so a link changed since the search is followed), or a device path.
// `com` carries the line settings; a serial port without them does not open.
std::unique_ptr<CPortSupport> OpenDevicePort(int pathType, const QString& portName, const COM_SETTINGS* com,
                                             const ports::ComPortNames& comNames);
