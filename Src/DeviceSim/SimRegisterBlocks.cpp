#include "DeviceSim/SimRegisterBlocks.h"

#include <algorithm>

namespace sim {
namespace {

// Starts a reply block from the bytes last written, so bytes no field names go back as
// they came.
Writer FromBlock(const Bytes& block, size_t length, const uint8_t mac[6])
{
    Writer w(length);
    w.PutBytes(0, block.data(), std::min(block.size(), length));
    w.bytes().resize(length);
    // Written last, so the device's own MAC replaces whatever the set request had in bytes 0-5.
    w.PutBytes(0, mac, 6);
    return w;
}

// Keeps the written bytes (first `written` of the block) in the stored block.
void KeepWritten(const Request& set, size_t written, size_t length, Bytes& block)
{
    // The block only grows, and bytes from `written` on keep their values. Callers have checked
    // that the request holds `written` bytes, and `written` is never above `length`.
    if (block.size() < length)
        block.resize(length, 0);
    for (size_t i = 0; i < written; ++i)
        block[i] = set.D8(i);
}

// Where the settings that register sets A (0x51) and B (0x63) share lie in each block.
struct SettingsLayout {
    size_t commMode, ssid, powerSave, rtsEnable, rtsThreshold, fragmentEnable, fragmentThreshold, roamingEnable,
        roamingDensity;
};
// Set A has the channel at 7, so its 32-byte SSID fills 8-39 and power save follows at 40; in set
// B the SSID fills 7-38 and power save is at 39.
constexpr SettingsLayout kSetALayout = {6, 8, 40, 43, 44, 46, 47, 49, 50};
constexpr SettingsLayout kSetBLayout = {6, 7, 39, 41, 42, 44, 45, 47, 48};

void PutShared(Writer& w, const SettingsLayout& at, const WirelessSettings& s)
{
    w.Put8(at.commMode, s.commMode);
    w.PutText(at.ssid, s.ssid, 32);
    w.Put8(at.powerSave, s.powerSave);
    w.Put8(at.rtsEnable, s.rtsEnable);
    w.Put16(at.rtsThreshold, s.rtsThreshold);
    w.Put8(at.fragmentEnable, s.fragmentEnable);
    w.Put16(at.fragmentThreshold, s.fragmentThreshold);
    w.Put8(at.roamingEnable, s.roamingEnable);
    w.Put8(at.roamingDensity, s.roamingDensity);
}

// Mirrors PutShared: a field added to one has to be added to the other, or it would not survive a
// read and write back.
void TakeShared(const Request& r, const SettingsLayout& at, WirelessSettings& s)
{
    s.commMode = r.D8(at.commMode);
    s.ssid = r.DText(at.ssid, 32);
    s.powerSave = r.D8(at.powerSave);
    s.rtsEnable = r.D8(at.rtsEnable);
    s.rtsThreshold = r.D16(at.rtsThreshold);
    s.fragmentEnable = r.D8(at.fragmentEnable);
    s.fragmentThreshold = r.D16(at.fragmentThreshold);
    s.roamingEnable = r.D8(at.roamingEnable);
    s.roamingDensity = r.D8(at.roamingDensity);
}

}  // namespace

Bytes SetAData(const WirelessSettings& s, const uint8_t mac[6])
{
    Writer w = FromBlock(s.setABlock, kSetALength, mac);
    PutShared(w, kSetALayout, s);
    w.Put8(7, s.channel);
    w.Put8(41, s.rateCode);
    // Lies just past bytes 0-54, the part a set request can change, so the client cannot alter it.
    w.Put16(55, s.channelCaps);
    return w.bytes();
}

bool TakeSetA(const Request& set, WirelessSettings& s)
{
    if (!set.Has(kSetAWritten))
        return false;
    KeepWritten(set, kSetAWritten, kSetALength, s.setABlock);
    TakeShared(set, kSetALayout, s);
    s.channel = set.D8(7);
    s.rateCode = set.D8(41);
    return true;
}

size_t SetBEntries(const WirelessSettings& s) { return std::max<size_t>(s.entryCount, size_t(s.entryIndex) + 1); }

Bytes SetBRadioData(const WirelessSettings& s, const uint8_t mac[6])
{
    Writer w = FromBlock(s.setBRadioBlock, kSetBRadioHead + kSetBEntry * SetBEntries(s), mac);
    w.Put8(6, s.moduleParam);
    w.Put8(7, s.txRate);
    w.Put8(8, s.channel);
    w.Put8(9, s.entryIndex);
    // Entry 3 starts at 10 + 39 * 3 = 127, which puts the rates at 160 and the channels at
    // 164-165, the last bytes of a 166-byte reply.
    const size_t entry = kSetBRadioHead + kSetBEntry * s.entryIndex;
    w.Put32(entry + 33, s.rateCaps);
    w.Put16(entry + 37, s.channelCaps);
    return w.bytes();
}

bool TakeSetBRadio(const Request& set, WirelessSettings& s)
{
    if (!set.Has(kSetBRadioWritten))
        return false;
    // Only the head is stored. The entry index at 9 lies outside the written bytes and keeps the
    // device's own value.
    KeepWritten(set, kSetBRadioWritten, kSetBRadioHead, s.setBRadioBlock);
    s.moduleParam = set.D8(6);
    s.txRate = set.D8(7);
    s.channel = set.D8(8);
    return true;
}

Bytes SetBData(const WirelessSettings& s, const uint8_t mac[6])
{
    Writer w = FromBlock(s.setBBlock, kSetBLength, mac);
    PutShared(w, kSetBLayout, s);
    return w.bytes();
}

bool TakeSetB(const Request& set, WirelessSettings& s)
{
    if (!set.Has(kSetBLength))
        return false;
    KeepWritten(set, kSetBLength, kSetBLength, s.setBBlock);
    TakeShared(set, kSetBLayout, s);
    return true;
}

Bytes SecurityData(const WirelessSettings& s, const uint8_t mac[6])
{
    // No stored block here, because the set request has a different layout: TakeSecurity reads at
    // 6-8 the three values that are answered at 17-19.
    Writer w(kSecurityLength);
    w.PutBytes(0, mac, 6);
    w.Put16(6, s.securityCapsInfra);
    w.Put8(17, s.authentication);
    w.Put8(18, s.security);
    w.Put8(19, s.keyIndex);
    w.Put16(20, s.securityCapsAdhoc);
    return w.bytes();
}

}  // namespace sim
