/*
 * Three helpers without shared state: one fills a simulator configuration, one blanks a reply's
 * tail in place, one compares a status with a blank built on the spot.
 */
#include "HostileDevices.h"

#include <algorithm>
#include <cstring>

namespace hostile {

sim::DeviceConfig BusyDevice(const std::string& address, uint16_t registerSets, uint8_t lastMacByte)
{
    sim::DeviceConfig d;
    d.name = "busy" + std::to_string(lastMacByte);
    d.address = address;
    // The last byte also ends the name (0x01 gives "busy1"), so devices used together need
    // different ones.
    const uint8_t mac[6] = {0x02, 0x00, 0x5E, 0x7A, 0x7B, lastMacByte};
    std::copy(mac, mac + 6, d.mac);
    // Both names are 32 characters long.
    d.model = registerSets ? "QL-N100W/0123456789abcdefghijklm" : "QL-N100/0123456789abcdefghijklmn";
    d.hardwareVersion = 0x0203;
    d.softwareVersion = 0x0415;
    d.wireless = registerSets != 0;
    d.kindByte56 = 0x77;
    d.nicExtra = 0x5A;
    d.value32 = 0x11223344;
    d.value46 = 0x55667788;
    d.value50 = 0x99AABBCC;

    sim::DeviceSettings& s = d.settings;
    s.subnetMask = 0xFFFF0000;
    // Host byte order: 127.66.0.1.
    s.gateway = 0x7F420001;
    s.ipMethod = 0x0014;
    s.ipMethodCaps = 0x001F;
    sim::WirelessSettings& w = s.wireless;
    // A wired device gets 1 here too, so the field is not zero.
    w.registerSets = registerSets ? registerSets : 0x0001;
    w.ssid = "shop-floor-0123456789-abcdefghij";  // the whole 32-byte field
    w.channel = 11;
    w.detailCaps = 0xFF;
    w.powerSave = w.rtsEnable = w.fragmentEnable = w.roamingEnable = 1;
    w.rtsThreshold = 1234;
    w.fragmentThreshold = 2222;
    w.roamingDensity = 2;
    w.rateCode = 0x04;
    w.txRate = 3;
    w.moduleParam = 0x42;
    w.entryIndex = 1;
    w.entryCount = 3;
    w.rateCaps = 0x0FFF;
    w.channelCaps = 0x1FFF;
    w.securityCapsInfra = 0x000C;
    w.securityCapsAdhoc = 0x0003;
    w.authentication = 1;
    w.security = 2;
    w.keyIndex = 2;
    return d;
}

void ZeroFrom(size_t length, testsupport::Datagram& reply)
{
    // With length 10, a 14-byte reply loses its last four bytes; a length at or past the end
    // changes nothing.
    if (length < reply.size())
        std::fill(reply.begin() + long(length), reply.end(), 0);
}

bool IsBlankStatus(const NCF_IFB_STATUS& status)
{
    // Zeroes every text; only the status bytes then become 0xFF. The comparison covers the whole
    // record, so one stray byte behind a text's terminator makes it not blank.
    NCF_IFB_STATUS blank{};
    memset(blank.abStatus, 0xFF, sizeof blank.abStatus);
    return memcmp(&status, &blank, sizeof status) == 0;
}

}  // namespace hostile
