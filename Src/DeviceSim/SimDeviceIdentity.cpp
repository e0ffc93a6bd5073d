// Identity and address functions: NIC information, the TCP/IP settings, and the location
// and administrator texts.
#include "DeviceSim/SimDevice.h"

namespace sim {
namespace {

constexpr uint32_t kNicInfo = 0x00000000;
constexpr uint32_t kLocation = 0x00000003;
constexpr uint32_t kAdmin = 0x00000004;
constexpr uint32_t kTcpIp = 0x00000010;
constexpr uint16_t kExtendedResult = 0xE000;
constexpr size_t kTextArea = 256;
constexpr size_t kTcpIpSetLength = 21;

Bytes TcpIpData(const DeviceSettings& s, const uint8_t mac[6])
{
    // 0 a byte the clients skip, 1 MAC, 7 method, 9 address, 13 mask, 17 gateway, 21 caps.
    Writer w(23);
    w.Put8(0, 0x01);
    w.PutBytes(1, mac, 6);
    w.Put16(7, s.ipMethod);
    w.Put32(9, s.address);
    w.Put32(13, s.subnetMask);
    w.Put32(17, s.gateway);
    w.Put16(21, s.ipMethodCaps);
    return w.bytes();
}

Bytes TextData(const std::string& text)
{
    Writer w(kTextArea);
    w.PutText(0, text, kTextArea);
    return w.bytes();
}

}  // namespace

void SimDevice::AddIdentityFunctions()
{
    On('Q', kNicInfo, [this](const Request&, Answer& a) {
        a.result = m_config.extended ? kExtendedResult : 0;
        a.data = NicInfoData();
        return true;
    });

    On('Q', kTcpIp, [this](const Request&, Answer& a) {
        a.data = TcpIpData(StateLocked().settings, m_config.mac);
        return true;
    });
    On('S', kTcpIp, [this](const Request& r, Answer& a) {
        if (!IsForMe(r, 1))
            return false;
        DeviceSettings& s = StateLocked().settings;
        if (!RefusedOutsideWindow(a)) {
            if (!r.Has(kTcpIpSetLength)) {
                a.result = kResultInvalid;
            } else {
                s.ipMethod = r.D16(7);
                s.address = r.D32(9);
                s.subnetMask = r.D32(13);
                s.gateway = r.D32(17);
                ChangedLocked();
            }
        }
        a.data = TcpIpData(s, m_config.mac);
        return true;
    });

    // The texts carry no MAC: whichever device has its window open takes them.
    for (const uint32_t function : {kLocation, kAdmin}) {
        auto text = [this, function]() -> std::string& {
            DeviceSettings& s = StateLocked().settings;
            return function == kLocation ? s.location : s.admin;
        };
        On('Q', function, [text](const Request&, Answer& a) {
            a.data = TextData(text());
            return true;
        });
        On('S', function, [this, text](const Request& r, Answer& a) {
            if (!RefusedOutsideWindow(a)) {
                // Room is kept for the terminator of the 256-byte area.
                text() = r.DText(0, kTextArea - 1);
                ChangedLocked();
            }
            a.data = TextData(text());
            return true;
        });
    }
}

}  // namespace sim
