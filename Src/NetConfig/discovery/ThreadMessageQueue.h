// The message queue of one worker thread: the user-interface thread posts (message,
// wParam) pairs, the worker takes them in order, waiting for the queue's descriptor (with
// its sockets) while none is waiting.
//
// Thread contract: Post and Clear from any thread, TryGet from the worker; the messages
// are guarded by m_lock.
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
    CThreadMessageQueue();
    ~CThreadMessageQueue();
    CThreadMessageQueue(const CThreadMessageQueue&) = delete;
    CThreadMessageQueue& operator=(const CThreadMessageQueue&) = delete;

    void Post(unsigned message, uintptr_t wParam = 0);
    // Takes the oldest message; false when none waits.
    bool TryGet(ThreadMessage& out);
    // Drops every waiting message.
    void Clear();
    // Readable while a message waits; -1 when the system gave no descriptor (the worker
    // must then look now and then).
    int Descriptor() const { return m_fd; }

private:
    // Under m_lock: the descriptor tells whether the queue holds messages.
    void Signal(bool waiting);

    std::mutex m_lock;
    std::deque<ThreadMessage> m_messages;  // guarded by m_lock
    const int m_fd;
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
