#include "DeviceSim/SimServiceThread.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace sim {

bool ServiceThread::Start(std::function<void()> body, std::string& error)
{
    if (pipe2(m_pipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        error = std::string("pipe: ") + strerror(errno);
        return false;
    }
    m_thread = std::thread(std::move(body));
    return true;
}

void ServiceThread::Stop()
{
    if (m_thread.joinable()) {
        const char stop = 'x';
        (void)!write(m_pipe[1], &stop, 1);
        m_thread.join();
    }
    // Closed only after the join, because the body may poll the read end until it returns; the -1
    // makes a repeated Stop harmless.
    for (int& fd : m_pipe)
        if (fd >= 0) {
            close(fd);
            fd = -1;
        }
}

}  // namespace sim
