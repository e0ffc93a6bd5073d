// Line speeds, also those termios has no constant for (14400 bit/s).
#pragma once

#include <cstdint>

namespace ports {

// Sets both speeds of the terminal to `baud` through the kernel's arbitrary-rate
// interface, keeping every other setting. False with errno.
bool SetArbitrarySpeed(int fd, uint32_t baud);

// The terminal's output and input speeds in bit/s, whichever way they were set.
// False with errno.
bool ReadLineSpeeds(int fd, uint32_t* output, uint32_t* input);

}  // namespace ports
