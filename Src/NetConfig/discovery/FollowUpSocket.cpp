#include "discovery/FollowUpSocket.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

#include "discovery/SearchPrnPos.h"
#include "platform/BroadcastReceive.h"

namespace {

// Stale datagrams discarded before an exchange at most: a flood does not hold it up longer;
// what is left fails the reply checks as any foreign datagram does.
constexpr int kMostStaleDatagrams = 256;

}  // namespace

CFollowUpSocket::~CFollowUpSocket() { Close(); }

void CFollowUpSocket::Close()
{
    if (m_fd < 0)
        return;
    if (m_broadcast && m_pOwner)
        m_pOwner->AddFollowUpDrops(DropsSoFar(m_fd, 0));
    ::close(m_fd);
    m_fd = -1;
}

int CFollowUpSocket::Prepare(uint32_t target, bool fresh)
{
    if (fresh)
        Close();
    if (m_fd < 0) {
        m_fd = socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        const int on = 1;
        if (m_fd >= 0 && m_broadcast && setsockopt(m_fd, SOL_SOCKET, SO_BROADCAST, &on, sizeof on) != 0) {
            ::close(m_fd);
            m_fd = -1;
        }
        if (m_fd >= 0 && m_broadcast)
            SizeForBroadcastAnswers(m_fd);
    }
    if (m_fd < 0)
        return -1;
    if (!m_broadcast) {
        sockaddr_in peer{};
        peer.sin_family = AF_INET;
        peer.sin_addr.s_addr = target;
        peer.sin_port = htons(NVCP_UDP_PORT);
        if (connect(m_fd, reinterpret_cast<const sockaddr*>(&peer), sizeof peer) != 0) {
            Close();
            return -1;
        }
    }
    // What earlier exchanges left: late or repeated replies, and a refusal the kernel noted.
    uint8_t stale[1];
    for (int i = 0; i < kMostStaleDatagrams; ++i)
        if (recv(m_fd, stale, sizeof stale, MSG_DONTWAIT | MSG_TRUNC) < 0 && errno != ECONNREFUSED)
            break;
    return m_fd;
}
