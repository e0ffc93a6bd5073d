// Targets on local ports: "usb:NAME" (a name from `kestrone ports usb`) and "com:N" with
// the serial line options --baud, --parity and --flow.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "ports/CPortSupport.h"
#include "ports/PortTypes.h"

namespace cli {

struct PortTarget {
    enum class Kind { None, Usb, Com } kind = Kind::None;
    std::string usbName;  // e.g. USB0
    COM_SETTINGS com{1, 0, 0, 0};
};

// Recognises "usb:NAME" or "com:N" in `text` and takes the line options out of `args`.
// Returns false with a message in `error` for a bad port or option; kind None when
// `text` names no port.
bool ParsePortTarget(const std::string& text, std::vector<std::string>& args, PortTarget& target, std::string& error);

// Opens the port: a USB interface found by its listed name, or serial port N with its
// line settings. Null with a message in `error` when it cannot be opened.
std::unique_ptr<CPortSupport> OpenPortTarget(const PortTarget& target, std::string& error);

}  // namespace cli
