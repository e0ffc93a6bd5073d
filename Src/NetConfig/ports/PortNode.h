// Opening and closing the device node behind a port.
#pragma once

#include <termios.h>

namespace ports {

// Opens an existing device node for reading and writing, not shared with anyone:
// non-blocking (every wait is a poll with a deadline), never as a controlling terminal,
// with an exclusive advisory lock that a second opener is refused (EWOULDBLOCK, also
// for root), and on a terminal in exclusive mode as well. -1 with errno on failure.
int OpenNodeExclusive(const char* path);

// Closes a node opened above, putting back the terminal settings it was found with
// (when given) and handing a terminal's exclusive mode back first.
void CloseNode(int fd, const termios* foundLine = nullptr);

}  // namespace ports
