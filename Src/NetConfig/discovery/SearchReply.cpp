#include "discovery/SearchReply.h"

#include "protocol/NcfFrame.h"

bool IsDiscoveryAnswer(const uint8_t* datagram, size_t length)
{
    const ncf::ByteReader d(datagram, length);
    return d.U8(5) == 'p' && d.U8(6) == 0 && d.U8(8) == 0 && d.U8(9) == 0;
}

SEARCH_REPLY MakeSearchReply(const uint8_t* datagram, size_t length, uint32_t from, uint32_t target)
{
    // Datagram offsets of the NIC information reply; 68-75 is the extended block.
    const ncf::ByteReader d(datagram, length);
    SEARCH_REPLY rec;
    rec.dwFrom = from;
    rec.wResult = d.Be16(10);
    const bool extended = rec.wResult == NVCP_RESULT_EXTENDED;
    // Byte 69 counts only under result word 0xE000; with result 0, even a 2 there gives bWireless
    // 0.
    rec.bWireless = extended && d.U8(69) == 2 ? 1 : 0;
    d.Text(14, 32, rec.szModelName);
    rec.wHardwareVersion = d.Be16(50);
    rec.wSoftwareVersion = d.Be16(52);
    d.Copy(54, 6, rec.abMACAddress);
    rec.bSoftwareLevel = extended ? d.U8(68) : 0;
    rec.dwCapabilities = extended ? d.Be32(72) : 0;
    // Kept so a device that fails the unicast check can be queried through this destination.
    rec.dwTarget = target;
    return rec;
}
