/*
 * Converts between the entries of the settings pages and the fields of the device records.
 * IpModeOf reads a method word into a mode and IpMethodFor builds such a word from a mode, while
 * the key functions fill the key data that WEP slots and the passphrase share.
 */
#include "transmit/SettingsRecords.h"

#include <cstring>

#include "transmit/SettingsValidation.h"

namespace {

constexpr uint16_t kMethodMask = 0x0007;  // RARP, BOOTP, DHCP
constexpr uint16_t kDhcp = 0x0004, kBootp = 0x0002, kRarp = 0x0001;
constexpr uint16_t kSetByPing = 0x0008, kApipa = 0x0010, kFixed = 0x8000;

int HexValue(char16_t c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return 0;
}

}  // namespace

int IpModeOf(const NCF_TCPIP_SETTINGS& fetched)
{
    const uint16_t supported = fetched.wIPMethodCaps & kMethodMask;
    const uint16_t current = fetched.wIPMethod & kMethodMask;
    // This comes before the comparison, since nothing supported and nothing current would
    // otherwise compare equal and give Auto.
    if (supported == 0)
        return IP_MODE_MANUAL;
    if (supported == current)
        return IP_MODE_AUTO;
    for (const auto& [bit, mode] : {std::pair{kDhcp, IP_MODE_DHCP}, {kBootp, IP_MODE_BOOTP}, {kRarp, IP_MODE_RARP}})
        if (supported & current & bit)
            return mode;
    return IP_MODE_MANUAL;
}

uint16_t IpMethodFor(int mode, uint16_t caps, bool apipa, bool setByPing)
{
    uint16_t method = 0;
    switch (mode) {
    case IP_MODE_AUTO: method = caps & kMethodMask; break;
    case IP_MODE_DHCP: method = kDhcp; break;
    case IP_MODE_BOOTP: method = kBootp; break;
    case IP_MODE_RARP: method = kRarp; break;
    default: break;
    }
    // Auto with DHCP as the sole capability also ends up as plain DHCP and gets no fixed bit; with
    // all three methods it becomes 0x8007.
    if (method != kDhcp)
        method |= kFixed;
    // The set-by-ping bit must be added after this test, or a manual method would no longer equal
    // kFixed and would gain APIPA. BOOTP with APIPA gives 0x8012.
    if (method != kFixed && apipa)
        method |= kApipa;
    if (setByPing)
        method |= kSetByPing;
    return method;
}

void PutWepKey(NCF_WIRELESS_SETTINGS& record, int slot, const QString& key, bool hex)
{
    if (key.isEmpty() || slot < 0 || slot >= kWepSlots)
        return;
    uint8_t* at = record.abKeyData + slot * kWepSlotBytes;
    std::memset(at, 0, kWepSlotBytes);
    at[0] = 1;
    // The record's bKeyLength must be set before this call, because it limits how many bytes are
    // stored.
    const int room = std::min<int>(record.bKeyLength, kWepSlotBytes - 1);
    if (hex) {
        const QString digits = key.toUpper();
        // Digits are taken in pairs, so "1A2B" gives 0x1A and 0x2B, and an odd last digit is
        // dropped.
        for (int i = 0; i + 1 < digits.size() && i / 2 < room; i += 2)
            at[1 + i / 2] = uint8_t(HexValue(digits[i].unicode()) << 4 | HexValue(digits[i + 1].unicode()));
    } else {
        const QByteArray bytes = key.toLocal8Bit();
        std::memcpy(at + 1, bytes.constData(), std::min<size_t>(size_t(bytes.size()), size_t(room)));
    }
}

void PutPassphrase(NCF_WIRELESS_SETTINGS& record, const QString& passphrase)
{
    const QByteArray bytes = passphrase.toLocal8Bit();
    const size_t length = std::min<size_t>(size_t(bytes.size()), sizeof record.abKeyData);
    // Clearing the whole field also wipes any WEP slots, which occupy the same bytes.
    std::memset(record.abKeyData, 0, sizeof record.abKeyData);
    std::memcpy(record.abKeyData, bytes.constData(), length);
    record.bKeyLength = uint8_t(length);
}

uint8_t PreSharedKeySecurity(const NCF_WIRELESS_SETTINGS& fetched, uint8_t commMode)
{
    const uint16_t caps = commMode == 0 ? fetched.wSecurityCapsAdhoc : fetched.wSecurityCapsInfra;
    return (caps & 0x08) ? 4 : 3;
}
