/*
 * Passes messages between threads in posting order, and supplies the latched event that
 * StartWorker waits on.
 */
#include "ThreadMessageQueue.h"

void CThreadMessageQueue::Post(unsigned message, uintptr_t wParam)
{
    std::lock_guard<std::mutex> hold(m_lock);
    m_messages.push_back({message, wParam});
    m_posted.notify_one();
}

ThreadMessage CThreadMessageQueue::Get()
{
    std::unique_lock<std::mutex> hold(m_lock);
    // The predicate covers a message posted before the wait began and sends spurious wakeups back
    // to sleep.
    m_posted.wait(hold, [this] { return !m_messages.empty(); });
    const ThreadMessage next = m_messages.front();
    m_messages.pop_front();
    return next;
}

void CThreadMessageQueue::Clear()
{
    std::lock_guard<std::mutex> hold(m_lock);
    m_messages.clear();
}

void CSignalEvent::Set()
{
    std::lock_guard<std::mutex> hold(m_lock);
    m_signalled = true;
    m_set.notify_all();
}

void CSignalEvent::Wait()
{
    std::unique_lock<std::mutex> hold(m_lock);
    // Nothing resets m_signalled, so a Set that came first is not missed.
    m_set.wait(hold, [this] { return m_signalled; });
}
