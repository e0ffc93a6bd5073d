// A flood of foreign datagrams toward one UDP port: several threads send, back to back,
// an NVCP-looking datagram of a function no request uses, so the receiver is never left
// without something to read for long. Bounded in time and in count; it ends early when
// destroyed. Only for loopback or a lab namespace: the destination must be 127.0.0.0/8 or
// an address the caller's namespace owns.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

namespace hostile {

class ForeignFlood {
public:
    // `destination` as "a.b.c.d:port".
    ForeignFlood(const std::string& destination, int threads, int durationMs, size_t maxDatagrams = 20'000'000);
    ~ForeignFlood();
    ForeignFlood(const ForeignFlood&) = delete;
    ForeignFlood& operator=(const ForeignFlood&) = delete;

    bool running() const { return m_running.load() > 0; }
    size_t sent() const { return m_sent.load(); }

private:
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_running{0};
    std::atomic<size_t> m_sent{0};
    std::vector<std::thread> m_threads;
};

}  // namespace hostile
