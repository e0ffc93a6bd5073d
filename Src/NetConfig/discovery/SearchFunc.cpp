// What the fallback without a worker does with one discovery answer: its follow-ups one
// exchange after the other.
#include "discovery/SearchFunc.h"

#include <cstring>

#include "discovery/FollowUp.h"
#include "discovery/SearchPrnPos.h"

using followup::Query;

void CSearchFunc::ProcessReply(const SEARCH_REPLY& received)
{
    CFollowUp followUp(received);
    while (followUp.Asking()) {
        std::memcpy(m_abSend, followUp.Request(), size_t(followUp.RequestLength()));
        followUp.Ended(Exchange(followUp.Where(), followUp.RequestLength(), followUp.Retry()));
    }
    // A stop makes the remaining exchanges fail at once; what they would have found is
    // unknown, so the answer is not stored with made-up facts.
    if (followUp.Found() && !(m_pOwner && m_pOwner->StopRequested()))
        AddFoundDevice(m_store, followUp.Record(), followUp.Reachable(), followUp.Kind());
}

followup::ExchangeEnd CSearchFunc::Ask(Query query, const SEARCH_REPLY& rec, bool reachable)
{
    const int length = followup::BuildRequest(query, rec, reachable, m_abSend);
    return Exchange(followup::DestinationOf(query, rec, reachable), length);
}

bool CSearchFunc::CheckUnicast(const SEARCH_REPLY& rec)
{
    return followup::IsOwnAnswer(rec, Ask(Query::kCheck, rec, true));
}

bool CSearchFunc::QueryIfbStatusShort(SEARCH_REPLY& rec, bool reachable)
{
    return followup::ReadReply(Query::kStatusShort, rec, Ask(Query::kStatusShort, rec, reachable));
}

bool CSearchFunc::QueryIfbStatusLong(SEARCH_REPLY& rec, bool reachable)
{
    return followup::AnsweredUnasked(Query::kStatusLong, rec, reachable) ||
           followup::ReadReply(Query::kStatusLong, rec, Ask(Query::kStatusLong, rec, reachable));
}

bool CSearchFunc::QueryModelInfo(SEARCH_REPLY& rec, bool reachable)
{
    return followup::ReadReply(Query::kModelInfo, rec, Ask(Query::kModelInfo, rec, reachable));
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
