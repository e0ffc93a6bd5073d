// The follow-up queries that fill a reply record: interface-board status in its short
// and long form, and printer information.
#include <cstring>

#include "NcfFrame.h"
#include "SearchFunc.h"

namespace {

constexpr uint32_t kIfbInfoFunction = 0x03000000;
constexpr uint32_t kIfbStatusFunction = 0x03000001;
constexpr uint32_t kPrinterInfoFunction = 0x02000001;
constexpr uint16_t kIfbInfoDataLength = 134;  // the MAC and 128 zero bytes

// The status of a device that cannot be asked: no status number, no texts.
NCF_IFB_STATUS BlankStatus()
{
    NCF_IFB_STATUS status{};
    std::memset(status.abStatus, 0xFF, sizeof status.abStatus);
    return status;
}

}  // namespace

bool CSearchFunc::QueryIfbStatusShort(SEARCH_REPLY& rec, bool reachable)
{
    const int length = QueryDevice(rec, reachable, BuildRequest('Q', kIfbStatusFunction, 0));
    if (!Succeeded(rec, length))
        return false;
    // Fields beyond a short reply come out zero.
    const ncf::ByteReader reply(m_abRecv, size_t(length));
    rec.ifbStatus = NCF_IFB_STATUS{};
    reply.Text(20, 32, rec.ifbStatus.szInterfaceName);
    reply.Copy(52, 4, rec.ifbStatus.abStatus);
    reply.Text(56, 128, rec.ifbStatus.szPrinterModel);
    return true;
}

bool CSearchFunc::QueryIfbStatusLong(SEARCH_REPLY& rec, bool reachable)
{
    if (!reachable) {
        // The long query has no broadcast form: a device elsewhere gets the blank status.
        rec.ifbStatus = BlankStatus();
        return true;
    }
    const int request = BuildRequest('Q', kIfbInfoFunction, kIfbInfoDataLength);
    std::memcpy(m_abSend + 14, rec.abMACAddress, 6);
    const int length = QueryDevice(rec, true, request);
    if (!Succeeded(rec, length))
        return false;
    const ncf::ByteReader reply(m_abRecv, size_t(length));
    rec.ifbStatus = NCF_IFB_STATUS{};
    reply.Copy(15, 4, rec.ifbStatus.abStatus);
    reply.Text(19, 128, rec.ifbStatus.szPrinterModel);
    return true;
}

bool CSearchFunc::QueryModelInfo(SEARCH_REPLY& rec, bool reachable)
{
    MODEL_INFO& info = rec.modelInfo;
    info = MODEL_INFO{};
    info.bInfoByte = 0xFF;
    info.wInfoWord = 0x00FF;

    const int n = QueryDevice(rec, reachable, BuildRequest('Q', kPrinterInfoFunction, 0));
    if (!Succeeded(rec, n))
        return false;
    // Datagram offsets: 14 MAC, 20 byte, 21 word, 23 length L of the first block, which
    // holds L - 2 bytes (none when L is 0) from 25; the printer model text follows it.
    const ncf::ByteReader reply(m_abRecv, size_t(n));
    const int blockLength = reply.Be16(23);
    const int first = blockLength == 0 ? 0 : blockLength - 2;
    const int rest = n - 25 - first;
    if (first < 0 || rest < 0)
        return false;
    reply.Copy(14, 6, info.abMACAddress);
    info.bInfoByte = reply.U8(20);
    info.wInfoWord = reply.Be16(21);
    info.wBlockLength = uint16_t(blockLength);
    if (n <= 25)
        return true;

    const int room = int(sizeof info.abData);
    if (first > 0) {
        if (first > room)
            return false;
        reply.Copy(25, size_t(first), info.abData);
        info.wFirstLength = uint16_t(first);
    }
    if (rest > 0) {
        if (rest > room - first)
            return false;
        reply.Copy(size_t(25 + first), size_t(rest), info.abData + first);
        info.wModelOffset = uint16_t(first);
    }
    return true;
}
