#include "discovery/FollowUp.h"

#include "discovery/SearchFunc.h"

namespace {

constexpr int kQueryAttempts = 2;
constexpr uint8_t kLevelPrinterInfo = 0x31;  // lowest software level that answers printer information
constexpr uint8_t kLevelIfbStatus = 0x34;    // lowest software level with the short board-status query

// The printer model text of a printer information record begins with "QX".
bool ModelTextIsQx(const MODEL_INFO& info)
{
    const size_t at = info.wModelOffset;
    return at + 2 <= sizeof info.abData && info.abData[at] == 'Q' && info.abData[at + 1] == 'X';
}

}  // namespace

using followup::Query;

CFollowUp::CFollowUp(const SEARCH_REPLY& answer) : m_rec(answer) { Begin(Query::kCheck); }

void CFollowUp::Begin(Query query)
{
    m_query = query;
    m_tries = 0;
    if (followup::AnsweredUnasked(query, m_rec, m_reachable)) {
        Finish(true);
        return;
    }
    m_requestLength = followup::BuildRequest(query, m_rec, m_reachable, m_request);
}

void CFollowUp::Ended(const followup::ExchangeEnd& end)
{
    if (m_done)
        return;
    const bool ok = followup::ReadReply(m_query, m_rec, end);
    if (m_query == Query::kCheck) {
        m_reachable = ok;
        AfterCheck();
    } else if (ok) {
        Finish(m_query != Query::kModelInfo || ModelTextIsQx(m_rec.modelInfo));
    } else if (++m_tries < kQueryAttempts) {
        m_requestLength = followup::BuildRequest(m_query, m_rec, m_reachable, m_request);
    } else {
        Exhausted();
    }
}

void CFollowUp::AfterCheck()
{
    m_kind = CSearchFunc::DetermineInfoKind(m_rec);
    const bool extended = m_rec.wResult == NVCP_RESULT_EXTENDED;
    if (m_kind == INFO_KIND_MODEL && extended && m_rec.bSoftwareLevel >= kLevelPrinterInfo)
        Begin(Query::kModelInfo);
    else if (m_kind == INFO_KIND_IFB)
        Begin(extended && m_rec.bSoftwareLevel >= kLevelIfbStatus ? Query::kStatusShort : Query::kStatusLong);
    else
        Finish(false);
}

void CFollowUp::Exhausted()
{
    // The short status falls back to the long form; every other query drops the answer.
    if (m_query == Query::kStatusShort)
        Begin(Query::kStatusLong);
    else
        Finish(false);
}

void CFollowUp::Finish(bool found)
{
    m_found = found;
    m_done = true;
}
