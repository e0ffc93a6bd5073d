#include "editor/DeviceReads.h"

#include <array>
#include <cstring>
#include <memory>
#include <optional>

#include "transmit/TransmitPort.h"

namespace editor {

int CDeviceReads::Fetch(const NetworkRead& network, const PortRead& port)
{
    if (m_way.nMaxTimeout)
        m_adapter.SetMaxTimeout(*m_way.nMaxTimeout);
    switch (m_way.nPathType) {
    case PATH_WIRED_LAN:
    case PATH_WIRELESS_LAN: return network(m_adapter);
    case PATH_USB:
    case PATH_SERIAL: return FetchOverPort(port);
    default: return NCF_ERR_OTHER;
    }
}

int CDeviceReads::FetchOverPort(const PortRead& read)
{
    // Opened for each read: a COM name is resolved to its device path through the main
    // window's COM names now, so a link changed since the search is followed.
    std::unique_ptr<CPortSupport> port =
        OpenDevicePort(m_way.nPathType, m_way.strPortName, m_way.pComSettings, m_way.comNames);
    if (!port)
        return NCF_ERR_OTHER;
    const CNCFFunc::ScopedLimits limits(CNCFFunc::PortLimits(m_way.nPathType == PATH_USB));
    return read(m_adapter, port.get());
}

namespace {

// The bytes `read` gives, kept with the text shown for them.
template <class Read>
int ReadDeviceText(kestrone::CDeviceText& out, Read read)
{
    std::string bytes;
    const int rc = read(bytes);
    out = kestrone::CDeviceText(std::move(bytes));
    return rc;
}

}  // namespace

int CDeviceReads::FetchLocation(kestrone::CDeviceText& out)
{
    return ReadDeviceText(out, [&](std::string& bytes) {
        return Fetch([&](CNCFFunc& a) { return a.GetLocation(m_way.dwAddress, bytes); },
                     [&](CNCFFunc& a, CPortSupport* p) { return a.GetLocationByHndl(p, bytes); });
    });
}

int CDeviceReads::FetchAdminName(kestrone::CDeviceText& out)
{
    return ReadDeviceText(out, [&](std::string& bytes) {
        return Fetch([&](CNCFFunc& a) { return a.GetAdmin(m_way.dwAddress, bytes); },
                     [&](CNCFFunc& a, CPortSupport* p) { return a.GetAdminByHndl(p, bytes); });
    });
}

int CDeviceReads::FetchTcpipSettings(NCF_TCPIP_SETTINGS& out)
{
    return Fetch([&](CNCFFunc& a) { return a.GetSettings(m_way.pMacAddress, m_way.dwAddress, &out, nullptr); },
                 [&](CNCFFunc& a, CPortSupport* p) { return a.GetSettingsByHndl(p, &out, nullptr); });
}

int CDeviceReads::FetchWirelessSettings(NCF_WIRELESS_SETTINGS& out)
{
    return Fetch([&](CNCFFunc& a) { return a.GetSettings(m_way.pMacAddress, m_way.dwAddress, nullptr, &out); },
                 [&](CNCFFunc& a, CPortSupport* p) { return a.GetSettingsByHndl(p, nullptr, &out); });
}

int CDeviceReads::FetchWiFiStatus(NCF_WIFI_STATUS& out)
{
    std::memset(&out, 0, sizeof out);
    if (m_way.nPathType == PATH_WIRED_LAN)
        return NCF_ERR_OTHER;
    return Fetch([&](CNCFFunc& a) { return a.GetWiFiStatus(m_way.pMacAddress, m_way.dwAddress, &out); },
                 [&](CNCFFunc& a, CPortSupport* p) { return a.GetWiFiStatusByHndl(p, &out); });
}

namespace {

// A way with its own copy of what it points to.
class CHeldWay {
public:
    explicit CHeldWay(const DEVICE_WAY& way) : m_way(way)
    {
        if (way.pMacAddress) {
            std::memcpy(m_mac.data(), way.pMacAddress, m_mac.size());
            m_way.pMacAddress = m_mac.data();
        }
        if (way.pComSettings) {
            m_com = *way.pComSettings;
            m_way.pComSettings = &*m_com;
        }
    }
    CHeldWay(const CHeldWay&) = delete;
    CHeldWay& operator=(const CHeldWay&) = delete;
    const DEVICE_WAY& Way() const { return m_way; }

private:
    DEVICE_WAY m_way;
    std::array<uint8_t, 6> m_mac{};
    std::optional<COM_SETTINGS> m_com;
};

}  // namespace

WiFiStatusRead WiFiStatusReadBy(const DEVICE_WAY& way)
{
    auto held = std::make_shared<const CHeldWay>(way);
    return [held](NCF_WIFI_STATUS& out) { return CDeviceReads(held->Way()).FetchWiFiStatus(out); };
}

}  // namespace editor
