// Kept apart: the kernel's termios2 structure cannot share a file with <termios.h>.
#include "ports/SerialSpeed.h"

#include <asm/ioctls.h>
#include <asm/termbits.h>
#include <sys/ioctl.h>

namespace ports {

bool SetArbitrarySpeed(int fd, uint32_t baud)
{
    struct termios2 line {};
    if (ioctl(fd, TCGETS2, &line) != 0)
        return false;
    // The input rate has its own bits, CBAUD shifted by IBSHIFT. Both fields must hold BOTHER,
    // since only then does the kernel take c_ospeed and c_ispeed as plain numbers instead of using
    // a rate constant.
    line.c_cflag &= ~tcflag_t(CBAUD | (CBAUD << IBSHIFT));
    line.c_cflag |= BOTHER | (BOTHER << IBSHIFT);
    line.c_ospeed = baud;
    line.c_ispeed = baud;
    return ioctl(fd, TCSETS2, &line) == 0;
}

bool ReadLineSpeeds(int fd, uint32_t* output, uint32_t* input)
{
    struct termios2 line {};
    if (ioctl(fd, TCGETS2, &line) != 0)
        return false;
    *output = line.c_ospeed;
    *input = line.c_ispeed;
    return true;
}

}  // namespace ports
