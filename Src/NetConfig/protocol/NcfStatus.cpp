// Status queries: the wireless link status and the interface-board status (with the
// fall-back to the older board information query).
#include <cstring>

#include "protocol/NcfFrame.h"
#include "protocol/NcfState.h"
#include "protocol/NcfTrace.h"
#include "protocol/NcfTransport.h"

namespace ncf {
namespace {

// Fields beyond a short reply read as zero: the reader is bounded by what was received.
int WiFiStatus(Channel channel, NCF_WIFI_STATUS* status)
{
    TraceName("NCFGetWiFiStatus");
    if (!status)
        return NCF_ERR_INVALID;
    memset(status, 0, sizeof *status);
    if (int rc = channel.Open(); rc != NCF_OK)
        return rc;
    const int length = BuildRequest('Q', FN_WIFI_STATUS, 0);
    const int received = SendRecv(channel.target(), length, 14);
    if (received < 0)
        return received;
    if (State().lastResult != 0)
        return NCF_ERR_SHORT;
    const ByteReader d = ReplyData();
    status->bLinkMode = d.U8(6);
    d.Copy(7, 2, &status->wDataRate);  // kept in network order, as received
    status->bChannel = d.U8(9);
    status->bNoiseLevel = d.U8(10);
    status->bSignalLevel = d.U8(11);
    d.Copy(12, 6, status->abBSSID);
    d.Text(18, 32, status->szSSID);
    status->bPhysicalType = d.U8(50);
    d.Text(51, 32, status->szExtraText);
    status->bExtra = d.U8(83);
    return NCF_OK;
}

int IfbStatus(Channel channel, NCF_IFB_STATUS* status)
{
    if (!status)
        return NCF_ERR_INVALID;
    memset(status, 0, sizeof *status);
    if (int rc = channel.Open(); rc != NCF_OK)
        return rc;
    const Target& target = channel.target();
    int length = BuildRequest('Q', FN_IFB_STATUS, 0);
    int received = SendRecv(target, length, 14);
    if (received < 0)
        return received;
    if (State().lastResult == 0) {
        const ByteReader d = ReplyData();
        d.Text(6, 32, status->szInterfaceName);
        d.Copy(38, 4, status->abStatus);
        d.Text(42, 128, status->szPrinterModel);
        return NCF_OK;
    }
    // A board without the status function answers with a non-zero result word: ask the
    // older way, which carries these six bytes as they stand.
    static const uint8_t kOldQueryMarker[6] = {0x11, 0x22, 0x33, 0x44, 0x55, 0x66};
    length = BuildRequest('Q', FN_IFB_INFO, 134);
    RequestData(134).Bytes(0, kOldQueryMarker, sizeof kOldQueryMarker);
    received = SendRecv(target, length, 14);
    if (received < 0)
        return received;
    if (State().lastResult != 0)
        return NCF_ERR_SHORT;
    const ByteReader d = ReplyData();
    d.Copy(1, 4, status->abStatus);
    d.Text(5, 128, status->szPrinterModel);
    return NCF_OK;
}

}  // namespace
}  // namespace ncf

int NCFGetWiFiStatus(uint32_t address, NCF_WIFI_STATUS* status)
{
    return ncf::WiFiStatus(ncf::Channel::ByIP(address), status);
}

int NCFGetWiFiStatusByMAC(const uint8_t* mac, uint32_t address, NCF_WIFI_STATUS* status)
{
    if (!mac) {
        ncf::TraceName("NCFGetWiFiStatus");
        return NCF_ERR_INVALID;
    }
    return ncf::WiFiStatus(ncf::Channel::ByMAC(mac, address), status);
}

int NCFGetWiFiStatusByHndl(CPortSupport* port, NCF_WIFI_STATUS* status)
{
    if (!port) {
        ncf::TraceName("NCFGetWiFiStatus");
        return NCF_ERR_INVALID;
    }
    return ncf::WiFiStatus(ncf::Channel::ByPort(port), status);
}

int NCFGetIFBStatusByIP(uint32_t address, NCF_IFB_STATUS* status)
{
    ncf::TraceName("NCFGetIFBStatusByIP");
    return ncf::IfbStatus(ncf::Channel::ByIP(address), status);
}

int NCFGetIFBStatusByHndl(CPortSupport* port, NCF_IFB_STATUS* status)
{
    ncf::TraceName("NCFGetIFBStatusByHndl");
    if (!port)
        return NCF_ERR_INVALID;
    return ncf::IfbStatus(ncf::Channel::ByPort(port), status);
}
