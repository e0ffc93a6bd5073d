#include "discovery/ThreadMessageQueue.h"

#include <sys/eventfd.h>
#include <unistd.h>

CThreadMessageQueue::CThreadMessageQueue() : m_fd(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

CThreadMessageQueue::~CThreadMessageQueue()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

void CThreadMessageQueue::Signal(bool waiting)
{
    // Only a change is written: a burst of posts costs the first one a system call.
    uint64_t count = 1;
    if (m_fd < 0)
        return;
    if (waiting)
        (void)!write(m_fd, &count, sizeof count);
    else
        (void)!read(m_fd, &count, sizeof count);
}

void CThreadMessageQueue::Post(unsigned message, uintptr_t wParam)
{
    std::lock_guard<std::mutex> hold(m_lock);
    m_messages.push_back({message, wParam});
    if (m_messages.size() == 1)
        Signal(true);
}

bool CThreadMessageQueue::TryGet(ThreadMessage& out)
{
    std::lock_guard<std::mutex> hold(m_lock);
    if (m_messages.empty())
        return false;
    out = m_messages.front();
    m_messages.pop_front();
    if (m_messages.empty())
        Signal(false);
    return true;
}

void CThreadMessageQueue::Clear()
{
    std::lock_guard<std::mutex> hold(m_lock);
    if (!m_messages.empty())
        Signal(false);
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
