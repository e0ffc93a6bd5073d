// The less common radio settings of a wireless interface, as the wireless page keeps them and
// the detail dialog edits them: the page and the dialog both carry these members, so handing
// them over is one assignment each way.
#pragma once

#include <cstdint>

#include "protocol/NCFLib.h"

struct CWirelessDetailValues {
    uint8_t m_bAuthentication = 0;  // 0 open system, 1 shared key
    uint8_t m_bTxRate = 0;          // rate index 0-14
    int m_bRTSEnable = 0;
    int m_bFragmentEnable = 0;
    uint16_t m_wRTSThreshold = 0;       // 0-2347
    uint16_t m_wFragmentThreshold = 0;  // 256-2346
    int m_bPowerSave = 0;
    int m_bRoamingEnable = 0;
    uint8_t m_bRoamingDensity = 0;  // 0-2

    // The record's nine detail fields.
    void LoadDetails(const NCF_WIRELESS_SETTINGS& record);
    // Into the record's nine detail fields (the authentication as kept, whatever the security).
    void StoreDetails(NCF_WIRELESS_SETTINGS& record) const;
};
