// Text from a device or from the file system, made safe to print on a terminal.
#pragma once

#include <string>
#include <string_view>

namespace platform {

// Printable ASCII passes unchanged; a backslash doubles; every other byte (control bytes,
// DEL and every byte at or above 0x80) becomes \xHH, so an escape sequence or a line feed
// from a device can neither drive the terminal nor break a table, and every byte stays
// visible.
std::string TerminalText(std::string_view bytes);

}  // namespace platform
