/*
 * Counts the openings of a set of files through one non-blocking inotify descriptor, owned in
 * m_fd, which is -1 while nothing is watched. Watch replaces the descriptor, TakeOpenings drains
 * the events queued on it, and closing it removes its watches.
 */
#include "platform/InstanceLockWatch.h"

#include <sys/inotify.h>
#include <unistd.h>

#include <cerrno>

namespace platform {

InstanceLockWatch::~InstanceLockWatch() { Stop(); }

void InstanceLockWatch::Stop()
{
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
}

bool InstanceLockWatch::Watch(const std::vector<std::string>& lockFiles)
{
    Stop();
    m_fd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (m_fd < 0)
        return false;
    // One file that cannot be watched undoes the whole watch, so a caller never gets a partial
    // one.
    for (const std::string& file : lockFiles)
        if (file.empty() || ::inotify_add_watch(m_fd, file.c_str(), IN_OPEN | IN_DONT_FOLLOW) < 0) {
            Stop();
            return false;
        }
    return true;
}

int InstanceLockWatch::TakeOpenings()
{
    if (m_fd < 0)
        return 0;
    int openings = 0;
    alignas(inotify_event) char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(m_fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return openings;  // EAGAIN: nothing more for now
        for (ssize_t at = 0; at + ssize_t(sizeof(inotify_event)) <= n;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
            if (event->mask & IN_OPEN)
                ++openings;
            // Records vary in length: event->len bytes follow the fixed part and must be stepped
            // over too.
            at += ssize_t(sizeof(inotify_event)) + event->len;
        }
    }
}

}  // namespace platform
