/*
 * Works out where a restarted device is looked for, and words the messages and the command for one
 * that did not come back. Everything rests on the TCP/IP settings that hold after the write, and
 * on the destination kept in the record's dwReserved. Port targets bypass the network part and are
 * named by their own text.
 */
#include "Cli/CliFindAgain.h"

#include <arpa/inet.h>

#include <bit>

#include "Cli/CliOptions.h"
#include "diagnose/ShellQuote.h"

namespace cli {
namespace {

// Returns a reference into one of its two arguments, so the result must not outlive them.
const NCF_TCPIP_SETTINGS& SettingsAfterWrite(const TransmitDevice& device, const CTransmitSequence& sequence)
{
    // The written settings count only as a pair: an address without a mask, or the reverse, falls
    // back to what was read.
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

}  // namespace

uint32_t FindAgainDestination(const TransmitDevice& device, const CTransmitSequence& sequence)
{
    const NCF_TCPIP_SETTINGS& after = SettingsAfterWrite(device, sequence);
    // A mask of all ones would give the device's own address back, not a broadcast.
    if (after.dwIPAddress == 0 || after.dwSubnetMask == 0 || after.dwSubnetMask == 0xFFFFFFFFu)
        return 0xFFFFFFFFu;
    return after.dwIPAddress | ~after.dwSubnetMask;  // byte by byte, so in any byte order
}

std::string FindAgainCommand(const TransmitCommand& command, const TransmitDevice& device,
                             const CTransmitSequence& sequence)
{
    std::vector<std::string> words;
    const uint32_t through = device.record.NicInfo.dwReserved;
    const NCF_TCPIP_SETTINGS& after = SettingsAfterWrite(device, sequence);
    if (IsPort(command.target))
        words = {"kestrone", "info", command.target.text};
    else if (through == 0xFFFFFFFFu)
        words = {"kestrone", "discover"};
    else if (after.dwSubnetMask != 0 && (after.dwIPAddress | ~after.dwSubnetMask) == through)
        words = {"kestrone", "discover", "--subnet", SubnetText(after.dwIPAddress, after.dwSubnetMask)};
    else
        words = {"kestrone",          "info", "--mac", MacText(device.record.NicInfo.abMACAddress), "--via",
                 AddressText(through)};
    return kestrone::diagnose::ShellCommand(words);
}

std::string LookingAgainLine(const TransmitCommand& command, const TransmitDevice& device)
{
    const NCF_NIC_INFO& nic = device.record.NicInfo;
    if (IsPort(command.target))
        return "looking for it again on " + command.target.text;
    return "looking for it again by its MAC address " + MacText(nic.abMACAddress) + " through " +
           AddressText(nic.dwReserved);
}

std::vector<std::string> NotFoundAgainLines(const TransmitCommand& command, const TransmitDevice& device,
                                            const CTransmitSequence& sequence, const CommandStrings& strings)
{
    const NCF_NIC_INFO& nic = device.record.NicInfo;
    const std::string where = IsPort(command.target)
                                  ? strings.Message(21004, {QString::fromStdString(command.target.text)})
                                  : strings.Message(21003, {QString::fromStdString(MacText(nic.abMACAddress)),
                                                            QString::fromStdString(AddressText(nic.dwReserved))});
    return {where, strings.Message(21005, {QString::fromStdString(FindAgainCommand(command, device, sequence))})};
}

}  // namespace cli
