#include "SimRegisterBlocks.h"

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
    w.PutBytes(0, mac, 6);
    return w;
}

// Keeps the written bytes (first `written` of the block) in the stored block.
void KeepWritten(const Request& set, size_t written, size_t length, Bytes& block)
{
    if (block.size() < length)
        block.resize(length, 0);
    for (size_t i = 0; i < written; ++i)
        block[i] = set.D8(i);
}

}  // namespace

Bytes SetAData(const WirelessSettings& s, const uint8_t mac[6])
{
    Writer w = FromBlock(s.setABlock, kSetALength, mac);
    w.Put8(6, s.commMode);
    w.Put8(7, s.channel);
    w.PutText(8, s.ssid, 32);
    w.Put8(40, s.powerSave);
    w.Put8(41, s.rateCode);
    w.Put8(43, s.rtsEnable);
    w.Put16(44, s.rtsThreshold);
    w.Put8(46, s.fragmentEnable);
    w.Put16(47, s.fragmentThreshold);
    w.Put8(49, s.roamingEnable);
    w.Put8(50, s.roamingDensity);
    w.Put16(55, s.channelCaps);
    return w.bytes();
}

bool TakeSetA(const Request& set, WirelessSettings& s)
{
    if (!set.Has(kSetAWritten))
        return false;
    KeepWritten(set, kSetAWritten, kSetALength, s.setABlock);
    s.commMode = set.D8(6);
    s.channel = set.D8(7);
    s.ssid = set.DText(8, 32);
    s.powerSave = set.D8(40);
    s.rateCode = set.D8(41);
    s.rtsEnable = set.D8(43);
    s.rtsThreshold = set.D16(44);
    s.fragmentEnable = set.D8(46);
    s.fragmentThreshold = set.D16(47);
    s.roamingEnable = set.D8(49);
    s.roamingDensity = set.D8(50);
    return true;
}

size_t SetBEntries(const WirelessSettings& s)
{
    return std::max<size_t>(s.entryCount, size_t(s.entryIndex) + 1);
}

Bytes SetBRadioData(const WirelessSettings& s, const uint8_t mac[6])
{
    Writer w = FromBlock(s.setBRadioBlock, kSetBRadioHead + kSetBEntry * SetBEntries(s), mac);
    w.Put8(6, s.moduleParam);
    w.Put8(7, s.txRate);
    w.Put8(8, s.channel);
    w.Put8(9, s.entryIndex);
    const size_t entry = kSetBRadioHead + kSetBEntry * s.entryIndex;
    w.Put32(entry + 33, s.rateCaps);
    w.Put16(entry + 37, s.channelCaps);
    return w.bytes();
}

bool TakeSetBRadio(const Request& set, WirelessSettings& s)
{
    if (!set.Has(kSetBRadioWritten))
        return false;
    KeepWritten(set, kSetBRadioWritten, kSetBRadioHead, s.setBRadioBlock);
    s.moduleParam = set.D8(6);
    s.txRate = set.D8(7);
    s.channel = set.D8(8);
    return true;
}

Bytes SetBData(const WirelessSettings& s, const uint8_t mac[6])
{
    Writer w = FromBlock(s.setBBlock, kSetBLength, mac);
    w.Put8(6, s.commMode);
    w.PutText(7, s.ssid, 32);
    w.Put8(39, s.powerSave);
    w.Put8(41, s.rtsEnable);
    w.Put16(42, s.rtsThreshold);
    w.Put8(44, s.fragmentEnable);
    w.Put16(45, s.fragmentThreshold);
    w.Put8(47, s.roamingEnable);
    w.Put8(48, s.roamingDensity);
    return w.bytes();
}

bool TakeSetB(const Request& set, WirelessSettings& s)
{
    if (!set.Has(kSetBLength))
        return false;
    KeepWritten(set, kSetBLength, kSetBLength, s.setBBlock);
    s.commMode = set.D8(6);
    s.ssid = set.DText(7, 32);
    s.powerSave = set.D8(39);
    s.rtsEnable = set.D8(41);
    s.rtsThreshold = set.D16(42);
    s.fragmentEnable = set.D8(44);
    s.fragmentThreshold = set.D16(45);
    s.roamingEnable = set.D8(47);
    s.roamingDensity = set.D8(48);
    return true;
}

Bytes SecurityData(const WirelessSettings& s, const uint8_t mac[6])
{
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
