// The exchanges of the follow-up queries: one request, one reply, on the socket its
// CSearchFunc keeps for that kind of query. The wait sleeps until a datagram arrives, the budget runs out or the
// search is stopped, whichever comes first.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "BroadcastReceive.h"
#include "Clock.h"
#include "MainWindowLink.h"
#include "NcfFrame.h"
#include "SearchFunc.h"
#include "SearchPrnPos.h"

namespace {

constexpr int kDefaultTimeoutMs = 6000;
// Without a stop descriptor (the system gave none) a wait looks at the stop flag this often.
constexpr int kStopCheckMs = 50;
constexpr uint32_t kIfbInfoFunction = 0x03000000;

int TimeoutMs()
{
    const IMainWindowLink* link = MainWindowLink();
    return link ? link->GetSearchTimeout() * 1000 : kDefaultTimeoutMs;
}

// The checks a datagram must pass to be the reply to `request`, in their order.
bool IsReplyTo(const uint8_t* reply, size_t length, const uint8_t* request, const uint8_t* mac)
{
    if (length < 14 || std::memcmp(reply, ncf::kMagic, ncf::kMagicLength) != 0)
        return false;
    const char letter = ncf::ReplyType(char(request[5]));
    if (letter == 0 || reply[5] != uint8_t(letter) || std::memcmp(reply + 6, request + 6, 4) != 0)
        return false;
    const ncf::ByteReader r(reply, length);
    // Board information replies with a result word above 0xFF00 are device errors, never answers.
    if (ncf::ByteReader(request, 14).Be32(6) == kIfbInfoFunction && r.Be16(10) > 0xFF00)
        return false;
    return !mac || (r.Holds(14, 6) && std::memcmp(reply + 14, mac, 6) == 0);
}

}  // namespace

int CSearchFunc::BuildRequest(char type, uint32_t function, uint16_t dataLength)
{
    std::memset(m_abSend, 0, sizeof m_abSend);
    ncf::ByteWriter w(m_abSend, sizeof m_abSend);
    w.Bytes(0, ncf::kMagic, ncf::kMagicLength);
    w.U8(5, uint8_t(type));
    w.Be32(6, function);
    w.Be16(12, dataLength);
    return 14 + dataLength;
}

int CSearchFunc::SearchExchange(int socket, uint32_t target, int length, const uint8_t* mac)
{
    // A stopped search sends nothing more: its worker only finishes the answer in hand.
    if (m_pOwner && m_pOwner->StopRequested())
        return SEARCH_RECEIVE_FAILED;
    const int timeoutMs = TimeoutMs();
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = target;
    to.sin_port = htons(NVCP_UDP_PORT);
    const ssize_t sent = sendto(socket, m_abSend, size_t(length), 0, reinterpret_cast<const sockaddr*>(&to), sizeof to);
    if (sent != length)
        return SEARCH_SEND_FAILED;

    kestrone::IClock& clock = kestrone::Clock();
    const uint64_t start = clock.NowMs();
    const uint64_t budget = uint64_t(std::max(timeoutMs, 0));
    const int stopFd = m_pOwner ? m_pOwner->StopDescriptor() : -1;
    uint32_t drops = 0;  // counted by the socket's owner when it closes
    for (;;) {
        // Time left; the budget is spent once more than T ms have passed since the send.
        const uint64_t elapsed = clock.NowMs() - start;
        if (elapsed > budget)
            return SEARCH_TIMEOUT;
        int waitMs = int(budget - elapsed + 1);
        if (m_pOwner && stopFd < 0)
            waitMs = std::min(waitMs, kStopCheckMs);
        pollfd watched[2] = {{socket, POLLIN, 0}, {stopFd, POLLIN, 0}};
        const int ready = poll(watched, 2, waitMs);
        if (m_pOwner && m_pOwner->StopRequested())
            return SEARCH_RECEIVE_FAILED;
        if (ready < 0 && errno != EINTR)
            return SEARCH_RECEIVE_FAILED;
        if (ready <= 0 || !(watched[0].revents & (POLLIN | POLLERR)))
            continue;
        sockaddr_in from{};
        const ssize_t received = ReceiveDatagram(socket, m_abRecv, sizeof m_abRecv, &from, drops);
        // The socket does not block: a wake-up without a datagram waits again, and so does a
        // refusal the kernel reports for the connected device (its reply cannot come, as on
        // a socket of the exchange's own, which would wait out the budget).
        if (received < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == ECONNREFUSED))
            continue;
        if (received < 0)
            return SEARCH_RECEIVE_FAILED;
        // A datagram that fails a check is dropped and the wait goes on; a stream of them
        // never leaves the socket idle, so the budget is checked again before each wait.
        if (!IsReplyTo(m_abRecv, size_t(received), m_abSend, mac))
            continue;
        m_wResult = ncf::ByteReader(m_abRecv, size_t(received)).Be16(10);
        m_dwReplyFrom = from.sin_addr.s_addr;
        return int(received);
    }
}

int CSearchFunc::QueryDevice(const SEARCH_REPLY& reply, bool reachable, int length)
{
    if (reachable) {
        const int socket = m_unicast.Prepare(reply.dwFrom);
        return socket < 0 ? SEARCH_SEND_FAILED : SearchExchange(socket, reply.dwFrom, length, nullptr);
    }
    m_abSend[5] = 'P';
    const int socket = m_broadcast.Prepare(reply.dwTarget);
    return socket < 0 ? SEARCH_SEND_FAILED : SearchExchange(socket, reply.dwTarget, length, reply.abMACAddress);
}

bool CSearchFunc::Succeeded(const SEARCH_REPLY& reply, int length) const
{
    return length > 0 && m_wResult == 0 && m_dwReplyFrom == reply.dwFrom;
}
