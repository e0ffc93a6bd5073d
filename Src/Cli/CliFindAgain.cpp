#include "CliFindAgain.h"

#include <arpa/inet.h>

#include <algorithm>
#include <bit>
#include <cctype>
#include <cstring>

#include "CliOptions.h"

namespace cli {
namespace {

const NCF_TCPIP_SETTINGS& SettingsAfterWrite(const TransmitDevice& device, const CTransmitSequence& sequence)
{
    const bool written = (sequence.m_nChangeMask & CHG_TCPIP) != 0 && sequence.m_tcpip.dwIPAddress != 0 &&
                         sequence.m_tcpip.dwSubnetMask != 0;
    return written ? sequence.m_tcpip : device.tcpip;
}

bool IsPort(const DeviceTarget& t) { return t.port.kind != PortTarget::Kind::None; }

// "NETWORK/PREFIX", or "NETWORK/MASK" for a mask that is no prefix.
std::string SubnetText(uint32_t address, uint32_t mask)
{
    const uint32_t bits = ntohl(mask);
    const int prefix = std::popcount(bits);
    const bool contiguous = prefix == 32 || bits == ~(0xFFFFFFFFu >> prefix);
    return AddressText(address & mask) + "/" + (contiguous ? std::to_string(prefix) : AddressText(mask));
}

bool PlainWord(const std::string& word)
{
    return !word.empty() && std::all_of(word.begin(), word.end(), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || std::strchr(":._-/", c);
    });
}

}  // namespace

uint32_t FindAgainDestination(const TransmitDevice& device, const CTransmitSequence& sequence)
{
    const NCF_TCPIP_SETTINGS& after = SettingsAfterWrite(device, sequence);
    if (after.dwIPAddress == 0 || after.dwSubnetMask == 0 || after.dwSubnetMask == 0xFFFFFFFFu)
        return 0xFFFFFFFFu;
    return after.dwIPAddress | ~after.dwSubnetMask;  // byte by byte, so in any byte order
}

std::string FindAgainCommand(const TransmitCommand& command, const TransmitDevice& device,
                             const CTransmitSequence& sequence)
{
    if (IsPort(command.target))
        return PlainWord(command.target.text) ? "kestrone info " + command.target.text : "kestrone ports";
    const uint32_t through = device.record.NicInfo.dwReserved;
    if (through == 0xFFFFFFFFu)
        return "kestrone discover";
    const NCF_TCPIP_SETTINGS& after = SettingsAfterWrite(device, sequence);
    if (after.dwSubnetMask != 0 && (after.dwIPAddress | ~after.dwSubnetMask) == through)
        return "kestrone discover --subnet " + SubnetText(after.dwIPAddress, after.dwSubnetMask);
    return "kestrone info --mac " + MacText(device.record.NicInfo.abMACAddress) + " --via " + AddressText(through);
}

std::vector<std::string> NotFoundAgainLines(const TransmitCommand& command, const TransmitDevice& device,
                                            const CTransmitSequence& sequence, const CommandStrings& strings)
{
    const NCF_NIC_INFO& nic = device.record.NicInfo;
    const std::string where =
        IsPort(command.target)
            ? strings.Message(21004, {QString::fromStdString(command.target.text)})
            : strings.Message(21003, {QString::fromStdString(MacText(nic.abMACAddress)),
                                      QString::fromStdString(AddressText(nic.dwReserved))});
    return {where, strings.Message(21005, {QString::fromStdString(FindAgainCommand(command, device, sequence))})};
}

}  // namespace cli
