/*
 * Sender threads, each with a socket of its own, share the stop flag and both counters. The
 * constructor returns while they send; the destructor ends them early.
 */
#include "ForeignFlood.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>

namespace hostile {

namespace {
// "NORVA", reply letter "q", a function code no request carries, result 0, no data.
const uint8_t kForeign[14] = {'N', 'O', 'R', 'V', 'A', 'q', 0x7F, 0x00, 0x00, 0x99, 0, 0, 0, 0};
}  // namespace

ForeignFlood::ForeignFlood(const std::string& destination, int threads, int durationMs, size_t maxDatagrams)
{
    sockaddr_in to{};
    to.sin_family = AF_INET;
    const size_t colon = destination.rfind(':');
    // A destination without a colon or with a bad IPv4 address starts no thread: running() stays
    // false.
    if (colon == std::string::npos || inet_pton(AF_INET, destination.substr(0, colon).c_str(), &to.sin_addr) != 1)
        return;
    to.sin_port = htons(uint16_t(std::stoi(destination.substr(colon + 1))));
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(durationMs);
    // Set before any thread starts, so no thread's decrement is overwritten.
    m_running = threads;
    for (int i = 0; i < threads; ++i)
        m_threads.emplace_back([this, to, end, maxDatagrams] {
            const int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
            // Checking and counting are separate steps, so four threads can pass maxDatagrams by
            // three.
            while (fd >= 0 && !m_stop && m_sent < maxDatagrams && std::chrono::steady_clock::now() < end)
                if (sendto(fd, kForeign, sizeof kForeign, 0, reinterpret_cast<const sockaddr*>(&to), sizeof to) > 0)
                    ++m_sent;
            if (fd >= 0)
                close(fd);
            --m_running;
        });
}

ForeignFlood::~ForeignFlood()
{
    m_stop = true;
    // The threads use the members through `this`, so they must end first.
    for (std::thread& t : m_threads)
        t.join();
}

}  // namespace hostile
