// A socket that one CSearchFunc keeps for all its exchanges of one kind, instead of a socket
// per exchange: made at the first exchange, closed with its CSearchFunc.
//
// Before each exchange, Prepare discards whatever datagrams earlier exchanges left queued;
// a socket for queries to a device's own address is also connected to that device, so the
// kernel hands it only that device's datagrams and a late reply of a device asked before is
// never taken for this one's. A socket for queries by broadcast hears every board of the
// destination answer: it gets the search socket's room, and what the kernel dropped on it is
// added to its search's count when it closes.
//
// Thread contract: used by the thread of its CSearchFunc only.
#pragma once

#include <cstdint>

class CSearchPrnPos;

class CFollowUpSocket {
public:
    CFollowUpSocket(bool broadcast, CSearchPrnPos* owner) : m_broadcast(broadcast), m_pOwner(owner) {}
    ~CFollowUpSocket();
    CFollowUpSocket(const CFollowUpSocket&) = delete;
    CFollowUpSocket& operator=(const CFollowUpSocket&) = delete;

    // Ready for an exchange with `target` (network order): the descriptor, or -1 when the
    // system gives no socket. With `fresh` (the second try of a query) on a socket made
    // anew, so the late reply to the first try, which would pass every check, cannot come.
    int Prepare(uint32_t target, bool fresh);

private:
    void Close();

    const bool m_broadcast;
    CSearchPrnPos* const m_pOwner;
    int m_fd = -1;
};
