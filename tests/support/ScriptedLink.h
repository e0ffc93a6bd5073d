// A scripted UDP peer for the library: every request is answered by a callback, replies
// are delivered at once and a wait with nothing queued passes instantly on a fake clock.
// Installs itself as the library's datagram link for its lifetime.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <vector>

#include "protocol/NcfDatagramLink.h"

namespace testsupport {

using Datagram = std::vector<uint8_t>;

class ScriptedLink : public ncf::DatagramLink {
public:
    // Returns the datagrams that arrive after this request (possibly none).
    using Responder = std::function<std::vector<Datagram>(const Datagram& request, uint32_t address)>;

    explicit ScriptedLink(Responder responder);
    ~ScriptedLink() override;

    ssize_t SendTo(int socket, const uint8_t* data, size_t length, uint32_t address) override;
    int WaitReadable(int socket, int waitMs) override;
    ssize_t ReceiveFrom(int socket, uint8_t* buffer, size_t capacity, uint32_t* source) override;
    int64_t NowMs() override { return m_nowMs; }

    const std::vector<Datagram>& requests() const { return m_requests; }
    int64_t elapsedMs() const { return m_nowMs; }
    uint32_t replySource = 0x0100007Fu;  // source address reported for every reply

private:
    Responder m_responder;
    std::deque<Datagram> m_queue;
    std::vector<Datagram> m_requests;
    int64_t m_nowMs = 0;
};

// A reply to `request`: "NORVA", the lower-case letter, the request's function code, the
// result word, and `data` with its length.
Datagram ReplyTo(const Datagram& request, uint16_t result, const std::vector<uint8_t>& data);

}  // namespace testsupport
