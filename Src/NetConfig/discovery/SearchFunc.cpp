// What the worker does with one discovery answer.
#include "SearchFunc.h"

#include <cstring>

#include "NcfFrame.h"
#include "SearchPrnPos.h"

namespace {

constexpr uint32_t kNicInfoFunction = 0x00000000;
constexpr int kQueryAttempts = 2;
constexpr uint8_t kLevelPrinterInfo = 0x31;  // lowest software level that answers printer information
constexpr uint8_t kLevelIfbStatus = 0x34;    // lowest software level with the short board-status query

// Runs a query up to kQueryAttempts times, stopping at the first success.
template <typename Query>
bool Attempt(Query query)
{
    for (int i = 0; i < kQueryAttempts; ++i)
        if (query())
            return true;
    return false;
}

// The printer model text of a printer information record begins with "QX".
bool ModelTextIsQx(const MODEL_INFO& info)
{
    const size_t at = info.wModelOffset;
    return at + 2 <= sizeof info.abData && info.abData[at] == 'Q' && info.abData[at + 1] == 'X';
}

}  // namespace

void CSearchFunc::ProcessReply(const SEARCH_REPLY& received)
{
    // A stop makes the remaining exchanges fail at once; what they would have found is
    // unknown, so the answer is not stored with made-up facts.
    auto stopped = [this] { return m_pOwner && m_pOwner->StopRequested(); };
    SEARCH_REPLY rec = received;
    const bool reachable = CheckUnicast(rec);
    const int kind = DetermineInfoKind(rec);
    const bool extended = rec.wResult == NVCP_RESULT_EXTENDED;
    if (kind == INFO_KIND_MODEL) {
        if (!extended || rec.bSoftwareLevel < kLevelPrinterInfo)
            return;
        if (!Attempt([&] { return QueryModelInfo(rec, reachable); }) || !ModelTextIsQx(rec.modelInfo))
            return;
        if (!stopped())
            AddFoundDevice(rec, reachable, INFO_KIND_MODEL);
    } else if (kind == INFO_KIND_IFB) {
        const bool shortForm = extended && rec.bSoftwareLevel >= kLevelIfbStatus;
        if (!(shortForm && Attempt([&] { return QueryIfbStatusShort(rec, reachable); })) &&
            !Attempt([&] { return QueryIfbStatusLong(rec, reachable); }))
            return;
        if (!stopped())
            AddFoundDevice(rec, reachable, INFO_KIND_IFB);
    }
}

bool CSearchFunc::CheckUnicast(const SEARCH_REPLY& rec)
{
    const int length = QueryDevice(rec, true, BuildRequest('Q', kNicInfoFunction, 0));
    if (length <= 0 || m_dwReplyFrom != rec.dwFrom)
        return false;
    if (m_wResult != 0 && m_wResult != NVCP_RESULT_EXTENDED)
        return false;
    // The device's MAC at datagram offset 54; a reply too short to hold it is no answer.
    const ncf::ByteReader reply(m_abRecv, size_t(length));
    return reply.Holds(54, 6) && std::memcmp(m_abRecv + 54, rec.abMACAddress, 6) == 0;
}

int CSearchFunc::DetermineInfoKind(const SEARCH_REPLY& rec)
{
    if (rec.wResult == 0 && std::strncmp(rec.szModelName, "QL", 2) == 0)
        return INFO_KIND_IFB;
    if (rec.wResult == NVCP_RESULT_EXTENDED && (rec.dwCapabilities & CAP_IFB_STATUS))
        return INFO_KIND_IFB;
    if (rec.wResult == NVCP_RESULT_EXTENDED && (rec.dwCapabilities & CAP_PRINTER_INFO))
        return INFO_KIND_MODEL;
    return INFO_KIND_NONE;
}
