// Wireless functions: register-set word, capabilities, register sets A and B, security
// selection, WEP keys, passphrase and link status. Keys and passphrase are kept but no
// reply ever carries them.
#include "DeviceSim/SimDevice.h"

#include <bit>

#include "DeviceSim/SimRegisterBlocks.h"

namespace sim {
namespace {

constexpr uint32_t kRegisterSets = 0x00000050;
constexpr uint32_t kSetA = 0x00000051;
constexpr uint32_t kWepKeys = 0x00000052;
constexpr uint32_t kCapabilities = 0x00000060;
constexpr uint32_t kLinkStatus = 0x00000061;
constexpr uint32_t kSetBRadio = 0x00000062;
constexpr uint32_t kSetB = 0x00000063;
constexpr uint32_t kSecurity = 0x00000064;
constexpr uint32_t kPassphrase = 0x00000065;
constexpr uint16_t kHasSetA = 0x0001;
constexpr uint16_t kHasSetB = 0x0002;
constexpr int kWepSlots = 4;

Bytes MacOnly(const uint8_t mac[6]) { return Bytes(mac, mac + 6); }

// 6 the modes offered, 7-13 one byte per detail flag 0-6 (1 = offered), 15 flag 7.
Bytes CapabilitiesData(const WirelessSettings& w, const uint8_t mac[6])
{
    Writer out(16);
    out.PutBytes(0, mac, 6);
    out.Put8(6, w.commModeCaps);
    for (int bit = 0; bit < 7; ++bit)
        out.Put8(size_t(7 + bit), (w.detailCaps >> bit) & 1);
    out.Put8(15, (w.detailCaps >> 7) & 1);
    return out.bytes();
}

Bytes LinkStatusData(const LinkStatus& l, const uint8_t mac[6])
{
    Writer out(84);
    out.PutBytes(0, mac, 6);
    out.Put8(6, l.mode);
    out.Put16(7, l.dataRate);
    out.Put8(9, l.channel);
    out.Put8(10, l.noise);
    out.Put8(11, l.signal);
    out.PutBytes(12, l.bssid, 6);
    out.PutText(18, l.ssid, 32);
    out.Put8(50, l.physicalType);
    out.PutText(51, l.extraText, 32);
    out.Put8(83, l.extra);
    return out.bytes();
}

// WEP keys: 6 zero, 7 key mask, 8 count, 9 key length, 10 the keys in slot order.
bool TakeWepKeys(const Request& r, WirelessSettings& w)
{
    const unsigned mask = r.D8(7) & 0x0F;
    const size_t count = r.D8(8);
    const size_t length = r.D8(9);
    if (!r.Has(10) || count != size_t(std::popcount(mask)) || !r.Has(10 + count * length))
        return false;
    size_t at = 10;
    for (int slot = 0; slot < kWepSlots; ++slot)
        if (mask & (1u << slot)) {
            w.wepKeys[size_t(slot)] = r.DBytes(at, length);
            at += length;
        }
    w.wepKeyLength = uint8_t(length);
    return true;
}

// Passphrase: 6 length, 7 the bytes.
bool TakePassphrase(const Request& r, WirelessSettings& w)
{
    const size_t length = r.D8(6);
    if (!r.Has(7 + length))
        return false;
    w.passphrase = r.DBytes(7, length);
    return true;
}

// Security selection: 6 authentication, 7 security, 8 key index from 0.
bool TakeSecurity(const Request& r, WirelessSettings& w)
{
    if (!r.Has(9))
        return false;
    w.authentication = r.D8(6);
    w.security = r.D8(7);
    w.keyIndex = r.D8(8);
    return true;
}

}  // namespace

void SimDevice::AddWirelessFunctions()
{
    auto wireless = [this]() -> WirelessSettings& { return StateLocked().settings.wireless; };
    const uint8_t* mac = m_config.mac;

    On('Q', kRegisterSets, [=](const Request&, Answer& a) {
        Writer out(8);
        out.PutBytes(0, mac, 6);
        out.Put16(6, wireless().registerSets);
        a.data = out.bytes();
        return true;
    });
    On('Q', kCapabilities, [=](const Request&, Answer& a) {
        a.data = CapabilitiesData(wireless(), mac);
        return true;
    });
    On('Q', kLinkStatus, [=, this](const Request&, Answer& a) {
        const LinkStatus& link = StateLocked().settings.link;
        a.result = link.result;
        a.data = LinkStatusData(link, mac);
        return true;
    });

    // A block that the client reads and writes back: answered only when the device has
    // its register set; a set is kept inside the window when it is long enough.
    struct Block {
        uint32_t function;
        uint16_t registerSet;  // 0: every wireless device
        // null: a write-only block (keys), whose set reply carries only the MAC
        Bytes (*data)(const WirelessSettings&, const uint8_t*);
        bool (*take)(const Request&, WirelessSettings&);
    };
    const Block blocks[] = {
        {kSetA, kHasSetA, SetAData, TakeSetA}, {kSetBRadio, kHasSetB, SetBRadioData, TakeSetBRadio},
        {kSetB, kHasSetB, SetBData, TakeSetB}, {kSecurity, 0, SecurityData, TakeSecurity},
        {kWepKeys, 0, nullptr, TakeWepKeys},   {kPassphrase, 0, nullptr, TakePassphrase},
    };
    for (const Block& b : blocks) {
        auto present = [=]() { return b.registerSet == 0 || (wireless().registerSets & b.registerSet) != 0; };
        if (b.data)
            On('Q', b.function, [=](const Request&, Answer& a) {
                if (!present())
                    return false;
                a.data = b.data(wireless(), mac);
                return true;
            });
        On('S', b.function, [=, this](const Request& r, Answer& a) {
            if (!present() || !IsForMe(r, 0))
                return false;
            if (!RefusedOutsideWindow(a)) {
                if (b.take(r, wireless()))
                    ChangedLocked();
                else
                    a.result = kResultInvalid;
            }
            a.data = b.data ? b.data(wireless(), mac) : MacOnly(mac);
            return true;
        });
    }
}

}  // namespace sim
