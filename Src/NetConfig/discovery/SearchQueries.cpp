// The follow-up queries that fill a reply record: the reachability check, interface-board
// status in its short and long form, and printer information.
#include "discovery/FollowUpQueries.h"

#include <cstring>

#include "model/MainWindowLink.h"
#include "protocol/NcfFrame.h"

namespace followup {
namespace {

constexpr uint32_t kNicInfoFunction = 0x00000000;
constexpr uint32_t kIfbInfoFunction = 0x03000000;
constexpr uint32_t kIfbStatusFunction = 0x03000001;
constexpr uint32_t kPrinterInfoFunction = 0x02000001;
constexpr uint16_t kIfbInfoDataLength = 134;  // the MAC and 128 zero bytes
constexpr int kDefaultTimeoutMs = 6000;

// The status of a device that cannot be asked: no status number, no texts.
NCF_IFB_STATUS BlankStatus()
{
    NCF_IFB_STATUS status{};
    std::memset(status.abStatus, 0xFF, sizeof status.abStatus);
    return status;
}

// The reply came from the device with result word 0.
bool Succeeded(const SEARCH_REPLY& rec, const ExchangeEnd& end)
{
    return end.length > 0 && end.result == 0 && end.from == rec.dwFrom;
}

bool ReadStatusShort(SEARCH_REPLY& rec, const ncf::ByteReader& reply)
{
    // Fields beyond a short reply come out zero.
    rec.ifbStatus = NCF_IFB_STATUS{};
    reply.Text(20, 32, rec.ifbStatus.szInterfaceName);
    reply.Copy(52, 4, rec.ifbStatus.abStatus);
    reply.Text(56, 128, rec.ifbStatus.szPrinterModel);
    return true;
}

bool ReadStatusLong(SEARCH_REPLY& rec, const ncf::ByteReader& reply)
{
    rec.ifbStatus = NCF_IFB_STATUS{};
    reply.Copy(15, 4, rec.ifbStatus.abStatus);
    reply.Text(19, 128, rec.ifbStatus.szPrinterModel);
    return true;
}

bool ReadModelInfo(MODEL_INFO& info, const ncf::ByteReader& reply, int n)
{
    // Datagram offsets: 14 MAC, 20 byte, 21 word, 23 length L of the first block, which
    // holds L - 2 bytes (none when L is 0) from 25; the printer model text follows it.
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

}  // namespace

Destination DestinationOf(Query query, const SEARCH_REPLY& rec, bool reachable)
{
    if (reachable || query == Query::kCheck)
        return {rec.dwFrom, nullptr, false};
    return {rec.dwTarget, rec.abMACAddress, true};
}

int BuildRequest(Query query, const SEARCH_REPLY& rec, bool reachable, uint8_t* out)
{
    uint32_t function = kNicInfoFunction;
    uint16_t dataLength = 0;
    if (query == Query::kStatusShort)
        function = kIfbStatusFunction;
    else if (query == Query::kModelInfo)
        function = kPrinterInfoFunction;
    else if (query == Query::kStatusLong)
        function = kIfbInfoFunction, dataLength = kIfbInfoDataLength;
    std::memset(out, 0, kLongestRequest);
    ncf::ByteWriter w(out, kLongestRequest);
    w.Bytes(0, ncf::kMagic, ncf::kMagicLength);
    w.U8(5, uint8_t(DestinationOf(query, rec, reachable).broadcast ? 'P' : 'Q'));
    w.Be32(6, function);
    w.Be16(12, dataLength);
    if (query == Query::kStatusLong)
        w.Bytes(14, rec.abMACAddress, 6);
    return 14 + dataLength;
}

bool IsReplyTo(const uint8_t* reply, size_t length, const uint8_t* request, const uint8_t* mac)
{
    if (length < 14 || std::memcmp(reply, ncf::kMagic, ncf::kMagicLength) != 0)
        return false;
    const char letter = ncf::ReplyType(char(request[5]));
    if (letter == 0 || reply[5] != uint8_t(letter) || std::memcmp(reply + 6, request + 6, 4) != 0)
        return false;
    const ncf::ByteReader r(reply, length);
    // Board information replies with a result word above 0xFF00 are device errors, never answers.
    if (ncf::ByteReader(request, 14).Be32(6) == kIfbInfoFunction && r.Be16(10) > 0xFF00)
        return false;
    return !mac || (r.Holds(14, 6) && std::memcmp(reply + 14, mac, 6) == 0);
}

bool IsOwnAnswer(const SEARCH_REPLY& rec, const ExchangeEnd& end)
{
    if (end.length <= 0 || end.from != rec.dwFrom)
        return false;
    if (end.result != 0 && end.result != NVCP_RESULT_EXTENDED)
        return false;
    // The device's MAC at datagram offset 54; a reply too short to hold it is no answer.
    const ncf::ByteReader reply(end.reply, size_t(end.length));
    return reply.Holds(54, 6) && std::memcmp(end.reply + 54, rec.abMACAddress, 6) == 0;
}

bool AnsweredUnasked(Query query, SEARCH_REPLY& rec, bool reachable)
{
    if (query != Query::kStatusLong || reachable)
        return false;
    rec.ifbStatus = BlankStatus();
    return true;
}

bool ReadReply(Query query, SEARCH_REPLY& rec, const ExchangeEnd& end)
{
    if (query == Query::kCheck)
        return IsOwnAnswer(rec, end);
    if (query == Query::kModelInfo) {
        // Cleared whatever the exchange gave, so a failed query leaves no earlier reply's facts.
        rec.modelInfo = MODEL_INFO{};
        rec.modelInfo.bInfoByte = 0xFF;
        rec.modelInfo.wInfoWord = 0x00FF;
    }
    if (!Succeeded(rec, end))
        return false;
    const ncf::ByteReader reply(end.reply, size_t(end.length));
    if (query == Query::kStatusShort)
        return ReadStatusShort(rec, reply);
    if (query == Query::kStatusLong)
        return ReadStatusLong(rec, reply);
    return ReadModelInfo(rec.modelInfo, reply, end.length);
}

int ExchangeTimeoutMs(const IMainWindowLink* link)
{
    return link ? link->GetSearchTimeout() * 1000 : kDefaultTimeoutMs;
}

}  // namespace followup
