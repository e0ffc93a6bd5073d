// The follow-up work for one discovery answer as a sequence of exchanges: is the device
// reachable at its own address, what kind of information it offers, then its
// interface-board status or printer information, each query tried up to twice. It makes no
// exchange itself: whoever runs it sends Request() to Where(), waits for the reply and hands
// the outcome to Ended, until Asking() turns false; then Found() tells whether the record
// goes into the store.
//
// Thread contract: used by one thread at a time.
#pragma once

#include <cstdint>

#include "discovery/FollowUpQueries.h"
#include "discovery/SearchReply.h"

class CFollowUp {
public:
    // Ready to send the reachability check.
    explicit CFollowUp(const SEARCH_REPLY& answer);

    // An exchange is due.
    bool Asking() const { return !m_done; }
    const uint8_t* Request() const { return m_request; }
    int RequestLength() const { return m_requestLength; }
    followup::Destination Where() const { return followup::DestinationOf(m_query, m_rec, m_reachable); }
    // The exchange due is a second try of the query before it.
    bool Retry() const { return m_tries > 0; }

    // The exchange of Request() ended so: the next one is prepared, or the work is done.
    void Ended(const followup::ExchangeEnd& end);

    // Done, and the device is to be stored as Record() with Kind() and Reachable().
    bool Found() const { return m_found; }
    const SEARCH_REPLY& Record() const { return m_rec; }
    int Kind() const { return m_kind; }
    bool Reachable() const { return m_reachable; }

private:
    // Prepares the first try of `query`, or finishes it at once when it needs no exchange.
    void Begin(followup::Query query);
    // The check's outcome decides what is asked next.
    void AfterCheck();
    // The query in hand has failed every try.
    void Exhausted();
    void Finish(bool found);

    SEARCH_REPLY m_rec;
    bool m_done = false;
    followup::Query m_query = followup::Query::kCheck;
    int m_tries = 0;
    bool m_reachable = false;
    bool m_found = false;
    int m_kind = INFO_KIND_NONE;
    uint8_t m_request[followup::kLongestRequest] = {};
    int m_requestLength = 0;
};
