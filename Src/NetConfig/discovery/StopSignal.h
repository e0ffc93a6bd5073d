// A stop request that every waiting thread sees at once: a flag, and a descriptor that
// poll finds readable from the moment the stop is set until it is cleared, so a wait on a
// socket and on this descriptor sleeps until data, its deadline or the stop.
//
// Thread contract: Set, Clear and IsSet from any thread; the descriptor lives as long as
// the object.
#pragma once

#include <atomic>

class CStopSignal {
public:
    CStopSignal();
    ~CStopSignal();
    CStopSignal(const CStopSignal&) = delete;
    CStopSignal& operator=(const CStopSignal&) = delete;

    void Set();
    void Clear();
    bool IsSet() const { return m_set.load(std::memory_order_acquire); }
    // Readable while set; -1 when the system gave no descriptor (waits must then wake
    // now and then to look at IsSet).
    int Descriptor() const { return m_fd; }

private:
    std::atomic<bool> m_set{false};
    int m_fd;
};
