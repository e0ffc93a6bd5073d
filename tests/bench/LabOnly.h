// The benchmark's programs broadcast, so they run only inside the network lab's admin
// namespace (tests/lab/lab.sh): where LAB_ID is set and LAB_ADMIN is an address of this
// namespace's own interfaces. Anywhere else they refuse before sending anything.
#pragma once

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <netinet/in.h>

#include <cstdio>
#include <cstdlib>

inline bool InsideLabNamespace(const char* program)
{
    const char* admin = std::getenv("LAB_ADMIN");
    in_addr wanted{};
    bool inside = false;
    ifaddrs* list = nullptr;
    if (std::getenv("LAB_ID") && admin && inet_pton(AF_INET, admin, &wanted) == 1 && getifaddrs(&list) == 0) {
        for (const ifaddrs* i = list; i && !inside; i = i->ifa_next)
            inside = i->ifa_addr && i->ifa_addr->sa_family == AF_INET &&
                     reinterpret_cast<const sockaddr_in*>(i->ifa_addr)->sin_addr.s_addr == wanted.s_addr;
        freeifaddrs(list);
    }
    if (!inside)
        std::fprintf(stderr, "%s broadcasts: run it only inside the network lab (tests/bench/discovery_bench.sh)\n",
                     program);
    return inside;
}
