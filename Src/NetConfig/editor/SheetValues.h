// The values of one settings sheet: the device and how it is reached, what the opener read of
// it, and what the pages' entries make of it. The sheet owns one record; every page shows
// its part of it (Load) and gives back its entries (Collect), so no page reaches into the
// sheet, the store or the device.
//
// Thread contract: user-interface thread only.
#pragma once

#include <QString>

#include <cstdint>

#include "model/DeviceText.h"
#include "model/PrinterInfo.h"
#include "ports/PortTypes.h"
#include "protocol/NCFLib.h"

struct SheetValues {
    // ---- The device (set by the opener) ----
    // The record as the store held it when the sheet opened: its identity, versions, MAC.
    STPRINTER_INFO record{};
    int nPathType = PATH_WIRED_LAN;
    uint32_t dwAddress = 0;                // the device, or the broadcast target when by MAC
    const uint8_t* pMacAddress = nullptr;  // six bytes: reached by MAC; null: by IP
    QString strPortName;
    const COM_SETTINGS* pComSettings = nullptr;  // the serial line's settings
    uint16_t wDeviceFlags = 0;                   // PIF_* of the record after the opener's probe
    // The record the model name is written for; null: the model name cannot be changed.
    // The pointed-to MAC, serial settings and record outlive the sheet.
    const STPRINTER_INFO* pModelNameTarget = nullptr;

    // ---- What the opener read ----
    kestrone::CDeviceText location;   // empty when not read (by MAC)
    kestrone::CDeviceText adminName;  // empty when not read (by MAC)
    NCF_TCPIP_SETTINGS tcpipFetched{};
    NCF_WIRELESS_SETTINGS wirelessFetched{};
    // The wireless link status, read on every path but the wired LAN; 0 or the read's error.
    int nWiFiStatusResult = NCF_ERR_OTHER;
    NCF_WIFI_STATUS wifiStatus{};
    // What the probe learnt for the TCP/IP page's address rules.
    uint16_t wHardwareVersion = 0;
    int bQLN = 0;
    int bWireless = 0;

    // ---- What the pages' entries make of it ----
    QString strLocation;
    QString strModelName;
    QString strShownModelName;  // the model text the edit showed at opening
    QString strAdminName;
    NCF_TCPIP_SETTINGS tcpip{};
    int nIpModeAtOpen = 0;  // the TCP/IP page's mode radio at opening (1010-1014)
    int nIpMode = 0;        // and as the user left it; 0 when none
    NCF_WIRELESS_SETTINGS wireless{};

    bool ByMac() const { return pMacAddress != nullptr; }
};
