// The device record: one found device, copied whole in and out of the printer store.
#pragma once

#include <cstdint>

#include <QString>

#include "protocol/NCFLib.h"

// Search paths; bit (1 << path type) names a path in masks.
enum : int {
    PATH_WIRED_LAN = 0,
    PATH_WIRELESS_LAN = 1,
    PATH_USB = 2,
    PATH_SERIAL = 3,
    PATH_TYPE_COUNT = 4,
};

// Which extra block of a record is valid.
enum : int32_t {
    INFO_KIND_NONE = 0,
    INFO_KIND_MODEL = 2,  // ModelInfo
    INFO_KIND_IFB = 4,    // IfbStatus
};

// wFlags bits.
enum : uint16_t {
    PIF_REACHABLE = 0x0001,     // answered at its own address (always for USB and serial)
    PIF_MARKED = 0x0002,        // a transmission to it was not confirmed
    PIF_NAME_MATCH_A = 0x0004,  // board name equals "String Table" entry 10702
    PIF_OLD_WIRED = 0x0008,     // wired interface of hardware generation 0x01
    PIF_NAME_MATCH_B = 0x0010,  // board name equals "String Table" entry 10703
    PIF_NO_EXT_INFO = 0x0020,   // the search reply lacked the extended NIC block
};

constexpr int MODEL_INFO_DATA = 498;

// Printer information (reply to function 02 00 00 01): the first data block followed
// directly by the second, the printer model text.
struct MODEL_INFO {
    uint8_t abMACAddress[6]{};
    uint8_t bInfoByte = 0xFF;     // kept, not interpreted; 0xFF until a reply is stored
    uint16_t wInfoWord = 0x00FF;  // kept, not interpreted; 0x00FF until a reply is stored
    uint16_t wBlockLength = 0;    // length word of the first block
    uint8_t abData[MODEL_INFO_DATA]{};
    uint16_t wFirstLength = 0;  // bytes of the first block in abData
    uint16_t wModelOffset = 0;  // where the model text begins in abData
};

struct STPRINTER_INFO {
    // Identity. For records of the network search dwReserved holds the broadcast
    // destination that found the device, so it can be reached by MAC through it.
    NCF_NIC_INFO NicInfo{};
    NCF_IFB_STATUS IfbStatus{};  // valid when nInfoKind is INFO_KIND_IFB
    MODEL_INFO ModelInfo{};      // valid when nInfoKind is INFO_KIND_MODEL
    int32_t nInfoKind = INFO_KIND_NONE;
    QString strPortName;  // port name or device path (USB, serial); empty on the network
    uint16_t wFlags = 0;
};
