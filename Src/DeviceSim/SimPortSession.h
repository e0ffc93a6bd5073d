// A simulated device behind a byte stream (a serial or USB port): the printer answers the
// mode-switch command, then NVCP datagrams travel wrapped in the 20-byte port frame.
//
// Feed it the bytes the client writes; it gives back the bytes the device writes in
// answer. In printer mode everything but the mode switch is taken as print data and
// dropped; in NVCP mode a mode switch is confirmed again and anything that is not a
// frame is dropped byte by byte until a frame header comes. A restart of the device
// brings it back to printer mode.
//
// Port faults (DeviceConfig::faults): mode refusals, a silent mode switch, a frame with a
// valid header and a short body before each reply, a slow device that writes its
// replies in pieces. The device's own faults (delay, short, ...) shape the datagrams.
//
// Thread contract: one thread at a time uses a session; the device locks itself.
#pragma once

#include <cstdint>
#include <vector>

#include "DeviceSim/SimDevice.h"
#include "DeviceSim/SimLog.h"

namespace sim {

constexpr size_t kPortFrame = 20;
constexpr uint8_t kModeSwitch[10] = {0x1C, 0x7C, 0x4D, 0xF0, 0x4D, 0x4F, 0x44, 0x45, 0x49, 0x4E};
constexpr uint8_t kModeConfirmed[3] = {0x31, 0x81, 0x00};
constexpr uint8_t kModeRefused[3] = {0x31, 0x80, 0x00};

// The port frame for one NVCP datagram, followed by the datagram.
Bytes FramedDatagram(const Bytes& datagram);

// Bytes the device writes, delayMs after the previous chunk (the first: after the input).
struct PortChunk {
    Bytes bytes;
    int delayMs = 0;
};

class SimPortSession {
public:
    // `log` (may be null) records every NVCP datagram the device receives.
    explicit SimPortSession(SimDevice& device, RequestLog* log = nullptr);

    std::vector<PortChunk> FeedTimed(const uint8_t* data, size_t length);
    // The same, with every chunk's bytes in one piece (for callers that take the answer
    // at once, such as a port-handler library's send-and-receive).
    std::vector<uint8_t> Feed(const uint8_t* data, size_t length);

    bool InNvcpMode() const { return m_nvcpMode; }
    SimDevice& device() { return m_device; }

private:
    void ModeSwitch(bool restarting, std::vector<PortChunk>& out);
    void Datagram(const Bytes& datagram, std::vector<PortChunk>& out);

    SimDevice& m_device;
    RequestLog* m_log;
    Bytes m_input;
    bool m_nvcpMode = false;
    int m_refusals = 0;
    unsigned m_restartsSeen = 0;
};

}  // namespace sim
