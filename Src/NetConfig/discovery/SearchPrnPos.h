// One network search: a discovery broadcast toward one destination, sent from an
// asynchronous socket whose answers arrive on the user-interface thread, and worker
// threads that ask each answering device its follow-up questions and fill the store the
// search was given.
//
// Thread contract:
// - The user-interface thread creates, starts and deletes the object; the socket and
//   OnReceive belong to it, and so do m_dwTarget, m_abReceive and m_wLastResult.
// - m_replies is appended to by the user-interface thread and copied from by the workers,
//   both under m_repliesLock.
// - m_stop is set by the user-interface thread and read by the worker's follow-up loop,
//   which also waits on its descriptor.
// - Each worker owns its follow-up loop (its sockets and the answers in hand); it touches
//   only the store (which locks itself) and the main-window link, and adds to
//   m_followUpDrops.
// - m_searchDrops belongs to the user-interface thread.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "discovery/AsyncSocket.h"
#include "discovery/SearchReply.h"
#include "discovery/StopSignal.h"
#include "discovery/ThreadMessageQueue.h"

// Thread messages to a search worker.
constexpr unsigned WM_SEARCH_STOP = 1041;   // WM_USER + 17, no parameters
constexpr unsigned WM_SEARCH_REPLY = 1042;  // WM_USER + 18, wParam = position in m_replies
// Ends the worker once every answer queued before it has had its follow-up queries.
constexpr unsigned WM_SEARCH_FINISH = 1043;

constexpr uint16_t NVCP_UDP_PORT = 3289;

class CPrinterList;

class CSearchPrnPos : public CAsyncSocket {
public:
    // The devices found go into `store`, which outlives the search.
    explicit CSearchPrnPos(CPrinterList& store);
    // Stops the worker (waiting for it, so a record it is adding reaches the store before
    // the caller empties it), releases the queue and closes the socket.
    ~CSearchPrnPos() override;

    // Starts the worker and sends one discovery broadcast to `target` (network order).
    // False when any step fails; the caller deletes an object that failed to start.
    bool StartSearch(uint32_t target);

    bool StartWorker();
    void StopWorker();

    // Ends a search without losing what it found: the answers already waiting on the socket
    // are taken, the socket is closed so no new answer is taken, and the worker is told to
    // end once every answer taken has had its follow-up queries. Returns at once; call
    // WaitForWorker afterwards (several searches can finish side by side that way).
    void FinishAnswers();
    // Waits until the worker has ended after FinishAnswers; every record it made is then
    // in the store.
    void WaitForWorker();

    // Read by the follow-up exchanges, which also wait on the descriptor (readable while
    // a stop is asked for; -1 when the system gave none).
    bool StopRequested() const { return m_stop.IsSet(); }
    int StopDescriptor() const { return m_stop.Descriptor(); }
    uint32_t Target() const { return m_dwTarget; }

    // Datagrams the kernel dropped on the sockets of this search: the search socket, and
    // the sockets of its follow-ups, which receive the replies of every answer in flight.
    // Called on the user-interface thread; complete once the worker has ended.
    uint64_t DroppedDatagrams() const;
    // Discovery answers taken so far (each is queued for its follow-up queries). Called on
    // the user-interface thread.
    size_t AnswersTaken();
    // Bytes the kernel lets the search socket queue (0 before StartSearch).
    int ReceiveBufferBytes() const { return m_receiveBufferBytes; }
    // Called by the follow-ups when they close a socket.
    void AddFollowUpDrops(uint32_t count) { m_followUpDrops.fetch_add(count, std::memory_order_relaxed); }

protected:
    void OnReceive(int errorCode) override;

private:
    // Datagrams read per readable notification.
    static constexpr size_t kDatagramsPerNotification = 64;
    // Reads and takes up to `most` waiting datagrams; returns how many were read.
    size_t TakeWaiting(size_t most);
    // The datagram of `length` bytes in m_abReceive: queued for the worker when it is a
    // discovery answer.
    void TakeAnswer(size_t length, uint32_t from);
    // The body of worker `index`: the follow-ups of the answers posted to its queue.
    void WorkerMain(size_t index);
    // Copies entry `position` of m_replies; false when there is none.
    bool CopyReply(size_t position, SEARCH_REPLY& out);

    CPrinterList& m_store;
    uint32_t m_dwTarget = 0;  // 0 until StartSearch succeeds
    uint8_t m_abReceive[1024] = {};
    uint16_t m_wLastResult = 0;  // result word of the last datagram with the right magic

    std::mutex m_repliesLock;
    std::vector<SEARCH_REPLY> m_replies;  // guarded by m_repliesLock

    // Closes the search socket after taking its drop count.
    void CloseSearchSocket();

    // Follow-up threads of one search: each runs the exchanges of the answers dealt to it
    // in a poll loop of its own. Measured in the lab (README, discovery benchmark).
    static constexpr size_t kWorkers = 4;
    // The workers that run; the answers are dealt to them in turn, each through its queue.
    std::vector<std::thread> m_workers;
    std::unique_ptr<CSignalEvent> m_hStartEvent;  // exists only while StartWorker waits
    CThreadMessageQueue m_messages[kWorkers];
    CStopSignal m_stop;

    uint32_t m_searchDrops = 0;  // kernel drop counter of the search socket, as last seen
    int m_receiveBufferBytes = 0;
    std::atomic<uint64_t> m_followUpDrops{0};
};
