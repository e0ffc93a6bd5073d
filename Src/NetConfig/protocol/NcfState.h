// The state of one library session (NcfSession.h): the limits, buffers and values of the
// last exchange. Within a session the library is not re-entrant; every operation uses these
// buffers and values in turn.
#pragma once

#include <cstddef>
#include <cstdint>

#include "protocol/NCFLib.h"

namespace ncf {

constexpr int kDefaultTimeout = 6;
constexpr int kDefaultRetry = 2;
constexpr int kHeaderLength = 14;
constexpr int kPortFrameLength = 20;
constexpr int kReceiveSize = 1024;
constexpr uint16_t kNvcpPort = 3289;
constexpr uint32_t kBroadcast = 0xFFFFFFFFu;

struct LibraryState {
    int maxTimeout = kDefaultTimeout;  // seconds
    int maxRetry = kDefaultRetry;

    // A port frame lies directly in front of the request and of the reply, so both
    // transports share one layout: frame area, then the NVCP datagram.
    uint8_t sendArea[kPortFrameLength + kReceiveSize] = {};
    uint8_t receiveArea[kPortFrameLength + kReceiveSize] = {};
    int receivedLength = 0;  // bytes of the last datagram in the receive buffer

    uint16_t lastResult = 0;
    uint32_t lastReplySource = 0;  // network order
    int lastError = 0;
    uint8_t lockMac[6] = {};
    int wireless = 0;

    uint8_t* SendBuffer() { return sendArea + kPortFrameLength; }
    uint8_t* ReceiveBuffer() { return receiveArea + kPortFrameLength; }
};

// The calling thread's current session's state.
LibraryState& State();

// Records errno (or the given code) as the library's last error.
void RecordError(int code);

}  // namespace ncf
