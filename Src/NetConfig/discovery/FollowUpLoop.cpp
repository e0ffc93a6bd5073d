#include "discovery/FollowUpLoop.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "discovery/SearchFunc.h"
#include "discovery/SearchPrnPos.h"
#include "model/PrinterList.h"
#include "platform/BroadcastReceive.h"
#include "platform/Clock.h"
#include "protocol/NcfFrame.h"

namespace {

// Datagrams taken from one socket per wake-up at most: a flood does not keep the loop from
// ending the exchanges whose budget has run out.
constexpr int kDatagramsPerWake = 256;
// Without a stop descriptor (the system gave none) a wait looks at the stop flag this often.
constexpr int kStopCheckMs = 50;
// Room to send the first queries of a whole destination's answers in one burst.
constexpr int kSendBufferBytes = 1 << 20;
// Sockets of each kind at most: a second one is made only for an exchange with a peer that
// an exchange in flight on the first already has (answers from one address, or with one
// MAC); beyond this many such exchanges share the last.
constexpr size_t kSocketsPerKind = 4;

// Who answers an exchange: its target address for a query to the device itself, the MAC
// of its filter for one by broadcast.
uint64_t PeerOf(const followup::Destination& where)
{
    if (!where.mac)
        return where.target;
    uint64_t key = 0;
    for (int i = 0; i < 6; ++i)
        key = key << 8 | where.mac[i];
    return key;
}

// The route of an exchange in flight: its socket and its peer.
uint64_t RouteOf(size_t socket, uint64_t peer) { return uint64_t(socket) << 48 | peer; }

}  // namespace

CFollowUpLoop::CFollowUpLoop(CPrinterList& store, CSearchPrnPos* owner, size_t inFlight)
    : m_store(store), m_pOwner(owner), m_inFlight(std::max<size_t>(inFlight, 1))
{}

CFollowUpLoop::~CFollowUpLoop()
{
    for (Socket& socket : m_sockets)
        Close(socket);
}

bool CFollowUpLoop::Stopped() const { return m_pOwner && m_pOwner->StopRequested(); }

void CFollowUpLoop::Add(const SEARCH_REPLY& answer)
{
    m_waiting.push_back(answer);
    Fill();
    Flush();
}

void CFollowUpLoop::Fill()
{
    while (!m_waiting.empty() && m_running.size() < m_inFlight) {
        m_running.emplace_back(m_waiting.front());
        m_waiting.pop_front();
        m_due.push_back(std::prev(m_running.end()));
    }
}

void CFollowUpLoop::Flush()
{
    while (!m_due.empty()) {
        const RunningList::iterator run = m_due.front();
        m_due.pop_front();
        if (!Send(run)) {
            Finish(run);
            Fill();
        }
    }
}

int CFollowUpLoop::SocketFor(bool broadcast, uint64_t peer, int avoid)
{
    // Each socket hears only the replies to its own requests, so an exchange never takes
    // a reply to another's request to the same peer (two devices on one address answer
    // every query to it), which one shared socket could not tell apart; nor a second try
    // the late reply to the first, which would pass every check.
    int last = -1;
    size_t ofKind = 0;
    for (size_t i = 0; i < m_sockets.size(); ++i) {
        if (m_sockets[i].broadcast != broadcast)
            continue;
        ++ofKind;
        last = int(i);
        if (int(i) != avoid && m_byRoute.count(RouteOf(i, peer)) == 0)
            return int(i);
    }
    if (ofKind >= kSocketsPerKind)
        return last;
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    const int on = 1;
    if (fd < 0 || (broadcast && setsockopt(fd, SOL_SOCKET, SO_BROADCAST, &on, sizeof on) != 0)) {
        if (fd >= 0)
            ::close(fd);
        return last;
    }
    // The replies of every answer in flight arrive together, on a broadcast socket those
    // of every board of the destination to each query: room for them, and a count of what
    // did not fit.
    SizeForBroadcastAnswers(fd);
    EnableDropCounter(fd);
    setsockopt(fd, SOL_SOCKET, SO_SNDBUF, &kSendBufferBytes, sizeof kSendBufferBytes);
    m_sockets.push_back({fd, 0, broadcast});
    return int(m_sockets.size() - 1);
}

void CFollowUpLoop::Close(Socket& socket)
{
    if (socket.fd < 0)
        return;
    if (m_pOwner)
        m_pOwner->AddFollowUpDrops(DropsSoFar(socket.fd, socket.drops));
    ::close(socket.fd);
    socket.fd = -1;
}

