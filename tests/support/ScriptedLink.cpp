/*
 * Stands in for the network: a send runs the callback and queues its replies, a wait reports
 * whether one is queued, and a receive takes the oldest. Time moves only when a wait finds the
 * queue empty.
 */
#include "ScriptedLink.h"

#include <algorithm>
#include <cctype>
#include <cstring>

namespace testsupport {

ScriptedLink::ScriptedLink(Responder responder) : m_responder(std::move(responder)) { ncf::SetDatagramLink(this); }

ScriptedLink::~ScriptedLink() { ncf::SetDatagramLink(nullptr); }

ssize_t ScriptedLink::SendTo(int, const uint8_t* data, size_t length, uint32_t address)
{
    m_requests.emplace_back(data, data + length);
    for (auto& reply : m_responder(m_requests.back(), address))
        m_queue.push_back(std::move(reply));
    return ssize_t(length);
}

int ScriptedLink::WaitReadable(int, int waitMs)
{
    if (!m_queue.empty())
        return 1;
    // A negative wait counts as zero, so the clock never runs backwards.
    m_nowMs += std::max(0, waitMs);
    return 0;
}

ssize_t ScriptedLink::ReceiveFrom(int, uint8_t* buffer, size_t capacity, uint32_t* source)
{
    // Needs a queued datagram, so call it after WaitReadable returned 1.
    Datagram d = std::move(m_queue.front());
    m_queue.pop_front();
    // A datagram longer than the buffer is cut and its rest is lost, as with a real UDP socket.
    const size_t n = std::min(capacity, d.size());
    if (n > 0)  // an empty datagram has no data pointer to copy from
        memcpy(buffer, d.data(), n);
    if (source)
        *source = replySource;
    return ssize_t(n);
}

Datagram ReplyTo(const Datagram& request, uint16_t result, const std::vector<uint8_t>& data)
{
    Datagram d(14 + data.size(), 0);
    memcpy(d.data(), "NORVA", 5);
    d[5] = uint8_t(std::tolower(request.size() > 5 ? request[5] : 'q'));
    for (int i = 6; i < 10; ++i)
        d[size_t(i)] = request.size() > size_t(i) ? request[size_t(i)] : 0;
    d[10] = uint8_t(result >> 8);
    d[11] = uint8_t(result);
    // The length is stored high byte first: 300 bytes of data give 1 and 44.
    d[12] = uint8_t(data.size() >> 8);
    d[13] = uint8_t(data.size());
    std::copy(data.begin(), data.end(), d.begin() + 14);
    return d;
}

}  // namespace testsupport
