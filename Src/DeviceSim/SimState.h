// What a simulated interface keeps: the settings it is configured with (and returns to
// on a factory default) and the state it is in while it runs.
//
// Addresses are numbers in host order; Writer::Put32 puts them on the wire in network order.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "DeviceSim/SimWire.h"

namespace sim {

// The wireless settings as the register blocks carry them, plus the bytes of those blocks
// that no field names.
struct WirelessSettings {
    uint16_t registerSets = 0x0001;  // bit 0 register set A, bit 1 register set B
    uint8_t commModeCaps = 0x03;     // bit 0 ad hoc, bit 1 infrastructure
    uint8_t detailCaps = 0x7F;       // one flag byte per bit in the capability reply
    uint8_t commMode = 1;            // 0 ad hoc, 1 infrastructure
    uint8_t channel = 6;
    std::string ssid;  // at most 32 bytes
    uint8_t powerSave = 0;
    uint8_t rtsEnable = 0;
    uint16_t rtsThreshold = 2347;
    uint8_t fragmentEnable = 0;
    uint16_t fragmentThreshold = 2346;
    uint8_t roamingEnable = 0;
    uint8_t roamingDensity = 0;
    uint16_t channelCaps = 0x07FF;  // set A: data 55-56; set B: in entry n
    uint8_t rateCode = 0x80;        // set A data 41: 0x80 automatic, 0x01, 0x02, 0x04, 0x08
    uint8_t txRate = 0;             // set B radio data 7: rate index
    uint8_t moduleParam = 0;        // set B radio data 6
    uint8_t entryIndex = 0;         // set B radio data 9: n, the current entry
    uint8_t entryCount = 1;         // entries in the set B radio reply (at least n + 1)
    uint32_t rateCaps = 0x1F;       // set B: entry n bytes 33-36
    // Register blocks as last written (data areas; MAC bytes unused). The fields above
    // are laid over them whenever a block is answered, so only the unnamed bytes matter.
    Bytes setABlock;       // function 0x00000051, 66 data bytes
    Bytes setBRadioBlock;  // function 0x00000062, 10 + 39 x entries
    Bytes setBBlock;       // function 0x00000063, 49 data bytes

    // Security selection (function 0x00000064) and keys.
    uint16_t securityCapsInfra = 0x000F;
    uint16_t securityCapsAdhoc = 0x0003;
    uint8_t authentication = 0;
    uint8_t security = 0;
    uint8_t keyIndex = 0;  // as carried on the wire: counted from 0
    uint8_t wepKeyLength = 0;
    std::array<Bytes, 4> wepKeys;  // slot i as last written; empty = never given
    Bytes passphrase;              // as last written
};

// Wireless link status (function 0x00000061).
struct LinkStatus {
    uint16_t result = 0;     // result word of the reply
    uint8_t mode = 2;        // 0 no link, 1 ad hoc, 2 infrastructure (as commMode above)
    uint16_t dataRate = 22;  // units of 500 kbit/s
    uint8_t channel = 6;
    uint8_t noise = 10;
    uint8_t signal = 80;
    uint8_t bssid[6] = {0x00, 0x80, 0x92, 0xAA, 0xBB, 0xCC};
    std::string ssid;
    uint8_t physicalType = 0x01;
    std::string extraText;
    uint8_t extra = 0;
};

// Interface-board status (functions 0x03000001 and 0x03000000).
struct BoardStatus {
    uint16_t statusResult = 0;    // result word of 0x03000001; non-zero: only the old query works
    std::string name = "IFB-N1";  // 32 bytes on the wire
    uint8_t status[4] = {0x00, 0x01, 0x00, 0x00};
    std::string printerModel = "QX-200";  // 128 bytes on the wire; the model-name set writes it
};

// Printer information (function 0x02000001): a first block of the device's own and the
// printer model text behind it.
struct PrinterInfo {
    uint8_t infoByte = 0x01;
    uint16_t infoWord = 0x0001;
    Bytes firstBlock;          // none: length field 0
    int32_t lengthField = -1;  // >= 0: sent instead of the block's length + 2
};

// Everything the config sets; the factory default brings all of it back.
struct DeviceSettings {
    uint32_t address = 0x7F000001;
    uint32_t subnetMask = 0xFFFFFF00;
    uint32_t gateway = 0;
    uint16_t ipMethod = 0x0000;
    uint16_t ipMethodCaps = 0x001F;
    std::string password = "access";
    std::string location;  // at most 255 bytes
    std::string admin;     // at most 255 bytes
    BoardStatus board;
    PrinterInfo printerInfo;
    WirelessSettings wireless;
    LinkStatus link;
};

// The device as it runs. Settings writes are kept at once (queries read them back); the
// interface takes its new address only when it restarts.
struct DeviceState {
    DeviceSettings settings;
    bool windowOpen = false;      // configuration window opened by UnLockForMe
    bool restarting = false;      // silent until the restart is over
    uint32_t runningAddress = 0;  // the address it answers at
    unsigned restarts = 0;        // restarts completed
    unsigned factoryResets = 0;
    std::string bindError;  // why the server could not listen at the running address
};

}  // namespace sim
