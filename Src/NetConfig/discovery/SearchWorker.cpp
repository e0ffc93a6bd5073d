// The worker threads of a search: started before the broadcast goes out, each begins the
// follow-ups of the answers dealt to it in their order and runs their exchanges, all in one
// poll loop, until it is stopped, or until a finish request queued behind the last answer
// taken and the follow-ups of every one of them are done.
#include <algorithm>
#include <system_error>

#include "discovery/FollowUpLoop.h"
#include "discovery/SearchPrnPos.h"
#include "platform/BroadcastReceive.h"

bool CSearchPrnPos::StartWorker()
{
    StopWorker();
    for (size_t index = 0; index < kWorkers; ++index) {
        m_hStartEvent = std::make_unique<CSignalEvent>();
        try {
            m_workers.emplace_back([this, index] { WorkerMain(index); });
        } catch (const std::system_error&) {
            m_hStartEvent.reset();
            break;  // the ones started take every answer
        }
        m_hStartEvent->Wait();
        m_hStartEvent.reset();
    }
    return !m_workers.empty();
}

void CSearchPrnPos::StopWorker()
{
    if (m_workers.empty())
        return;
    // The signal wakes every follow-up exchange at once, and the remaining queries fail
    // without being sent.
    m_stop.Set();
    for (size_t index = 0; index < m_workers.size(); ++index)
        m_messages[index].Post(WM_SEARCH_STOP);
    WaitForWorker();
    m_stop.Clear();
}

void CSearchPrnPos::FinishAnswers()
{
    // What the socket holds arrived within the wait; a full buffer holds no more than this
    // many, so a flood cannot keep the search from ending.
    if (IsOpen())
        TakeWaiting(size_t(std::max(0, ReceiveBufferBytes())) / kSmallestDatagramCharge + 1);
    CloseSearchSocket();
    for (size_t index = 0; index < m_workers.size(); ++index)
        m_messages[index].Post(WM_SEARCH_FINISH);
}

void CSearchPrnPos::WaitForWorker()
{
    for (std::thread& worker : m_workers)
        worker.join();
    m_workers.clear();
    for (CThreadMessageQueue& queue : m_messages)
        queue.Clear();
}

void CSearchPrnPos::WorkerMain(size_t index)
{
    // The queue exists before the thread, so nothing posted from now on can be lost.
    m_hStartEvent->Set();
    // Without a descriptor for the queue, the loop looks at it this often.
    constexpr int kQueueCheckMs = 5;
    CThreadMessageQueue& messages = m_messages[index];
    CFollowUpLoop followUps(m_store, this);
    bool finishing = false;
    while (!StopRequested()) {
        for (ThreadMessage message; !finishing && messages.TryGet(message);) {
            SEARCH_REPLY reply;
            if (message.message == WM_SEARCH_FINISH)
                finishing = true;
            else if (message.message == WM_SEARCH_REPLY && CopyReply(message.wParam, reply))
                followUps.Add(reply);
        }
        if (finishing && followUps.Idle())
            break;
        const int queue = finishing ? -1 : messages.Descriptor();
        followUps.Wait(queue, !finishing && queue < 0 ? kQueueCheckMs : -1);
    }
}

bool CSearchPrnPos::CopyReply(size_t position, SEARCH_REPLY& out)
{
    std::lock_guard<std::mutex> hold(m_repliesLock);
    if (position >= m_replies.size())
        return false;
    out = m_replies[position];
    return true;
}
