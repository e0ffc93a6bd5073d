// The follow-up queries of a discovery answer as requests and replies: the request each
// query sends, the checks a datagram must pass to be its reply, and what an accepted reply
// (or the lack of one) gives. Both ways of running the queries use these: one exchange
// after the other on a CSearchFunc, and many answers' exchanges at once in a CFollowUpLoop.
//
// Thread contract: plain functions; any thread.
#pragma once

#include <cstddef>
#include <cstdint>

#include "discovery/SearchReply.h"

class IMainWindowLink;

namespace followup {

enum class Query {
    kCheck,        // reachability: the NIC information query to the device's own address
    kStatusShort,  // interface-board status, short form
    kStatusLong,   // interface-board status, long form (board information)
    kModelInfo,    // printer information
};

// Room for the longest request (the long status query: the MAC and 128 zero bytes).
constexpr size_t kLongestRequest = 14 + 134;

// Where a query goes: to the device itself ("Q"), or, for a device that is not reachable
// at its own address, as "P" to the destination that found it, taking only replies with
// its MAC at datagram offset 14.
struct Destination {
    uint32_t target = 0;           // network order
    const uint8_t* mac = nullptr;  // the filter, or null
    bool broadcast = false;
};
Destination DestinationOf(Query query, const SEARCH_REPLY& rec, bool reachable);

// Writes the request of `query` for `rec` into `out` (kLongestRequest bytes, cleared
// first); returns its length.
int BuildRequest(Query query, const SEARCH_REPLY& rec, bool reachable, uint8_t* out);

// The checks a datagram must pass to be the reply to `request`, in their order.
bool IsReplyTo(const uint8_t* reply, size_t length, const uint8_t* request, const uint8_t* mac);

// How an exchange ended: the accepted reply's length, with the reply, its source address
// and result word, or a negative result (timeout, send or receive failure, stop).
struct ExchangeEnd {
    int length = 0;
    const uint8_t* reply = nullptr;
    uint32_t from = 0;
    uint16_t result = 0;
};

// The reachability check's reply: the device answered at its own address with its own MAC.
bool IsOwnAnswer(const SEARCH_REPLY& rec, const ExchangeEnd& end);

// True when `query` needs no exchange for a device reachable or not: then `rec` is filled
// as its success gives it (the long form has no broadcast form, so a device elsewhere gets
// the blank status).
bool AnsweredUnasked(Query query, SEARCH_REPLY& rec, bool reachable);

// What the exchange of `query` gives: true when it succeeded, with its part of `rec`
// filled (the reachability check fills nothing: true means the device is reachable).
bool ReadReply(Query query, SEARCH_REPLY& rec, const ExchangeEnd& end);

// The budget of one exchange: the search timeout of the window `link`, 6 s without one.
int ExchangeTimeoutMs(const IMainWindowLink* link);

}  // namespace followup
