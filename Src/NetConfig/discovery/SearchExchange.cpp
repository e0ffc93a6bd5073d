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

#include "discovery/SearchFunc.h"
#include "discovery/SearchPrnPos.h"
#include "model/PrinterList.h"
#include "platform/BroadcastReceive.h"
#include "platform/Clock.h"
#include "protocol/NcfFrame.h"

namespace {

// Without a stop descriptor (the system gave none) a wait looks at the stop flag this often.
constexpr int kStopCheckMs = 50;

}  // namespace

int CSearchFunc::SearchExchange(int socket, uint32_t target, int length, const uint8_t* mac)
{
    // A stopped search sends nothing more: its worker only finishes the answer in hand.
    if (m_pOwner && m_pOwner->StopRequested())
        return SEARCH_RECEIVE_FAILED;
    const int timeoutMs = followup::ExchangeTimeoutMs(m_store.WindowLink());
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
        if (!followup::IsReplyTo(m_abRecv, size_t(received), m_abSend, mac))
            continue;
        m_wResult = ncf::ByteReader(m_abRecv, size_t(received)).Be16(10);
        m_dwReplyFrom = from.sin_addr.s_addr;
        return int(received);
    }
}

followup::ExchangeEnd CSearchFunc::Exchange(const followup::Destination& where, int length, bool retry)
{
    const int socket = (where.broadcast ? m_broadcast : m_unicast).Prepare(where.target, retry);
    const int result = socket < 0 ? SEARCH_SEND_FAILED : SearchExchange(socket, where.target, length, where.mac);
    return {result, m_abRecv, m_dwReplyFrom, m_wResult};
}
