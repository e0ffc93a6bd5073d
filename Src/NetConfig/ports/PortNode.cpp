#include "ports/PortNode.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>

namespace ports {

int OpenNodeExclusive(const char* path)
{
    if (!path || !*path) {
        errno = ENOENT;
        return -1;
    }
    const int fd = open(path, O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return -1;
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        close(fd);
        errno = error;
        return -1;
    }
    if (isatty(fd))
        (void)ioctl(fd, TIOCEXCL);  // keeps out openers that ignore the advisory lock
    return fd;
}

void CloseNode(int fd, const termios* foundLine)
{
    if (fd < 0)
        return;
    if (foundLine)
        (void)tcsetattr(fd, TCSANOW, foundLine);
    if (isatty(fd))
        (void)ioctl(fd, TIOCNXCL);  // the exclusive mode would outlive us on a pseudo-terminal
    close(fd);
}

}  // namespace ports
