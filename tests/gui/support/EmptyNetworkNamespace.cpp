/*
 * Moves the process into a fresh network namespace, then judges the outcome by listing the
 * interfaces it sees, not by the unshare calls alone.
 */
#include "EmptyNetworkNamespace.h"

#include <net/if.h>
#include <sched.h>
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
    for (struct if_nameindex* i = interfaces; i->if_index != 0; ++i)
        onlyLoopback = onlyLoopback && std::strcmp(i->if_name, "lo") == 0;
    ::if_freenameindex(interfaces);
    return onlyLoopback;
}

bool EnterEmptyNetworkNamespace()
{
    if (::unshare(CLONE_NEWNET) != 0) {
        // Both ids are read before the second unshare, because inside a new user namespace they
        // show as the overflow id until the maps are written.
        const uid_t uid = ::getuid();
        const gid_t gid = ::getgid();
        if (::unshare(CLONE_NEWUSER | CLONE_NEWNET) != 0)
            return false;
        // The kernel refuses an unprivileged gid_map write until setgroups is denied, so this
        // comes first. With uid 1000 the uid map reads "0 1000 1".
        std::ofstream("/proc/self/setgroups") << "deny";
        std::ofstream("/proc/self/uid_map") << "0 " << uid << " 1";
        std::ofstream("/proc/self/gid_map") << "0 " << gid << " 1";
    }
    return InEmptyNetworkNamespace();
}

}  // namespace kestrone::testing
