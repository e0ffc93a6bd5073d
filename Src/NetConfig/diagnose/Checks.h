// The checks of `kestrone doctor` that need no Qt: each looks at one thing the device search
// needs of this machine and returns a finding for every fault, none when all is well.
// They read the system only through their arguments and the named folders, so tests give
// them fixtures; nothing here changes anything.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "diagnose/Finding.h"
#include "diagnose/NetInterfaces.h"
#include "diagnose/RouteTable.h"

namespace kestrone::diagnose {

constexpr uint16_t kSearchPort = 3289;

// Some interface other than loopback is up, can broadcast and has an IPv4 address. Otherwise
// one finding per interface that could: switch it on, or give it an address.
std::vector<Finding> CheckInterfaces(const std::vector<NetInterface>& interfaces);

// The search sends to 255.255.255.255 and to directed broadcasts: the first needs a route
// (a default route or one of its own) out of an interface that can carry it, each interface's
// directed broadcast a broadcast route out of that interface.
using RouteLookupFunction = std::function<RouteAnswer(uint32_t destination)>;
std::vector<Finding> CheckBroadcastRoutes(const std::vector<NetInterface>& interfaces,
                                          const RouteLookupFunction& lookup = LookupRoute);

// Reverse-path filtering (rp_filter under `confRoot`, the kernel applying the larger of "all"
// and the interface's value): strict mode drops an answer that comes in on an interface other
// than the one the route back to its sender leaves by, and every mode drops one whose sender no
// route leads back to. A board still at its factory address on another subnet is such a sender.
std::vector<Finding> CheckReversePath(const std::vector<NetInterface>& interfaces, const std::vector<Route>& routes,
                                      const std::string& confRoot = "/proc/sys/net/ipv4/conf");

// Another program's socket on UDP port 3289 where the search's broadcasts arrive (any address,
// or a broadcast address of `interfaces`), from `procRoot`/net/udp and udp6, with its owners
// found through the fd links of `procRoot`/PID where this user may read them. Such a program
// takes this machine's searches for its own and may answer them in a board's place. A socket
// bound to one unicast address (a simulator on loopback) never sees them.
std::vector<Finding> CheckPortHolders(const std::vector<NetInterface>& interfaces,
                                      const std::string& procRoot = "/proc");

// Whether this process shares the network namespace of process 1 (the host's, or a
// container's own); nullopt when that cannot be read (process 1's links are root's).
std::optional<bool> InInitialNetworkNamespace(const std::string& procRoot = "/proc");

}  // namespace kestrone::diagnose
