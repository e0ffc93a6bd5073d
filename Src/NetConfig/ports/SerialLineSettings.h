// The serial line settings that COM_SETTINGS selects, as termios flags.
#pragma once

#include <termios.h>

#include <cstdint>

#include "ports/PortTypes.h"

namespace ports {

// The baud rates of nBaudIndex 0-5.
constexpr uint32_t kBaudRates[] = {9600, 14400, 19200, 38400, 57600, 115200};
constexpr int kFlowDsr = 2;

// Turns `line` (as read from the port) into the settings of `settings`: raw bytes both
// ways, 8 data bits, one stop bit, the parity, parity checking, the flow control, XON
// 0x11 and XOFF 0x13. A speed without a termios constant is left to `arbitraryBaud`
// (0 when the constant was set). False when an index is outside its table.
bool ComposeLineSettings(const COM_SETTINGS& settings, termios& line, uint32_t* arbitraryBaud);

}  // namespace ports
