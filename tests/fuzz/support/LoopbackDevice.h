// A device for the search engine's fuzz targets: a UDP socket on a loopback address of its
// own, port 3289, that answers the engine's follow-up queries through a responder.
//
// It is also the program's clock while it lives. The engine's exchanges read the clock
// right after they send and whenever their short wait passes with nothing to read; each
// reading first serves the device: a request that arrived gets its first datagram, which
// is put on the engine's socket before the reading returns; a datagram the engine has
// read and dropped is followed by the next one of the same answer; when the answer has
// no more, time jumps a day, so the exchange ends with its time-out. Time moves for no
// other reason, so whether a datagram is read never depends on how fast the host is.
//
// Single-threaded: the engine must run its exchanges on the thread that reads the clock
// here (the fall-back of OnReceive without a worker, or CSearchFunc called directly).
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <deque>
#include <functional>
#include <vector>

#include "FuzzInput.h"
#include "platform/Clock.h"

namespace fuzz {

class LoopbackDevice : public kestrone::IClock {
public:
    using Responder = std::function<std::vector<Datagram>(const Datagram& request)>;

    LoopbackDevice();
    ~LoopbackDevice() override;
    LoopbackDevice(const LoopbackDevice&) = delete;
    LoopbackDevice& operator=(const LoopbackDevice&) = delete;

    uint32_t Address() const { return m_address; }  // network order
    void SetResponder(Responder responder);
    void SetScript(std::deque<Answer> answers);

    // Sends `datagram` from the device to this process's UDP socket on local `port` and
    // returns once it waits there to be read.
    void SendToLocalPort(const Datagram& datagram, uint16_t port);
    // Drops whatever arrived so far and forgets the requests seen.
    void Forget();
    const std::vector<Datagram>& Requests() const { return m_requests; }

    uint64_t NowMs() override;
    void SleepMs(uint32_t ms) override { m_nowMs += ms; }

private:
    struct Exchange {
        int fd = -1;      // the engine's socket, in this process
        ino_t inode = 0;  // tells a reused descriptor from the same socket
        uint32_t address = 0;
        uint16_t port = 0;
        bool expired = false;
    };

    void Serve();
    bool TakeRequest(int waitMs);
    void SendNext();
    bool ExchangeAlive() const;
    bool EngineHasDatagram() const;

    int m_fd = -1;
    uint32_t m_address = 0;
    kestrone::IClock* m_previousClock = nullptr;
    Responder m_responder;
    Exchange m_exchange;
    std::deque<Datagram> m_pending;  // the rest of the current answer
    std::vector<Datagram> m_requests;
    uint64_t m_nowMs = 1000;
};

}  // namespace fuzz
