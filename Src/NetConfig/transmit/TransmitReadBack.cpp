#include "transmit/TransmitReadBack.h"

#include <cstring>

#include "transmit/ChangeMask.h"

namespace {

// A method of 0 reads as the page flag alone.
uint16_t Method(uint16_t method) { return method ? method : 0x8000; }

bool SameSsid(const NCF_WIRELESS_SETTINGS& a, const NCF_WIRELESS_SETTINGS& b)
{
    return std::strncmp(a.szSSID, b.szSSID, sizeof a.szSSID) == 0;
}

void CheckTcpip(const NCF_TCPIP_SETTINGS& w, bool read, const NCF_TCPIP_SETTINGS& r, std::vector<FIELD_CHECK>& out)
{
    out.push_back({"ip", read && r.dwIPAddress == w.dwIPAddress});
    out.push_back({"mask", read && r.dwSubnetMask == w.dwSubnetMask});
    out.push_back({"gateway", read && r.dwGateway == w.dwGateway});
    out.push_back({"method", read && Method(r.wIPMethod) == Method(w.wIPMethod)});
}

void CheckWireless(const NCF_WIRELESS_SETTINGS& w, bool read, const NCF_WIRELESS_SETTINGS& r,
                   std::vector<FIELD_CHECK>& out)
{
    out.push_back({"ssid", read && SameSsid(r, w)});
    out.push_back({"mode", read && r.bCommMode == w.bCommMode});
    out.push_back({"channel", read && r.bChannel == w.bChannel});
    out.push_back({"security", read && r.bSecurity == w.bSecurity});
}

}  // namespace

std::vector<FIELD_CHECK> CompareWritten(const WRITTEN_VALUES& w, const READ_BACK& r)
{
    std::vector<FIELD_CHECK> out;
    if ((w.nChangeMask & CHG_TCPIP) && w.pTcpip)
        CheckTcpip(*w.pTcpip, r.bTcpipRead, r.tcpip, out);
    if ((w.nChangeMask & CHG_WIRELESS) && w.pWireless)
        CheckWireless(*w.pWireless, r.bWirelessRead, r.wireless, out);
    if ((w.nChangeMask & CHG_LOCATION) && w.pLocation)
        out.push_back({"location", r.bLocationRead && r.strLocation == *w.pLocation});
    if ((w.nChangeMask & CHG_ADMIN) && w.pAdminName)
        out.push_back({"admin", r.bAdminRead && r.strAdminName == *w.pAdminName});
    return out;
}

bool AllSame(const std::vector<FIELD_CHECK>& checks)
{
    for (const FIELD_CHECK& c : checks)
        if (!c.bSame)
            return false;
    return true;
}

bool RestartShowsInValues(const WRITTEN_VALUES& written, const NCF_TCPIP_SETTINGS& tcpipBefore,
                          const NCF_WIRELESS_SETTINGS& wirelessBefore)
{
    READ_BACK before;
    before.bTcpipRead = before.bWirelessRead = true;
    before.tcpip = tcpipBefore;
    before.wireless = wirelessBefore;
    WRITTEN_VALUES groups = written;
    groups.nChangeMask &= CHG_TCPIP | CHG_WIRELESS;
    return !AllSame(CompareWritten(groups, before));
}
