// One answer to a discovery broadcast, as the user-interface thread hands it to a search
// worker, and the facts the worker adds with its follow-up queries.
#pragma once

#include <cstddef>
#include <cstdint>

#include "model/PrinterInfo.h"
#include "protocol/NCFLib.h"

// Result word of a reply that carries the extended NIC block.
constexpr uint16_t NVCP_RESULT_EXTENDED = 0xE000;

// Capability bits of SEARCH_REPLY::dwCapabilities.
enum : uint32_t {
    CAP_IFB_STATUS = 0x4,    // answers the interface-board status queries
    CAP_PRINTER_INFO = 0x2,  // answers the printer information query
};

struct SEARCH_REPLY {
    uint32_t dwFrom = 0;        // source address of the reply, network order
    uint16_t wResult = 0;       // its result word
    int32_t bWireless = 0;      // extended block present and interface kind 2
    char szModelName[33] = {};  // interface model name
    uint16_t wHardwareVersion = 0;
    uint16_t wSoftwareVersion = 0;
    uint8_t abMACAddress[6] = {};
    uint8_t bSoftwareLevel = 0;     // from the extended block, else 0
    uint32_t dwCapabilities = 0;    // from the extended block, else 0
    uint32_t dwTarget = 0;          // broadcast destination of the search that received it
    NCF_IFB_STATUS ifbStatus = {};  // filled by the interface-board status queries
    MODEL_INFO modelInfo = {};      // filled by the printer information query
};

// True when a datagram is an answer to the discovery query: "p" with function code bytes
// 6, 8 and 9 zero (byte 7 is not examined). The caller has checked length and magic.
bool IsDiscoveryAnswer(const uint8_t* datagram, size_t length);

// The reply record of a discovery answer (NIC information layout). Fields that lie
// beyond a short datagram are zero.
SEARCH_REPLY MakeSearchReply(const uint8_t* datagram, size_t length, uint32_t from, uint32_t target);
