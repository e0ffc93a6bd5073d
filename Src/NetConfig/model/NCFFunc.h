// The windows' only entrance to the NCF library: one method per library operation,
// converting the windows' texts to the library's single-byte texts (the locale's
// character set), texts read from the device back by the device-text rule (DeviceText.h,
// DecodeDeviceText), and choosing the by-MAC or by-IP form of an operation by
// whether a MAC pointer is given.
//
// Every method returns the library's result unchanged (0 or an NCF_ERR_* code). Methods
// that hand back texts set them even when the library fails (to the empty text then).
// Records pass through unchanged. Addresses are IPv4 in network byte order; a MAC is six
// bytes; a port is an open CPortSupport.
//
// Thread contract: no state of its own. The methods run on the calling thread for as long
// as the library operation takes, and like the library they must not overlap.
#pragma once

#include <string>

#include <cstdint>

#include <QString>

#include "protocol/NCFLib.h"
#include "protocol/NcfLimits.h"

class CNCFFunc {
public:
    // The library's wait and retry count as one value, the limits over a USB or serial port,
    // and a scope that sets limits and gives the ones before back when it ends.
    using Limits = ncf::Limits;
    using ScopedLimits = ncf::ScopedLimits;
    static constexpr Limits PortLimits(bool usb) { return ncf::PortLimits(usb); }

    int GetMaxTimeout();
    int SetMaxTimeout(int seconds);
    int GetMaxRetry();
    int SetMaxRetry(int count);

    int GetNICInfo(uint32_t address, NCF_NIC_INFO* info);
    int GetNICInfoByHndl(CPortSupport* port, NCF_NIC_INFO* info);
    int GetNICInfoByMAC(const uint8_t* mac, uint32_t address, NCF_NIC_INFO* info);

    // By MAC through `address` (normally a broadcast destination) when mac is given.
    int GetWiFiStatus(const uint8_t* mac, uint32_t address, NCF_WIFI_STATUS* status);
    int GetWiFiStatusByHndl(CPortSupport* port, NCF_WIFI_STATUS* status);
    // *status is written only when the query succeeds.
    int GetIFBStatusByIP(uint32_t address, NCF_IFB_STATUS* status);
    int GetIFBStatusByHndl(CPortSupport* port, NCF_IFB_STATUS* status);

    int GetSettings(const uint8_t* mac, uint32_t address, NCF_TCPIP_SETTINGS* tcpip, NCF_WIRELESS_SETTINGS* wireless);
    int GetSettingsByHndl(CPortSupport* port, NCF_TCPIP_SETTINGS* tcpip, NCF_WIRELESS_SETTINGS* wireless);
    int SetSettings(const uint8_t* mac, uint32_t address, const NCF_TCPIP_SETTINGS* tcpip,
                    const NCF_WIRELESS_SETTINGS* wireless, const QString& password, const QString& newPassword);
    int SetSettingsByHndl(CPortSupport* port, const NCF_TCPIP_SETTINGS* tcpip, const NCF_WIRELESS_SETTINGS* wireless,
                          const QString& password, const QString& newPassword);

    int SetLocation(uint32_t address, const QString& location, const QString& password);
    int SetLocationByHndl(CPortSupport* port, const QString& location, const QString& password);
    int SetAdmin(uint32_t address, const QString& admin, const QString& password);
    int SetAdminByHndl(CPortSupport* port, const QString& admin, const QString& password);
    int GetLocation(uint32_t address, QString& location);
    int GetAdmin(uint32_t address, QString& admin);
    int GetLocationByHndl(CPortSupport* port, QString& location);
    int GetAdminByHndl(CPortSupport* port, QString& admin);
    // The same texts byte for byte as the device sent them, for callers that keep the bytes
    // (the sheet's pages, the command line's terminal output).
    int GetLocation(uint32_t address, std::string& location);
    int GetAdmin(uint32_t address, std::string& admin);
    int GetLocationByHndl(CPortSupport* port, std::string& location);
    int GetAdminByHndl(CPortSupport* port, std::string& admin);

    // The MAC, null or not, passes through: the library always uses a broadcast-enabled
    // socket here and filters by the MAC when one is given.
    int ChangePasswd(const uint8_t* mac, uint32_t address, const QString& password, const QString& newPassword);
    int ChangePasswdByHndl(CPortSupport* port, const QString& password, const QString& newPassword);

    int ResetFactoryDefault(uint32_t address, const QString& password);
    int ResetFactoryDefaultByHndl(CPortSupport* port, const QString& password);
    int ResetFactoryDefaultByMAC(const uint8_t* mac, uint32_t address, const QString& password);

    // `mac` (null or not) chooses how the device is addressed; `requestMac` is the MAC
    // written into the request.
    int SetModelName(const uint8_t* mac, uint32_t address, const QString& modelName, const uint8_t* requestMac,
                     const QString& password);

    // Lists the ports of a kind ("USB" or "COM"): the number found, or an error.
    int ListPort(const QString& kind);
    // Name and device path of entry `index` of the last listing; both empty on an error
    // (-9 for an index beyond the list).
    int GetPortEntry(int index, QString& name, QString& path);
};
