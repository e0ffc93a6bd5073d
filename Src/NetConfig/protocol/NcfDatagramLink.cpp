#include "protocol/NcfDatagramLink.h"

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>

#include <cerrno>
#include <chrono>

#include "protocol/NcfSession.h"
#include "protocol/NcfState.h"

namespace ncf {
namespace {

class SocketLink final : public DatagramLink {
public:
    ssize_t SendTo(int socket, const uint8_t* data, size_t length, uint32_t address) override
    {
        sockaddr_in destination{};
        destination.sin_family = AF_INET;
        destination.sin_port = htons(kNvcpPort);
        // Already in network order, so only the port is converted.
        destination.sin_addr.s_addr = address;
        return sendto(socket, data, length, 0, reinterpret_cast<const sockaddr*>(&destination), sizeof destination);
    }

    int WaitReadable(int socket, int waitMs) override
    {
        // poll takes a negative time as no limit, so a deadline that has passed must end here.
        if (waitMs <= 0)
            return 0;
        pollfd readable{socket, POLLIN, 0};
        for (;;) {
            const int ready = poll(&readable, 1, waitMs);
            if (ready < 0 && errno == EINTR)
                continue;
            // A socket error also makes poll return a positive count; the receive that follows
            // then reports it.
            return ready < 0 ? -1 : (ready > 0 ? 1 : 0);
        }
    }

    ssize_t ReceiveFrom(int socket, uint8_t* buffer, size_t capacity, uint32_t* source) override
    {
        sockaddr_in from{};
        socklen_t fromLength = sizeof from;
        const ssize_t n = recvfrom(socket, buffer, capacity, 0, reinterpret_cast<sockaddr*>(&from), &fromLength);
        if (n >= 0 && source)
            *source = from.sin_addr.s_addr;
        return n;
    }

    int64_t NowMs() override
    {
        using namespace std::chrono;
        return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
    }
};

}  // namespace

DatagramLink& Link()
{
    // Stateless, so every session without a link of its own shares it.
    static SocketLink sockets;
    DatagramLink* link = CurrentSession().link;
    return link ? *link : sockets;
}

void SetDatagramLink(DatagramLink* link) { CurrentSession().link = link; }

}  // namespace ncf
