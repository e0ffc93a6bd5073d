// The follow-up work of one search: the answers its worker takes are processed by up to
// `bound` threads at once, each with its own CSearchFunc (buffers, and the sockets it
// keeps for its exchanges), so a board that lets its queries time out holds up one thread, not every
// board queued behind it. Threads are started as answers come, up to the bound, and kept
// for further answers until the pool ends.
//
// Thread contract: Process, WaitIdle and the destructor are called by the search's worker
// only. The threads touch the queue under m_lock, and otherwise only their CSearchFunc,
// the store and the main-window link, as the worker did.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

#include "SearchReply.h"

class CSearchPrnPos;

class CFollowUpPool {
public:
    CFollowUpPool(CSearchPrnPos* owner, size_t bound);
    // Answers not yet begun are dropped; the threads end once the ones in hand are done
    // (after the owner's stop their remaining queries fail at once).
    ~CFollowUpPool();
    CFollowUpPool(const CFollowUpPool&) = delete;
    CFollowUpPool& operator=(const CFollowUpPool&) = delete;

    // Queues `reply` for the next free thread, starting one while fewer than the bound run.
    // When not even one thread can be started, processes it on the calling thread.
    void Process(const SEARCH_REPLY& reply);
    // Waits until every answer queued has been processed.
    void WaitIdle();

    // How many follow-ups a search runs at once: 32, fewer when the process's descriptor
    // limit could not give every search of a full search list the sockets of each follow-up.
    static size_t DefaultBound();

private:
    void ThreadMain();

    CSearchPrnPos* const m_pOwner;
    const size_t m_bound;
    std::mutex m_lock;
    std::condition_variable m_queued;  // an answer was queued, or the pool ends
    std::condition_variable m_done;    // an answer was processed
    std::deque<SEARCH_REPLY> m_waiting;  // guarded by m_lock
    size_t m_busy = 0;                   // answers in hand; guarded by m_lock
    size_t m_idle = 0;                   // threads waiting for an answer; guarded by m_lock
    bool m_ending = false;               // guarded by m_lock
    std::vector<std::thread> m_threads;  // the worker's
};
