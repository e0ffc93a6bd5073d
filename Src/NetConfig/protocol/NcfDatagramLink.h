// The datagram link under the UDP exchange: send, wait for readable, receive, clock.
// Production uses POSIX sockets; tests and fuzzers install a scripted peer so the real
// exchange logic (waits, retries, acceptance) runs without a network or real waiting.
#pragma once

#include <cstddef>
#include <cstdint>
#include <sys/types.h>

namespace ncf {

class DatagramLink {
public:
    virtual ~DatagramLink() = default;
    // Sends to address:3289 (network order). Bytes sent, or -1 with errno set.
    virtual ssize_t SendTo(int socket, const uint8_t* data, size_t length, uint32_t address) = 0;
    // Waits until a datagram can be read: 1 ready, 0 the wait passed, -1 error (errno set).
    virtual int WaitReadable(int socket, int waitMs) = 0;
    // Receives one datagram (at most `capacity` bytes). Byte count, or -1 with errno set.
    virtual ssize_t ReceiveFrom(int socket, uint8_t* buffer, size_t capacity, uint32_t* source) = 0;
    // Milliseconds on a monotonic scale.
    virtual int64_t NowMs() = 0;
};

// The link of the calling thread's session: POSIX sockets unless a test installed another
// (not owned; null restores).
DatagramLink& Link();
void SetDatagramLink(DatagramLink* link);

}  // namespace ncf
