// The follow-up work for one discovery answer, one exchange after the other: is the device
// reachable at its own address, what kind of information it offers, its interface-board
// status or printer information (the steps of CFollowUp); then the record goes into the
// store it was given and the main window is told. A search's worker runs many answers'
// exchanges at once in a CFollowUpLoop instead; this is the form of OnReceive's fallback
// without a worker.
//
// Each CSearchFunc has its own buffers and keeps its own two sockets (one for queries to a
// device's own address, one for queries by broadcast) for all its exchanges, so it touches
// none of the protocol library's shared buffers and makes no socket per query.
//
// Thread contract: used by one thread at a time. The owner is read only for its stop flag.
#pragma once

#include <cstdint>

#include "discovery/FollowUpQueries.h"
#include "discovery/FollowUpSocket.h"
#include "discovery/SearchReply.h"

class CPrinterList;
class CSearchPrnPos;

// Results of SearchExchange besides a reply length.
enum : int {
    SEARCH_TIMEOUT = -3,
    SEARCH_SEND_FAILED = -4,
    SEARCH_RECEIVE_FAILED = -5,  // also a stop request
};

class CSearchFunc {
public:
    // The devices found go into `store`; `owner` (may be null) gives the stop flag.
    CSearchFunc(CPrinterList& store, CSearchPrnPos* owner)
        : m_store(store), m_pOwner(owner), m_unicast(false, owner), m_broadcast(true, owner)
    {}
    virtual ~CSearchFunc() = default;

    // Follow-up queries for one answer, then the store; drops devices that do not qualify.
    void ProcessReply(const SEARCH_REPLY& reply);

    // Sends `length` bytes of m_abSend to target:3289 and sleeps until a datagram arrives,
    // the budget runs out or the owner is stopped (its stop descriptor wakes the wait at
    // once), for the reply: its length, or SEARCH_TIMEOUT after the search timeout of the
    // store's window (6 s without one) however many foreign datagrams arrive, SEARCH_SEND_FAILED,
    // SEARCH_RECEIVE_FAILED (also when the search is stopped, before sending or while waiting).
    // With `mac`, only replies carrying it at datagram offset 14 are taken.
    int SearchExchange(int socket, uint32_t target, int length, const uint8_t* mac);

    // The device answers a query at its own address with its own MAC.
    bool CheckUnicast(const SEARCH_REPLY& reply);
    // 4 interface-board status, 2 printer information, 0 neither.
    static int DetermineInfoKind(const SEARCH_REPLY& reply);
    // Each fills its part of `reply` and returns true on success.
    bool QueryIfbStatusShort(SEARCH_REPLY& reply, bool reachable);
    bool QueryIfbStatusLong(SEARCH_REPLY& reply, bool reachable);
    bool QueryModelInfo(SEARCH_REPLY& reply, bool reachable);
    // The board name equals "String Table" entry 10702 of the store's window, ignoring case.
    static bool IsIfbNameA(const CPrinterList& store, const SEARCH_REPLY& reply);
    // Puts the device into `store` and tells the store's window while the store shows a
    // network path.
    static void AddFoundDevice(CPrinterList& store, const SEARCH_REPLY& reply, bool reachable, int kind);

    uint16_t LastResult() const { return m_wResult; }
    uint32_t LastReplyFrom() const { return m_dwReplyFrom; }

private:
    // One exchange of the `length` bytes of m_abSend on the kept socket of its kind, made
    // anew for a second try.
    followup::ExchangeEnd Exchange(const followup::Destination& where, int length, bool retry = false);
    // Builds the request of `query` for `reply` in m_abSend and makes its exchange.
    followup::ExchangeEnd Ask(followup::Query query, const SEARCH_REPLY& reply, bool reachable);

    uint8_t m_abRecv[1024] = {};
    uint8_t m_abSend[1024] = {};
    uint32_t m_dwReplyFrom = 0;
    uint16_t m_wResult = 0;
    CPrinterList& m_store;
    CSearchPrnPos* m_pOwner;
    CFollowUpSocket m_unicast;
    CFollowUpSocket m_broadcast;
};
