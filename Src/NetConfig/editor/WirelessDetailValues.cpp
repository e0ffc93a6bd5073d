/*
 * Copies the nine detail settings between a wireless record and the members one field at a time,
 * as they are and without range checks.
 */
#include "editor/WirelessDetailValues.h"

void CWirelessDetailValues::LoadDetails(const NCF_WIRELESS_SETTINGS& r)
{
    m_bAuthentication = r.bAuthentication;
    m_bTxRate = r.bTxRate;
    m_bRTSEnable = r.bRTSEnable;
    m_bFragmentEnable = r.bFragmentEnable;
    m_wRTSThreshold = r.wRTSThreshold;
    m_wFragmentThreshold = r.wFragmentThreshold;
    m_bPowerSave = r.bPowerSave;
    m_bRoamingEnable = r.bRoamingEnable;
    m_bRoamingDensity = r.bRoamingDensity;
}

// Writes just these nine fields; the caller has to fill the rest of the record.
void CWirelessDetailValues::StoreDetails(NCF_WIRELESS_SETTINGS& r) const
{
    r.bAuthentication = m_bAuthentication;
    r.bTxRate = m_bTxRate;
    r.bRTSEnable = m_bRTSEnable;
    r.bFragmentEnable = m_bFragmentEnable;
    r.wRTSThreshold = m_wRTSThreshold;
    r.wFragmentThreshold = m_wFragmentThreshold;
    r.bPowerSave = m_bPowerSave;
    r.bRoamingEnable = m_bRoamingEnable;
    r.bRoamingDensity = m_bRoamingDensity;
}
