// The follow-up work of one search on one thread: many answers' exchanges in flight at
// once, each answer's own exchanges one after the other as CFollowUp orders them, on
// non-blocking sockets the loop keeps for the whole search (one for queries to a device's
// own address, one for queries by broadcast, made when first needed; another of a kind only
// while an exchange with the same peer is in flight on the first, or for the second try of
// a query, which never goes on the socket of the first) and one poll.
//
// A reply is routed to the exchange it answers: a datagram on a unicast socket to the
// exchanges in flight on it toward its source (the device's address, port 3289), one on a
// broadcast socket to those in flight on it with the MAC the datagram carries at offset 14;
// of those, the first sent whose reply checks the datagram passes takes it. Every
// exchange ends with its reply, or once more than the search timeout has passed since its
// send, however many other datagrams arrive; a stop of the owner ends the wait at once.
//
// Thread contract: used by the search's worker only. It touches the owner (its stop
// flag, descriptor and drop count), the store it fills and the main-window link, as
// CSearchFunc does.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <list>
#include <map>
#include <vector>

#include <poll.h>

#include "discovery/FollowUp.h"
#include "discovery/SearchReply.h"

class CPrinterList;
class CSearchPrnPos;

class CFollowUpLoop {
public:
    // Answers whose follow-ups run at once: enough that a network needs more boards that
    // leave their queries unanswered than it has on one destination before a live board
    // waits; beyond it the answers wait their turn, so a flood of answers does not become
    // a flood of queries.
    static constexpr size_t kInFlight = 1024;

    // The devices found go into `store`; `owner` (may be null) gives the stop flag and
    // takes the drop counts.
    CFollowUpLoop(CPrinterList& store, CSearchPrnPos* owner, size_t inFlight = kInFlight);
    // Answers not done are dropped; the sockets are closed and their drops counted.
    ~CFollowUpLoop();
    CFollowUpLoop(const CFollowUpLoop&) = delete;
    CFollowUpLoop& operator=(const CFollowUpLoop&) = delete;

    // Begins the follow-ups of `answer`, or queues it while the bound is reached.
    void Add(const SEARCH_REPLY& answer);
    // No answer in hand or waiting.
    bool Idle() const { return m_running.empty() && m_waiting.empty(); }
    // Sleeps until a reply arrives, an exchange's budget runs out, the owner is stopped,
    // `wake` (-1: none) is readable or `mostMs` (-1: no limit) pass; then takes the replies
    // that arrived and ends the exchanges past their budget.
    void Wait(int wake, int mostMs = -1);

private:
    struct Running;
    using RunningList = std::list<Running>;
    using Index = std::multimap<uint64_t, RunningList::iterator>;
    struct Running {
        explicit Running(const SEARCH_REPLY& answer) : followUp(answer) {}
        CFollowUp followUp;
        Index::iterator byDeadline, byRoute;  // valid while an exchange is in flight
        int socket = -1;                      // of its last exchange
    };
    struct Socket {
        int fd = -1;
        uint32_t drops = 0;  // the kernel's drop counter as the last datagram carried it
        bool broadcast = false;
    };

    // Begins the follow-ups of waiting answers while there is room.
    void Fill();
    // Sends the exchanges due. They go out only once the replies that had arrived are
    // taken, so a reply that came before an exchange's request is never taken for it, as
    // on a socket emptied before each exchange.
    void Flush();
    // Sends the exchange now due of `run`, or ends it at once (stopped, no socket, send
    // failure) and goes on: true once one is in flight, false when the answer is done.
    bool Send(RunningList::iterator run);
    // The answer is done: stored when found, then forgotten.
    void Finish(RunningList::iterator run);
    // The exchange in flight of `run` ended so; the next one is due.
    void End(RunningList::iterator run, const followup::ExchangeEnd& end);
    // Takes the datagrams waiting on socket `index`, a bounded number so the budgets are seen.
    void Receive(size_t index);
    void Expire(uint64_t now);
    // The socket of the kind for an exchange with `peer`, other than `avoid`, made when
    // needed; -1 when the system gives none.
    int SocketFor(bool broadcast, uint64_t peer, int avoid);
    void Close(Socket& socket);
    bool Stopped() const;

    CPrinterList& m_store;
    CSearchPrnPos* const m_pOwner;
    const size_t m_inFlight;
    RunningList m_running;
    std::deque<SEARCH_REPLY> m_waiting;
    std::deque<RunningList::iterator> m_due;  // answers whose next exchange is to be sent
    Index m_byDeadline;                       // exchanges in flight by the time their budget ends
    Index m_byRoute;                          // exchanges in flight by socket and target address ("Q") or MAC ("P")
    std::vector<Socket> m_sockets;
    std::vector<pollfd> m_watched;
    uint8_t m_receive[1024] = {};
};
