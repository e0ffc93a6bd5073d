// The worker thread of a search: started before the broadcast goes out, it begins the
// follow-ups of the queued answers in their order and runs their exchanges, all in one poll
// loop, until it is stopped, or until a finish request queued behind the last answer taken
// and the follow-ups of every one of them are done.
#include <algorithm>
#include <system_error>

#include "BroadcastReceive.h"
#include "FollowUpLoop.h"
#include "SearchPrnPos.h"

bool CSearchPrnPos::StartWorker()
{
    StopWorker();
    m_hStartEvent = std::make_unique<CSignalEvent>();
    try {
        m_pWorker = std::make_unique<std::thread>([this] { WorkerMain(); });
    } catch (const std::system_error&) {
        m_hStartEvent.reset();
        return false;
    }
    m_hStartEvent->Wait();
    m_hStartEvent.reset();
    return true;
}

void CSearchPrnPos::StopWorker()
{
    if (!m_pWorker)
        return;
    // The signal wakes every follow-up exchange at once, and its remaining queries fail
    // without being sent; the message wakes a worker that waits for the next answer.
    m_stop.Set();
    m_messages.Post(WM_SEARCH_STOP);
    m_pWorker->join();
    m_pWorker.reset();
    m_messages.Clear();
    m_stop.Clear();
}

void CSearchPrnPos::FinishAnswers()
{
    // What the socket holds arrived within the wait; a full buffer holds no more than this
    // many, so a flood cannot keep the search from ending.
    if (IsOpen())
        TakeWaiting(size_t(std::max(0, ReceiveBufferBytes())) / kSmallestDatagramCharge + 1);
    CloseSearchSocket();
    if (m_pWorker)
        m_messages.Post(WM_SEARCH_FINISH);
}

void CSearchPrnPos::WaitForWorker()
{
    if (!m_pWorker)
        return;
    m_pWorker->join();
    m_pWorker.reset();
    m_messages.Clear();
}

void CSearchPrnPos::WorkerMain()
{
    // The queue exists before the thread, so nothing posted from now on can be lost.
    m_hStartEvent->Set();
    // Without a descriptor for the queue, the loop looks at it this often.
    constexpr int kQueueCheckMs = 5;
    CFollowUpLoop followUps(this);
    bool finishing = false;
    while (!StopRequested()) {
        for (ThreadMessage message; !finishing && m_messages.TryGet(message);) {
            SEARCH_REPLY reply;
            if (message.message == WM_SEARCH_FINISH)
                finishing = true;
            else if (message.message == WM_SEARCH_REPLY && CopyReply(message.wParam, reply))
                followUps.Add(reply);
        }
        if (finishing && followUps.Idle())
            break;
        const int queue = finishing ? -1 : m_messages.Descriptor();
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
