// Small builders of device records for the store's tests.
#pragma once

#include <cstring>
#include <string>

#include "model/PrinterList.h"

namespace modeltest {

// A record of interface `mac` (last MAC byte) answering at 10.0.0.`ip`.
inline STPRINTER_INFO Record(int mac, int ip, uint16_t flags = PIF_REACHABLE, const char* boardName = "")
{
    STPRINTER_INFO rec;
    const uint8_t address[6] = {0x00, 0x80, 0x92, 0x00, 0x00, uint8_t(mac)};
    memcpy(rec.NicInfo.abMACAddress, address, 6);
    // For ip 5 this gives 0x0A000005. Values above 255 would run into the next octet.
    rec.NicInfo.dwIPAddress = 0x0A000000u | uint32_t(ip);
    rec.nInfoKind = INFO_KIND_IFB;
    strncpy(rec.IfbStatus.szInterfaceName, boardName, sizeof rec.IfbStatus.szInterfaceName - 1);
    // These bytes and the model name differ from the blank status, so HasBlankStatus is false
    // until the store replaces them.
    const uint8_t status[4] = {1, 7, 3, 4};
    memcpy(rec.IfbStatus.abStatus, status, 4);
    strcpy(rec.IfbStatus.szPrinterModel, "RECEIPT-80");
    rec.wFlags = flags;
    return rec;
}

inline int MacOf(const STPRINTER_INFO& rec) { return rec.NicInfo.abMACAddress[5]; }

// Compares the whole model buffer, not just up to its terminator, so characters left behind after
// a leading zero count as not blank.
inline bool HasBlankStatus(const STPRINTER_INFO& rec)
{
    static const char zeros[sizeof rec.IfbStatus.szPrinterModel] = {};
    const uint8_t* s = rec.IfbStatus.abStatus;
    return s[0] == 0xFF && s[1] == 0xFF && s[2] == 0xFF && s[3] == 0xFF &&
           memcmp(rec.IfbStatus.szPrinterModel, zeros, sizeof zeros) == 0;
}

}  // namespace modeltest
