/*
 * Turns the flat list of getifaddrs, where one interface can have several entries, into one
 * NetInterface per name with its IPv4 addresses gathered in it, and converts addresses to and from
 * text. ListInterfaces finds or adds the interface of each entry, then gives it the address with a
 * prefix counted from the netmask and a broadcast from DirectedBroadcast. Addresses stay in
 * network order; only the bit arithmetic swaps them to host order.
 */
#include "diagnose/NetInterfaces.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>

#include <algorithm>
#include <bit>
#include <cerrno>

namespace kestrone::diagnose {

namespace {

// The reference points into `list` and holds only until the next push_back, so the caller fetches
// it anew for each entry. Index and flags come from the first entry of a name.
NetInterface& InterfaceNamed(std::vector<NetInterface>& list, const ifaddrs& entry)
{
    const auto found =
        std::find_if(list.begin(), list.end(), [&](const NetInterface& i) { return i.name == entry.ifa_name; });
    if (found != list.end())
        return *found;
    NetInterface i;
    i.name = entry.ifa_name;
    i.index = if_nametoindex(entry.ifa_name);
    i.up = entry.ifa_flags & IFF_UP;
    i.running = entry.ifa_flags & IFF_RUNNING;
    i.loopback = entry.ifa_flags & IFF_LOOPBACK;
    i.broadcasts = entry.ifa_flags & IFF_BROADCAST;
    list.push_back(std::move(i));
    return list.back();
}

uint32_t InAddr(const sockaddr* address)
{
    return address && address->sa_family == AF_INET ? reinterpret_cast<const sockaddr_in*>(address)->sin_addr.s_addr
                                                    : 0;
}

}  // namespace

std::vector<NetInterface> ListInterfaces(int& error)
{
    std::vector<NetInterface> list;
    ifaddrs* entries = nullptr;
    error = 0;
    if (getifaddrs(&entries) != 0) {
        error = errno;
        return list;
    }
    for (const ifaddrs* entry = entries; entry; entry = entry->ifa_next) {
        if (!entry->ifa_name)
            continue;
        NetInterface& i = InterfaceNamed(list, *entry);  // AF_PACKET entries name address-less ones
        if (!entry->ifa_addr || entry->ifa_addr->sa_family != AF_INET)
            continue;
        Ipv4Address a;
        a.address = InAddr(entry->ifa_addr);
        a.prefix = std::popcount(ntohl(InAddr(entry->ifa_netmask)));
        // ifa_broadaddr shares its storage with the peer address of a point-to-point link, so it
        // is a broadcast address only under this flag.
        if (entry->ifa_flags & IFF_BROADCAST)
            a.broadcast = DirectedBroadcast(a.address, a.prefix, InAddr(entry->ifa_broadaddr));
        i.addresses.push_back(a);
    }
    freeifaddrs(entries);
    return list;
}

uint32_t DirectedBroadcast(uint32_t address, int prefix, uint32_t given)
{
    if (given && given != address)
        return given;
    if (prefix < 0 || prefix >= 31)  // a /31 or /32 has no broadcast address
        return 0;
    return htonl(ntohl(address) | 0xFFFFFFFFu >> prefix);
}

bool CarriesSearch(const NetInterface& i) { return i.up && !i.loopback && i.broadcasts && !i.addresses.empty(); }

std::string Ipv4Text(uint32_t address)
{
    char text[INET_ADDRSTRLEN] = {};
    in_addr a{};
    a.s_addr = address;
    inet_ntop(AF_INET, &a, text, sizeof text);
    return text;
}

bool ParseIpv4Text(const std::string& text, uint32_t& address)
{
    in_addr a{};
    if (inet_pton(AF_INET, text.c_str(), &a) != 1)
        return false;
    address = a.s_addr;
    return true;
}

std::string PrefixText(uint32_t address, int prefix) { return Ipv4Text(address) + "/" + std::to_string(prefix); }

}  // namespace kestrone::diagnose
