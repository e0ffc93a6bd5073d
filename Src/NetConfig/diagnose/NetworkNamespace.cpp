/*
 * Tells whether this process shares the network namespace of process 1, by comparing the device
 * and inode behind their namespace links.
 */
#include <sys/stat.h>

#include "diagnose/Checks.h"

namespace kestrone::diagnose {

std::optional<bool> InInitialNetworkNamespace(const std::string& procRoot)
{
    struct stat own {
    }, first{};
    // Without the rights to follow a link the answer is "unknown", which differs from false.
    if (stat((procRoot + "/self/ns/net").c_str(), &own) != 0 || stat((procRoot + "/1/ns/net").c_str(), &first) != 0)
        return std::nullopt;
    return own.st_dev == first.st_dev && own.st_ino == first.st_ino;
}

}  // namespace kestrone::diagnose
