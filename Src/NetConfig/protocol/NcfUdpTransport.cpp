// NVCP over UDP port 3289: send, wait, accept or drop, retry.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>

#include "platform/BroadcastReceive.h"
#include "protocol/NcfDatagramLink.h"
#include "protocol/NcfFrame.h"
#include "protocol/NcfPortTransport.h"
#include "protocol/NcfState.h"
#include "protocol/NcfTrace.h"
#include "protocol/NcfTransport.h"

namespace ncf {

// Returns a descriptor the caller must close, in practice a Channel. SOCK_CLOEXEC keeps it out of
// programs started meanwhile. A failed SO_BROADCAST counts as failure of the whole call, since
// sending to a broadcast address needs that option; errno is recorded before close can change it.
int OpenUdpSocket(bool broadcast)
{
    const int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        RecordError(errno);
        return -1;
    }
    if (broadcast) {
        const int on = 1;
        if (setsockopt(fd, SOL_SOCKET, SO_BROADCAST, &on, sizeof on) != 0) {
            RecordError(errno);
            close(fd);
            return -1;
        }
        // Every board that hears the broadcast may answer; the right one's answer must not
        // be dropped behind theirs. A smaller buffer than asked is still usable.
        SizeForBroadcastAnswers(fd);
    }
    return fd;
}

// A negative socket is passed over, so a channel that was never opened, uses a port or was moved
// from can be destroyed without recording an error.
void CloseUdpSocket(int socket)
{
    if (socket >= 0 && close(socket) != 0)
        RecordError(errno);
}

// With a MAC filter the type byte in the send buffer is replaced before the first send, so retries
// and CheckReply all work on the same changed request. Datagrams that CheckReply turns down are
// dropped and the wait goes on; the accepted one stays in the receive buffer.
int SendRecvNVCP(int socket, uint32_t address, int length, const uint8_t* mac, int macPosition)
{
    LibraryState& s = State();
    DatagramLink& link = Link();
    uint8_t* request = s.SendBuffer();
    if (mac)
        request[5] = uint8_t(BroadcastType(char(request[5])));

    const int waitMs = s.maxTimeout * 1000;
    AcceptOptions accept;
    accept.macFilter = mac;
    accept.macPosition = macPosition;

    for (int attempt = 0;;) {
        TraceDatagram(request, size_t(length), ">>");
        const ssize_t sent = link.SendTo(socket, request, size_t(length), address);
        if (sent < 0) {
            RecordError(errno);
            return NCF_ERR_SEND;
        }
        // A short send counts as failed too, but there is no errno to record for it.
        if (sent < length)
            return NCF_ERR_SEND;

        // With waitMs 3000 the bound lies 6000 ms after the send: a foreign datagram at 1000 is
        // followed by a full wait of 3000, one at 5000 by only 1000.
        const int64_t bound = link.NowMs() + int64_t(waitMs) * kAttemptBoundInWaits;
        for (;;) {
            // A full wait after every datagram, but never past the attempt's bound.
            const int64_t left = bound - link.NowMs();
            const int wait = int(std::max<int64_t>(0, std::min<int64_t>(waitMs, left)));
            const int ready = link.WaitReadable(socket, wait);
            if (ready < 0) {
                RecordError(errno);
                return NCF_ERR_RECEIVE;
            }
            if (ready == 0)
                break;

            uint32_t source = 0;
            const ssize_t received = link.ReceiveFrom(socket, s.ReceiveBuffer(), kReceiveSize, &source);
            if (received < 0) {
                RecordError(errno);
                return NCF_ERR_RECEIVE;
            }
            s.receivedLength = int(received);
            Trace("   recvfrom()=%d\n", int(received));
            TraceDatagram(s.ReceiveBuffer(), size_t(received), "<<");
            if (CheckReply(s.ReceiveBuffer(), size_t(received), request, accept)) {
                AcceptResultWord(s.ReceiveBuffer());
                s.lastReplySource = source;
                return int(received);
            }
        }
        Trace("timeout\n");
        // Counts sends, not repeats: maxRetry 3 gives at most three sends, while 0 and 1 both give
        // one.
        if (++attempt >= s.maxRetry)
            return NCF_ERR_TIMEOUT;
    }
}

Channel::Channel(uint32_t address, const uint8_t* mac, CPortSupport* port, bool broadcast) : m_broadcast(broadcast)
{
    m_target.address = address;
    m_target.mac = mac;
    m_target.port = port;
}

// The source gives up its socket, so that just one of the two destructors closes it.
Channel::Channel(Channel&& other) noexcept : m_target(other.m_target), m_broadcast(other.m_broadcast)
{
    other.m_target.socket = -1;
}

Channel::~Channel() { CloseUdpSocket(m_target.socket); }

// A channel with a port object needs no socket and succeeds at once.
int Channel::Open()
{
    if (m_target.port)
        return NCF_OK;
    m_target.socket = OpenUdpSocket(m_broadcast);
    return m_target.socket < 0 ? NCF_ERR_SOCKET : NCF_OK;
}

namespace {

int SendRecvBy(const Target& target, int length, int macPosition)
{
    if (target.address == kBroadcast && !target.mac) {
        // The port path; without a port object this would be a by-IP call given the
        // broadcast address, which never goes out over UDP.
        if (!target.port)
            return NCF_ERR_INVALID;
        return SendRecvNVCPHndl(target.port, length, nullptr, macPosition);
    }
    if (target.socket < 0)
        return NCF_ERR_INVALID;
    return SendRecvNVCP(target.socket, target.address, length, target.mac, macPosition);
}

}  // namespace

int SendRecv(const Target& target, int length, int macPosition)
{
    State().receivedLength = 0;
    LibraryState& state = State();
    const bool secret = length > 0 && SecretOffset(state.SendBuffer(), size_t(length)) != SIZE_MAX;
    const int result = SendRecvBy(target, length, macPosition);
    // A request that carried a password, key or passphrase leaves no copy of it behind, in
    // the datagram or in the port frame around it.
    if (secret)
        explicit_bzero(state.sendArea, sizeof state.sendArea);
    return result;
}

}  // namespace ncf
