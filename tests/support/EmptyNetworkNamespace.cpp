/*
 * Moves the process into a new network namespace, checks that it sees no interface but the
 * loopback, and then brings that up. Without the right to do so directly, it makes a user
 * namespace along with it and maps the current user to root there.
 */
#include "EmptyNetworkNamespace.h"

#include <net/if.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <string>

namespace kestrone::testing {

bool InEmptyNetworkNamespace()
{
    struct if_nameindex* interfaces = ::if_nameindex();
    if (!interfaces)
        return false;
    bool onlyLoopback = true;
    // The list ends at an entry with index 0. One other name makes the result false for good.
    for (struct if_nameindex* i = interfaces; i->if_index != 0; ++i)
        onlyLoopback = onlyLoopback && std::strcmp(i->if_name, "lo") == 0;
    ::if_freenameindex(interfaces);
    return onlyLoopback;
}

namespace {

// The new namespace's loopback starts down; simulated devices on 127.x.y.z need it up.
// Nothing sent over it leaves the namespace.
bool BringLoopbackUp()
{
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    ifreq request{};
    std::strncpy(request.ifr_name, "lo", IFNAMSIZ - 1);
    bool up = ::ioctl(fd, SIOCGIFFLAGS, &request) == 0;
    // The flags just read are kept and IFF_UP is added, since the second call sets them as a
    // whole.
    request.ifr_flags |= IFF_UP;
    up = up && ::ioctl(fd, SIOCSIFFLAGS, &request) == 0;
    ::close(fd);
    return up;
}

}  // namespace

bool EnterEmptyNetworkNamespace()
{
    if (::unshare(CLONE_NEWNET) != 0) {
        // Read before unshare, because inside the new user namespace the ids are unmapped until
        // the maps are written.
        const uid_t uid = ::getuid();
        const gid_t gid = ::getgid();
        if (::unshare(CLONE_NEWUSER | CLONE_NEWNET) != 0)
            return false;
        // An unprivileged process may write gid_map only after setgroups is denied. Each temporary
        // stream closes at its semicolon, which keeps the writes in this order.
        std::ofstream("/proc/self/setgroups") << "deny";
        std::ofstream("/proc/self/uid_map") << "0 " << uid << " 1";
        std::ofstream("/proc/self/gid_map") << "0 " << gid << " 1";
    }
    return InEmptyNetworkNamespace() && BringLoopbackUp();
}

}  // namespace kestrone::testing
