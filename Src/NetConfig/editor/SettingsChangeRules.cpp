/*
 * Compares a record read from the device with the one collected from the pages, and answers true
 * when no difference counts. Each function leaves at the first difference that matters; some
 * fields are skipped because the selected mode, or a feature that is off, makes them irrelevant.
 */
#include "editor/SettingsChangeRules.h"

#include <cstring>

#include "transmit/SettingsRecords.h"
#include "transmit/SettingsValidation.h"

namespace {

constexpr uint16_t kSetByPing = 0x0008, kApipa = 0x0010;

bool SameBit(uint16_t a, uint16_t b, uint16_t bit) { return (a & bit) == (b & bit); }

// A threshold or density counts only while its feature is on or the device does not let
// the value rest while the feature is off (the detail capability bit).
bool DetailUnchanged(int32_t enabled, uint8_t detailCaps, int capBit, bool valueEqual)
{
    // For example, the roaming density uses bit 5: with roaming off and detailCaps 0x20 a
    // different density is ignored, while with the bit clear it counts as a change.
    return valueEqual || (enabled == 0 && (detailCaps >> capBit & 1));
}

bool NoWepKeyTyped(const NCF_WIRELESS_SETTINGS& n)
{
    // The first byte of a slot decides whether it counts as typed.
    for (int slot = 0; slot < kWepSlots; ++slot)
        if (n.abKeyData[slot * kWepSlotBytes] != 0)
            return false;
    return true;
}

}  // namespace

bool TcpipUnchanged(const NCF_TCPIP_SETTINGS& o, const NCF_TCPIP_SETTINGS& n, int modeAtOpen, int mode)
{
    if (mode != modeAtOpen || !SameBit(o.wIPMethod, n.wIPMethod, kSetByPing))
        return false;
    // Mode 0, no radio selected, is compared like Manual, just as the TCP/IP page treats it.
    if (mode == IP_MODE_MANUAL || mode == 0)
        return o.dwIPAddress == n.dwIPAddress && o.dwSubnetMask == n.dwSubnetMask && o.dwGateway == n.dwGateway;
    if (!SameBit(o.wIPMethod, n.wIPMethod, kApipa))
        return false;
    if (mode == IP_MODE_DHCP)
        return true;
    // The IP address is left out because in these modes the page disables that control and puts
    // the read address back.
    return o.dwSubnetMask == n.dwSubnetMask && o.dwGateway == n.dwGateway;
}

bool WirelessUnchanged(const NCF_WIRELESS_SETTINGS& o, const NCF_WIRELESS_SETTINGS& n)
{
    if (o.bCommMode != n.bCommMode || std::strncmp(o.szSSID, n.szSSID, sizeof o.szSSID) != 0 ||
        o.bAuthentication != n.bAuthentication)
        return false;
    // The channel is compared in communication mode 0 and ignored in the others.
    if (n.bCommMode == 0 && o.bChannel != n.bChannel)
        return false;
    if (o.bTxRate != n.bTxRate)
        return false;
    if (o.bRTSEnable != n.bRTSEnable ||
        !DetailUnchanged(n.bRTSEnable, n.bDetailCaps, 1, o.wRTSThreshold == n.wRTSThreshold))
        return false;
    if (o.bFragmentEnable != n.bFragmentEnable ||
        !DetailUnchanged(n.bFragmentEnable, n.bDetailCaps, 3, o.wFragmentThreshold == n.wFragmentThreshold))
        return false;
    switch (n.bSecurity) {
    case 0:
        if (o.bSecurity != 0)
            return false;
        break;
    case 1:
    case 2:
        if (o.bSecurity != n.bSecurity || o.bKeyIndex != n.bKeyIndex || !NoWepKeyTyped(n))
            return false;
        break;
    // Values 3 and 4 count as one kind here: going from 3 to 4 without a new key is no change,
    // while a key length other than 0 is.
    case 3:
    case 4:
        if ((o.bSecurity != 3 && o.bSecurity != 4) || n.bKeyLength != 0)
            return false;
        break;
    default: break;
    }
    if (o.bPowerSave != n.bPowerSave)
        return false;
    return o.bRoamingEnable == n.bRoamingEnable &&
           DetailUnchanged(n.bRoamingEnable, n.bDetailCaps, 5, o.bRoamingDensity == n.bRoamingDensity);
}
