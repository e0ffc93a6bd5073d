// The reads of one device's current settings, by the way it is reached: by IP or by MAC on
// the network paths, through a port object of their own (opened for each read and closed
// after it) on the USB and serial paths. The opener makes them before the settings sheet
// shows; the print-server page's status refresh makes one on a worker while it is up.
//
// Thread contract: any one thread at a time, while nothing else uses the library. They touch
// no widget; a COM name is resolved through the serial port names the way carries.
#pragma once

#include <QString>

#include <cstdint>
#include <functional>
#include <optional>

#include "model/DeviceText.h"
#include "model/NCFFunc.h"
#include "model/PrinterInfo.h"
#include "ports/ComPortNaming.h"
#include "ports/PortTypes.h"

class CPortSupport;

namespace editor {

// How the device is reached. The pointed-to MAC and serial settings outlive the reads.
struct DEVICE_WAY {
    int nPathType = PATH_WIRED_LAN;
    uint32_t dwAddress = 0;
    const uint8_t* pMacAddress = nullptr;  // null: by IP
    QString strPortName;
    const COM_SETTINGS* pComSettings = nullptr;
    std::optional<int> nMaxTimeout;  // the main window's search wait, set before each read
    ports::ComPortNames comNames;    // the string table's serial port names
};

class CDeviceReads {
public:
    explicit CDeviceReads(DEVICE_WAY way) : m_way(std::move(way)) {}

    // 0 or the library's error; -255 for a path outside 0-3 or a port that does not open.
    // The texts as the device's bytes with the text shown for them (empty on a failure).
    int FetchLocation(kestrone::CDeviceText& out);
    int FetchAdminName(kestrone::CDeviceText& out);
    int FetchTcpipSettings(NCF_TCPIP_SETTINGS& out);
    int FetchWirelessSettings(NCF_WIRELESS_SETTINGS& out);
    // Zeroes `out` first; -255 without asking on the wired path.
    int FetchWiFiStatus(NCF_WIFI_STATUS& out);

private:
    using NetworkRead = std::function<int(CNCFFunc& adapter)>;
    using PortRead = std::function<int(CNCFFunc& adapter, CPortSupport* port)>;

    // One read by the path: the network form or the port form.
    int Fetch(const NetworkRead& network, const PortRead& port);
    int FetchOverPort(const PortRead& read);

    DEVICE_WAY m_way;
    CNCFFunc m_adapter;
};

// The wireless link status read of one device (CDeviceReads::FetchWiFiStatus); it may run on
// a worker and touches no widget.
using WiFiStatusRead = std::function<int(NCF_WIFI_STATUS& out)>;
// The status read by `way`, which it keeps a copy of (the MAC and serial settings too), so it
// may outlive what `way` points to.
WiFiStatusRead WiFiStatusReadBy(const DEVICE_WAY& way);

}  // namespace editor
