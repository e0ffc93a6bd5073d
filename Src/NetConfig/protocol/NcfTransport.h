// The seam between the operations and the two transports. Operations build a request
// in the send buffer and call SendRecv; it picks UDP or the port and returns the length
// of the accepted reply, which then lies in the receive buffer.
#pragma once

#include <cstdint>

class CPortSupport;

namespace ncf {

// Where one operation sends: an address with an optional MAC filter over a UDP socket,
// or a port object (address 0xFFFFFFFF, no filter).
struct Target {
    uint32_t address = 0;  // network order
    const uint8_t* mac = nullptr;
    int socket = -1;
    CPortSupport* port = nullptr;
};

// The per-call channel of one public operation: opens its UDP socket (broadcast-enabled
// when asked) and closes it when the operation returns.
class Channel {
public:
    static Channel ByIP(uint32_t address) { return Channel(address, nullptr, nullptr, false); }
    static Channel ByMAC(const uint8_t* mac, uint32_t address) { return Channel(address, mac, nullptr, true); }
    static Channel ByPort(CPortSupport* port) { return Channel(0xFFFFFFFFu, nullptr, port, false); }
    Channel(uint32_t address, const uint8_t* mac, CPortSupport* port, bool broadcast);
    Channel(Channel&& other) noexcept;
    Channel(const Channel&) = delete;
    Channel& operator=(const Channel&) = delete;
    ~Channel();

    // Creates the socket when the channel uses UDP: 0, or -2 with the error recorded.
    int Open();
    const Target& target() const { return m_target; }

private:
    Target m_target;
    bool m_broadcast;
};

// Creates an IPv4 datagram socket; when asked, with SO_BROADCAST and a receive buffer that
// holds the answers of every board of a large network (BroadcastReceive.h). -1 on failure
// (error recorded).
int OpenUdpSocket(bool broadcast);
// Closes it; a failure is recorded as the last error only.
void CloseUdpSocket(int socket);

// The UDP exchange of the request in the send buffer: the reply's byte count, or -3, -4, -5.
int SendRecvNVCP(int socket, uint32_t address, int length, const uint8_t* mac, int macPosition);

// Chooses the transport: the port when the address is 0xFFFFFFFF without a MAC filter,
// otherwise UDP. A port-path request without a port object is refused with -1.
int SendRecv(const Target& target, int length, int macPosition);

// Upper bound of one UDP attempt, in full waits: foreign datagrams restart the wait,
// but never beyond this many waits after the send, so a flood cannot stretch a call
// without limit.
constexpr int kAttemptBoundInWaits = 2;

}  // namespace ncf
