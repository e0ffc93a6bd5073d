// One subnet of the IP search list: the network search also sends its discovery broadcast to
// the directed broadcast address of each subnet in the list. Kept by the main frame, edited by
// the IP search options dialog, stored in the user settings file.
#pragma once

#include <cstdint>

struct SEARCH_ADDRESS {
    uint32_t dwAddress;     // network address of the subnet, network byte order
    uint32_t dwSubnetMask;  // subnet mask, network byte order

    friend bool operator==(const SEARCH_ADDRESS&, const SEARCH_ADDRESS&) = default;
};

// The list holds at most this many subnets.
constexpr int kMaxSearchAddresses = 20;
