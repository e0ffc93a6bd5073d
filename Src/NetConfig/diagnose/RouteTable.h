// The kernel's IPv4 routes, asked over rtnetlink: where a datagram to one destination would
// leave (as `ip route get` shows it), and the routes of the main table (as `ip route`).
//
// Thread: any; each call opens its own netlink socket and waits at most two seconds.
#pragma once

#include <cstdint>
#include <vector>

namespace kestrone::diagnose {

struct RouteAnswer {
    int error = 0;           // 0 when there is a route, else the kernel's errno (ENETUNREACH, ...)
    unsigned interface = 0;  // index of the interface it leaves by
    uint8_t type = 0;        // RTN_UNICAST, RTN_BROADCAST, RTN_LOCAL, ...
    uint32_t source = 0;     // the source address the kernel would choose (network order), or 0
};

// The route a datagram sent now to `destination` (network order) would take.
RouteAnswer LookupRoute(uint32_t destination);

struct Route {
    uint32_t destination = 0;  // network order
    int prefix = 0;
    uint8_t type = 0;                  // RTN_UNICAST, RTN_BLACKHOLE, ...
    std::vector<unsigned> interfaces;  // the interfaces it leaves by (several for a multipath route)
    uint32_t gateway = 0;              // network order; 0 for a route on the link
};

// The routes of the main table. Empty with errno in `error` when they cannot be read.
std::vector<Route> MainTableRoutes(int& error);

}  // namespace kestrone::diagnose
