#include "discovery/StopSignal.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <cstdint>

CStopSignal::CStopSignal() : m_fd(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

CStopSignal::~CStopSignal()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

void CStopSignal::Set()
{
    // The flag first: a thread woken by the descriptor finds it set.
    m_set.store(true, std::memory_order_release);
    const uint64_t one = 1;
    if (m_fd >= 0)
        (void)!write(m_fd, &one, sizeof one);
}

void CStopSignal::Clear()
{
    uint64_t count;
    if (m_fd >= 0)
        (void)!read(m_fd, &count, sizeof count);
    m_set.store(false, std::memory_order_release);
}
