#include "PtyPeer.h"

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>

#include <gtest/gtest.h>

namespace testsupport {

PtyPeer::PtyPeer()
{
    m_master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    EXPECT_GE(m_master, 0);
    if (m_master < 0 || grantpt(m_master) != 0 || unlockpt(m_master) != 0) {
        ADD_FAILURE() << "no pseudo-terminal";
        return;
    }
    m_slavePath = ptsname(m_master);
    m_slaveHold = open(m_slavePath.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    termios line{};
    tcgetattr(m_slaveHold, &line);
    // Raw mode stops the terminal from echoing the peer's bytes back and from translating line
    // ends or control characters.
    cfmakeraw(&line);
    tcsetattr(m_slaveHold, TCSANOW, &line);
}

PtyPeer::~PtyPeer()
{
    Join();
    if (m_slaveHold >= 0)
        close(m_slaveHold);
    if (m_master >= 0)
        close(m_master);
}

Bytes PtyPeer::Read(size_t count, int waitMs)
{
    using namespace std::chrono;
    // One deadline covers the whole count, so bytes that trickle in do not extend the wait.
    const auto deadline = steady_clock::now() + milliseconds(waitMs);
    Bytes out;
    while (out.size() < count) {
        const auto left = duration_cast<milliseconds>(deadline - steady_clock::now()).count();
        pollfd p{m_master, POLLIN, 0};
        if (left <= 0 || poll(&p, 1, int(left)) <= 0)
            break;
        uint8_t buffer[512];
        // Never takes more than was asked for; the rest waits for the next Read.
        const ssize_t n = read(m_master, buffer, std::min(sizeof buffer, count - out.size()));
        if (n <= 0)
            break;
        out.insert(out.end(), buffer, buffer + n);
    }
    return out;
}

Bytes PtyPeer::ReadQuiet(int waitMs)
{
    Bytes out;
    for (;;) {
        // Ends only after a whole wait without a byte, so even a silent line costs waitMs.
        Bytes more = Read(512, waitMs);
        if (more.empty())
            return out;
        out.insert(out.end(), more.begin(), more.end());
    }
}

void PtyPeer::Write(const Bytes& bytes)
{
    size_t at = 0;
    while (at < bytes.size()) {
        const ssize_t n = write(m_master, bytes.data() + at, bytes.size() - at);
        if (n <= 0)
            return;
        at += size_t(n);
    }
}

void PtyPeer::Serve(std::function<void(PtyPeer&)> script)
{
    // Assigning to a thread that is still joinable would end the program.
    Join();
    m_thread = std::thread([this, script = std::move(script)] { script(*this); });
}

void PtyPeer::Join()
{
    if (m_thread.joinable())
        m_thread.join();
}

Bytes NvcpReply(char type, uint32_t function, uint16_t result, const Bytes& data)
{
    // The header is 14 bytes: 5 + 1 + 4 + 2 + 2, with numbers high byte first.
    Bytes out = {'N', 'O', 'R', 'V', 'A', uint8_t(type)};
    for (int shift : {24, 16, 8, 0})
        out.push_back(uint8_t(function >> shift));
    out.push_back(uint8_t(result >> 8));
    out.push_back(uint8_t(result));
    out.push_back(uint8_t(data.size() >> 8));
    out.push_back(uint8_t(data.size()));
    out.insert(out.end(), data.begin(), data.end());
    return out;
}

Bytes Framed(const Bytes& datagram)
{
    const size_t total = 20 + datagram.size();
    Bytes out = {0x00,
                 0x01,
                 0x0C,
                 0xD9,
                 0,
                 0,
                 uint8_t(datagram.size() >> 8),
                 uint8_t(datagram.size()),
                 0,
                 0,
                 0,
                 0,
                 'N',
                 'O',
                 'R',
                 'V',
                 'A',
                 0,
                 uint8_t(total >> 8),
                 uint8_t(total)};
    out.insert(out.end(), datagram.begin(), datagram.end());
    return out;
}

Bytes operator+(Bytes a, const Bytes& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

}  // namespace testsupport
