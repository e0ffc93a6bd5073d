// The message queue of one worker thread: the user-interface thread posts (message,
// wParam) pairs, the worker takes them in order and blocks while none is waiting.
//
// Thread contract: Post and Clear from any thread, Get from the worker; every member is
// guarded by m_lock.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>

struct ThreadMessage {
    unsigned message = 0;
    uintptr_t wParam = 0;
};

class CThreadMessageQueue {
public:
    void Post(unsigned message, uintptr_t wParam = 0);
    // The oldest message; waits without limit until one is posted.
    ThreadMessage Get();
    // Drops every waiting message.
    void Clear();

private:
    std::mutex m_lock;
    std::condition_variable m_posted;
    std::deque<ThreadMessage> m_messages;  // guarded by m_lock
};

// A one-shot signal: one thread waits until another sets it.
//
// Set notifies while holding the lock, so the waiter may destroy the event as soon as
// Wait returns: the setter no longer touches it by then.
class CSignalEvent {
public:
    void Set();
    void Wait();

private:
    std::mutex m_lock;
    std::condition_variable m_set;
    bool m_signalled = false;  // guarded by m_lock
};
