// The follow-up work for one discovery answer, on a search worker: is the device
// reachable at its own address, what kind of information it offers, its interface-board
// status or printer information; then the record goes into the store and the main
// window is told.
//
// Each CSearchFunc has its own buffers and keeps its own two sockets (one for queries to a
// device's own address, one for queries by broadcast) for all its exchanges, so several
// workers run at once without touching the protocol library's shared buffers, and a search
// of many boards does not make and close a socket per query.
//
// Thread contract: used by one thread at a time (its worker, or the user-interface thread
// in OnReceive's fallback). The owner is read only for its stop flag.
#pragma once

#include <cstdint>

#include "FollowUpSocket.h"
#include "SearchReply.h"

class CSearchPrnPos;

// Results of SearchExchange besides a reply length.
enum : int {
    SEARCH_TIMEOUT = -3,
    SEARCH_SEND_FAILED = -4,
    SEARCH_RECEIVE_FAILED = -5,  // also a stop request
};

class CSearchFunc {
public:
    explicit CSearchFunc(CSearchPrnPos* owner) : m_pOwner(owner), m_unicast(false, owner), m_broadcast(true, owner) {}
    virtual ~CSearchFunc() = default;

    // Follow-up queries for one answer, then the store; drops devices that do not qualify.
    void ProcessReply(const SEARCH_REPLY& reply);

    // Sends `length` bytes of m_abSend to target:3289 and sleeps until a datagram arrives,
    // the budget runs out or the owner is stopped (its stop descriptor wakes the wait at
    // once), for the reply: its length, or SEARCH_TIMEOUT after the main window's
    // timeout (6 s without one) however many foreign datagrams arrive, SEARCH_SEND_FAILED,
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
    // The board name equals "String Table" entry 10702, ignoring case.
    static bool IsIfbNameA(const SEARCH_REPLY& reply);
    void AddFoundDevice(const SEARCH_REPLY& reply, bool reachable, int kind);

    uint16_t LastResult() const { return m_wResult; }
    uint32_t LastReplyFrom() const { return m_dwReplyFrom; }

private:
    // Builds a request header in m_abSend; returns 14 + dataLength.
    int BuildRequest(char type, uint32_t function, uint16_t dataLength);
    // One exchange of the request in m_abSend on the kept socket of its kind: to the device itself
    // when reachable, else as "P" to the destination that found it with the MAC filter.
    // The reply length, or a negative result.
    int QueryDevice(const SEARCH_REPLY& reply, bool reachable, int length);
    // The reply came from the device with result word 0.
    bool Succeeded(const SEARCH_REPLY& reply, int length) const;

    uint8_t m_abRecv[1024] = {};
    uint8_t m_abSend[1024] = {};
    uint32_t m_dwReplyFrom = 0;
    uint16_t m_wResult = 0;
    CSearchPrnPos* m_pOwner;
    CFollowUpSocket m_unicast;
    CFollowUpSocket m_broadcast;
};
