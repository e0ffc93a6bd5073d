// The network interfaces of this machine (of the network namespace the program runs in)
// and their IPv4 addresses, as getifaddrs gives them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kestrone::diagnose {

struct Ipv4Address {
    uint32_t address = 0;    // network order
    int prefix = 0;          // of the netmask
    uint32_t broadcast = 0;  // network order; 0 when the address has none
};

struct NetInterface {
    std::string name;
    unsigned index = 0;
    bool up = false;          // IFF_UP: switched on
    bool running = false;     // IFF_RUNNING: has a link
    bool loopback = false;    // IFF_LOOPBACK
    bool broadcasts = false;  // IFF_BROADCAST: can carry the search's broadcasts
    std::vector<Ipv4Address> addresses;
};

// Every interface, with and without addresses, in the order the kernel lists them. Empty
// when getifaddrs fails (errno in `error`, else 0).
std::vector<NetInterface> ListInterfaces(int& error);

// The directed broadcast of an address: the one the kernel gives, unless it gives none or the
// address itself (an address added without "broadcast", for which getifaddrs reports the
// address), then the address with every host bit set, as the kernel's own broadcast route
// has it; 0 for a /31 or /32, which have none. All in network order.
uint32_t DirectedBroadcast(uint32_t address, int prefix, uint32_t given);

// Whether the interface can carry the search: up, not loopback, broadcast-capable and with an
// IPv4 address.
bool CarriesSearch(const NetInterface& i);

// Dotted text of a network-order address.
std::string Ipv4Text(uint32_t address);
// Network-order address from dotted text; false when it is not one.
bool ParseIpv4Text(const std::string& text, uint32_t& address);
// "192.168.1.0/24".
std::string PrefixText(uint32_t address, int prefix);

}  // namespace kestrone::diagnose
