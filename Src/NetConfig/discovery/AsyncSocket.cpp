/*
 * Wraps one IPv4 UDP descriptor and turns its readability into a virtual call through a
 * QSocketNotifier. Create stores the descriptor and arms the notifier only after bind succeeds, so
 * a failed call leaves the object closed. Sending and receiving then share that descriptor, and a
 * failure leaves its errno in m_lastError, which later successes do not clear.
 */
#include "discovery/AsyncSocket.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

#include <QSocketNotifier>

#include "platform/BroadcastReceive.h"

CAsyncSocket::CAsyncSocket() = default;

CAsyncSocket::~CAsyncSocket() { Close(); }

bool CAsyncSocket::Create(uint16_t port)
{
    Close();
    const int fd = socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        m_lastError = errno;
        return false;
    }
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_addr.s_addr = htonl(INADDR_ANY);
    local.sin_port = htons(port);
    if (bind(fd, reinterpret_cast<const sockaddr*>(&local), sizeof local) != 0) {
        // Saved before the close, which may overwrite errno.
        m_lastError = errno;
        ::close(fd);
        return false;
    }
    m_socket = fd;
    m_dropCounter = 0;
    m_notifier = std::make_unique<QSocketNotifier>(qintptr(fd), QSocketNotifier::Read);
    // The lambda holds a bare this; destroying the notifier in Close is what ends the connection.
    QObject::connect(m_notifier.get(), &QSocketNotifier::activated, [this] { OnReceive(0); });
    return true;
}

void CAsyncSocket::Close()
{
    // The notifier goes first so no notification can name a closed descriptor.
    m_notifier.reset();
    // The check and the reset to -1 let Close run repeatedly, as when the destructor follows an
    // explicit Close.
    if (m_socket >= 0) {
        ::close(m_socket);
        m_socket = -1;
    }
}

bool CAsyncSocket::SetBroadcast(bool enable)
{
    const int on = enable ? 1 : 0;
    if (setsockopt(m_socket, SOL_SOCKET, SO_BROADCAST, &on, sizeof on) != 0) {
        m_lastError = errno;
        return false;
    }
    return true;
}

int CAsyncSocket::SendTo(const void* data, size_t length, uint32_t address, uint16_t port)
{
    sockaddr_in to{};
    to.sin_family = AF_INET;
    // Already in network byte order, so only the port is converted.
    to.sin_addr.s_addr = address;
    to.sin_port = htons(port);
    const ssize_t sent = sendto(m_socket, data, length, 0, reinterpret_cast<const sockaddr*>(&to), sizeof to);
    if (sent < 0) {
        m_lastError = errno;
        return -1;
    }
    return int(sent);
}

int CAsyncSocket::ReceiveFrom(void* buffer, size_t size, uint32_t& address, uint16_t& port)
{
    sockaddr_in from{};
    const ssize_t received = ReceiveDatagram(m_socket, buffer, size, &from, m_dropCounter);
    if (received < 0) {
        m_lastError = errno;
        return -1;
    }
    // Reached only on success: after a failure the caller's address and port are unchanged.
    address = from.sin_addr.s_addr;
    port = ntohs(from.sin_port);
    return int(received);
}

uint16_t CAsyncSocket::LocalPort() const
{
    sockaddr_in local{};
    socklen_t length = sizeof local;
    if (m_socket < 0 || getsockname(m_socket, reinterpret_cast<sockaddr*>(&local), &length) != 0)
        return 0;
    return ntohs(local.sin_port);
}

// The notifier keeps firing while a datagram waits, so an override has to read it.
void CAsyncSocket::OnReceive(int) {}
