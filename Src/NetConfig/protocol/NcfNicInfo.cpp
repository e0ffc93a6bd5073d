// NIC information: the interface's identity, and the first step of every settings read.
#include <cstring>

#include "protocol/NcfFrame.h"
#include "protocol/NcfNicInfo.h"
#include "protocol/NcfState.h"
#include "protocol/NcfTrace.h"
#include "protocol/NcfTransport.h"

namespace ncf {

namespace {
// Datagram offset of the MAC: 14 header bytes plus data offset 40, where FillNicInfo reads it.
constexpr int kNicMacPosition = 54;
// 14 header bytes plus data bytes 0-53. Data bytes 54, 55 and 57 lie beyond this minimum, so an
// accepted reply may lack them.
constexpr int kNicMinReply = 68;
constexpr uint16_t kExtendedBlock = 0xE000;
constexpr uint8_t kWirelessKind = 2;
}  // namespace

int NICInfo(const Target& target)
{
    TraceName("NICInfo");
    LibraryState& s = State();
    const int length = BuildRequest('Q', FN_NIC_INFO, 0);
    const int received = SendRecv(target, length, kNicMacPosition);
    if (received < 0)
        return received;
    if (received < kNicMinReply)
        return NCF_ERR_SHORT;
    const ByteReader data = ReplyData();
    // Data byte 55 is datagram byte 69, so the reply needs at least 70 bytes to count as wireless.
    // A 68-byte reply gives 0 even with result word 0xE000.
    s.wireless = s.lastResult == kExtendedBlock && Reply().Holds(69, 1) && data.U8(55) == kWirelessKind ? 1 : 0;
    return NCF_OK;
}

NicExtras LastNicExtras()
{
    // Reads the receive buffer, so call it before another exchange replaces the NIC reply. Bytes
    // the reply does not reach come back as 0.
    const ByteReader data = ReplyData();
    return NicExtras{data.U8(54), data.U8(57)};
}

static int FillNicInfo(Channel channel, NCF_NIC_INFO* info, bool addressFromReply)
{
    if (!info)
        return NCF_ERR_INVALID;
    // Cleared before anything can fail, so after a channel or query error the caller finds zeros.
    memset(info, 0, sizeof *info);
    if (int rc = channel.Open(); rc != NCF_OK)
        return rc;
    if (int rc = NICInfo(channel.target()); rc != NCF_OK)
        return rc;

    LibraryState& s = State();
    const ByteReader data = ReplyData();
    data.Copy(40, 6, info->abMACAddress);
    // A port has no IP address to report. For a query by MAC the address is taken from the sender
    // of the reply, otherwise from the one the caller gave.
    if (channel.target().port)
        info->dwIPAddress = kBroadcast;
    else
        info->dwIPAddress = addressFromReply ? s.lastReplySource : channel.target().address;
    info->dwReserved = 0;
    // Text adds a terminator, so szModelName needs room for 33 bytes.
    data.Text(0, 32, info->szModelName);
    info->wHardwareVersion = data.Be16(36);
    info->wSoftwareVersion = data.Be16(38);
    info->bWireless = s.wireless;
    return NCF_OK;
}

}  // namespace ncf

int NCFGetNICInfo(uint32_t address, NCF_NIC_INFO* info)
{
    ncf::TraceName("NCFGetNICInfo");
    return ncf::FillNicInfo(ncf::Channel::ByIP(address), info, false);
}

int NCFGetNICInfoByMAC(const uint8_t* mac, uint32_t address, NCF_NIC_INFO* info)
{
    ncf::TraceName("NCFGetNICInfoByMAC");
    if (!mac)
        return NCF_ERR_INVALID;
    return ncf::FillNicInfo(ncf::Channel::ByMAC(mac, address), info, true);
}

int NCFGetNICInfoByHndl(CPortSupport* port, NCF_NIC_INFO* info)
{
    ncf::TraceName("NCFGetNICInfoByHndl");
    if (!port)
        return NCF_ERR_INVALID;
    return ncf::FillNicInfo(ncf::Channel::ByPort(port), info, false);
}
