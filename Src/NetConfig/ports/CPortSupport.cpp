// The port base: its handle and the time-out-governed reads and writes of a port
// opened directly. Waits are I/O waits on the steady clock (poll), not fixed pauses.
#include "ports/CPortSupport.h"

#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <optional>

namespace {

using SteadyClock = std::chrono::steady_clock;
using Deadline = std::optional<SteadyClock::time_point>;

Deadline After(std::chrono::microseconds span) { return SteadyClock::now() + span; }

// Waits until `fd` is ready for `events`: 1 ready (or in error, which the next read or
// write reports), 0 when the deadline passed, -1 with errno on failure.
int WaitReady(int fd, short events, const Deadline& deadline, const Deadline& earlier = std::nullopt)
{
    for (;;) {
        Deadline until = deadline;
        if (earlier && (!until || *earlier < *until))
            until = earlier;
        timespec wait{};
        timespec* waitPointer = nullptr;
        if (until) {
            const auto left = std::max(SteadyClock::duration::zero(), *until - SteadyClock::now());
            const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(left).count();
            wait.tv_sec = time_t(ns / 1000000000);
            wait.tv_nsec = long(ns % 1000000000);
            waitPointer = &wait;
        }
        pollfd p{fd, events, 0};
        const int ready = ppoll(&p, 1, waitPointer, nullptr);
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready < 0)
            return -1;
        if (ready == 0)
            return 0;
        if (p.revents & POLLNVAL) {
            errno = EBADF;
            return -1;
        }
        return 1;
    }
}

// Reads what is there after the descriptor reported readiness. End of file means the
// peer has gone: EIO, as a serial line whose device vanished reports it.
bool ReadAvailable(int fd, uint8_t* buffer, uint32_t length, uint32_t* got)
{
    for (;;) {
        const ssize_t n = read(fd, buffer, length);
        if (n > 0) {
            *got += uint32_t(n);
            return true;
        }
        if (n == 0) {
            errno = EIO;
            return false;
        }
        if (errno == EINTR)
            continue;
        return errno == EAGAIN || errno == EWOULDBLOCK;
    }
}

std::chrono::microseconds Milliseconds(uint64_t ms) { return std::chrono::microseconds(ms * 1000); }

}  // namespace

CPortSupport::~CPortSupport() = default;

bool CPortSupport::IsReady() { return IsOpen(); }

bool CPortSupport::Open(const char*, const void*) { return false; }

bool CPortSupport::Recover() { return true; }

bool CPortSupport::UsesPortHandler() { return false; }

int CPortSupport::Fd()
{
    if (!IsOpen() || UsesPortHandler())
        return -1;
    return int(m_hPort);
}

void CPortSupport::ResetTimeouts()
{
    m_lineTimeouts = false;
    m_line = COMMTIMEOUTS{};
    m_node = kInitialNodeTimeouts;
}

bool CPortSupport::ReadPort(void* buffer, uint32_t length, uint32_t* got)
{
    *got = 0;
    const int fd = Fd();
    if (fd < 0) {
        errno = EBADF;
        return false;
    }
    auto* bytes = static_cast<uint8_t*>(buffer);
    return m_lineTimeouts ? ReadLine(fd, bytes, length, got) : ReadNode(fd, bytes, length, got);
}

bool CPortSupport::ReadLine(int fd, uint8_t* buffer, uint32_t length, uint32_t* got)
{
    const COMMTIMEOUTS& t = m_line;
    const bool atOnce =
        t.ReadIntervalTimeout == MAXDWORD && t.ReadTotalTimeoutMultiplier == 0 && t.ReadTotalTimeoutConstant == 0;
    const uint64_t totalMs = uint64_t(t.ReadTotalTimeoutMultiplier) * length + t.ReadTotalTimeoutConstant;
    const Deadline deadline = atOnce ? After({}) : totalMs ? After(Milliseconds(totalMs)) : Deadline{};
    while (*got < length) {
        Deadline gap;
        if (*got > 0 && t.ReadIntervalTimeout != 0) {
            // An interval of MAXDWORD returns as soon as something came; another one
            // ends the read when the line stays quiet that long between bytes.
            if (t.ReadIntervalTimeout == MAXDWORD)
                return true;
            gap = After(Milliseconds(t.ReadIntervalTimeout));
        }
        const int ready = WaitReady(fd, POLLIN, deadline, gap);
        if (ready < 0)
            return false;
        if (ready == 0)
            return true;
        if (!ReadAvailable(fd, buffer + *got, length - *got, got))
            return false;
    }
    return true;
}

bool CPortSupport::ReadNode(int fd, uint8_t* buffer, uint32_t length, uint32_t* got)
{
    // A node read ends with the first data that came, or fails when none came within
    // the node's read time-out.
    const uint64_t us = uint64_t(m_node.dwReadMultiplier) * length + m_node.dwReadConstant;
    const int ready = WaitReady(fd, POLLIN, After(std::chrono::microseconds(us)));
    if (ready < 0)
        return false;
    if (ready == 0) {
        errno = ETIMEDOUT;
        return false;
    }
    return ReadAvailable(fd, buffer, length, got);
}

bool CPortSupport::WritePort(const void* data, uint32_t length, uint32_t* put)
{
    *put = 0;
    const int fd = Fd();
    if (fd < 0) {
        errno = EBADF;
        return false;
    }
    const uint64_t totalMs =
        m_lineTimeouts ? uint64_t(m_line.WriteTotalTimeoutMultiplier) * length + m_line.WriteTotalTimeoutConstant
                       : uint64_t(m_node.dwWriteMultiplier) * length + m_node.dwWriteConstant;
    const Deadline deadline = totalMs ? After(Milliseconds(totalMs)) : Deadline{};
    const auto* bytes = static_cast<const uint8_t*>(data);
    while (*put < length) {
        const int ready = WaitReady(fd, POLLOUT, deadline);
        if (ready < 0)
            return false;
        if (ready == 0)
            return true;  // the write time-out passed: a short write
        const ssize_t n = write(fd, bytes + *put, length - *put);
        if (n < 0) {
            if (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)
                continue;
            return false;
        }
        *put += uint32_t(n);
    }
    return true;
}

bool CPortSupport::SetCommTimeouts(const COMMTIMEOUTS& timeouts)
{
    const int fd = Fd();
    if (fd < 0) {
        errno = EBADF;
        return false;
    }
    termios line{};
    if (tcgetattr(fd, &line) != 0)
        return false;
    m_line = timeouts;
    m_lineTimeouts = true;
    return true;
}

bool CPortSupport::GetNodeTimeouts(USB_TIMEOUTS* timeouts) const
{
    if (!IsOpen()) {
        errno = EBADF;
        return false;
    }
    *timeouts = m_node;
    return true;
}

bool CPortSupport::SetNodeTimeouts(const USB_TIMEOUTS& timeouts)
{
    if (!IsOpen()) {
        errno = EBADF;
        return false;
    }
    m_node = timeouts;
    m_lineTimeouts = false;
    return true;
}