bool CFollowUpLoop::Send(RunningList::iterator run)
{
    CFollowUp& followUp = run->followUp;
    while (followUp.Asking()) {
        // A stopped search sends nothing more.
        if (Stopped()) {
            followUp.Ended({SEARCH_RECEIVE_FAILED});
            continue;
        }
        const followup::Destination where = followUp.Where();
        const uint64_t peer = PeerOf(where);
        const int socket = SocketFor(where.broadcast, peer, followUp.Retry() ? run->socket : -1);
        run->socket = socket;
        const int fd = socket < 0 ? -1 : m_sockets[size_t(socket)].fd;
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_addr.s_addr = where.target;
        to.sin_port = htons(NVCP_UDP_PORT);
        const ssize_t sent = fd < 0 ? -1
                                    : sendto(fd, followUp.Request(), size_t(followUp.RequestLength()), 0,
                                             reinterpret_cast<const sockaddr*>(&to), sizeof to);
        if (sent != followUp.RequestLength()) {
            followUp.Ended({SEARCH_SEND_FAILED});
            continue;
        }
        const uint64_t budget = uint64_t(std::max(followup::ExchangeTimeoutMs(m_store.WindowLink()), 0));
        run->byDeadline = m_byDeadline.emplace(kestrone::Clock().NowMs() + budget, run);
        run->byRoute = m_byRoute.emplace(RouteOf(size_t(socket), peer), run);
        return true;
    }
    return false;
}

void CFollowUpLoop::Finish(RunningList::iterator run)
{
    // A stop leaves what the exchanges it cut short would have found unknown.
    const CFollowUp& followUp = run->followUp;
    if (followUp.Found() && !Stopped())
        CSearchFunc::AddFoundDevice(m_store, followUp.Record(), followUp.Reachable(), followUp.Kind());
    m_running.erase(run);
}

void CFollowUpLoop::End(RunningList::iterator run, const followup::ExchangeEnd& end)
{
    m_byDeadline.erase(run->byDeadline);
    m_byRoute.erase(run->byRoute);
    run->followUp.Ended(end);
    m_due.push_back(run);
}

void CFollowUpLoop::Receive(size_t index)
{
    // Nothing is sent while replies are taken (Flush comes after), so no socket is made.
    Socket& socket = m_sockets[index];
    for (int i = 0; i < kDatagramsPerWake; ++i) {
        sockaddr_in from{};
        const ssize_t received = ReceiveDatagram(socket.fd, m_receive, sizeof m_receive, &from, socket.drops);
        if (received < 0)
            return;  // none left (or an error the next wake-up meets again)
        const size_t n = size_t(received);
        // A query to a device's own address is answered from its port 3289; one by
        // broadcast by whichever board carries the MAC.
        uint64_t peer = from.sin_addr.s_addr;
        if (socket.broadcast) {
            if (n < 20)
                continue;
            peer = PeerOf({0, m_receive + 14, true});
        } else if (from.sin_port != htons(NVCP_UDP_PORT)) {
            continue;
        }
        const auto [first, last] = m_byRoute.equal_range(RouteOf(index, peer));
        for (auto at = first; at != last; ++at) {
            const CFollowUp& followUp = at->second->followUp;
            if (!followup::IsReplyTo(m_receive, n, followUp.Request(), followUp.Where().mac))
                continue;
            const uint16_t result = ncf::ByteReader(m_receive, n).Be16(10);
            End(at->second, {int(received), m_receive, from.sin_addr.s_addr, result});
            break;
        }
    }
}

void CFollowUpLoop::Expire(uint64_t now)
{
    // The budget is spent once more than T ms have passed since the send.
    while (!m_byDeadline.empty() && m_byDeadline.begin()->first < now)
        End(m_byDeadline.begin()->second, {SEARCH_TIMEOUT});
}

void CFollowUpLoop::Wait(int wake, int mostMs)
{
    kestrone::IClock& clock = kestrone::Clock();
    const int stopFd = m_pOwner ? m_pOwner->StopDescriptor() : -1;
    int waitMs = mostMs;
    if (!m_byDeadline.empty()) {
        const uint64_t now = clock.NowMs(), deadline = m_byDeadline.begin()->first;
        const int untilDeadline = deadline >= now ? int(std::min<uint64_t>(deadline - now + 1, 1u << 30)) : 0;
        waitMs = waitMs < 0 ? untilDeadline : std::min(waitMs, untilDeadline);
    }
    if (m_pOwner && stopFd < 0)
        waitMs = waitMs < 0 ? kStopCheckMs : std::min(waitMs, kStopCheckMs);
    m_watched.clear();
    for (const Socket& socket : m_sockets)
        m_watched.push_back({socket.fd, POLLIN, 0});
    m_watched.push_back({stopFd, POLLIN, 0});
    m_watched.push_back({wake, POLLIN, 0});
    const int ready = poll(m_watched.data(), m_watched.size(), waitMs);
    if (Stopped())
        return;
    // The replies first: one that arrived in time is taken before its budget is judged.
    const size_t watchedSockets = m_watched.size() - 2;
    for (size_t i = 0; ready > 0 && i < watchedSockets; ++i)
        if (m_watched[i].revents & (POLLIN | POLLERR))
            Receive(i);
    Expire(clock.NowMs());
    Flush();
}
