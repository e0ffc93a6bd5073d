// The request log of a simulator: every datagram its devices received, in memory for
// tests and, optionally, appended to a file as "TIME DEVICE SOURCE HEX" lines.
//
// The file never shows a secret: the password of a lock command, WEP keys and the
// passphrase appear as "**" per byte. The in-memory entries keep every byte, since tests
// check what was sent.
//
// Thread contract: every member may be called from any thread; m_lock guards the entries.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "DeviceSim/SimWire.h"

namespace sim {

struct LogEntry {
    uint64_t timeMs = 0;  // milliseconds since the epoch
    std::string device;   // name of the device that received it
    std::string source;   // "a.b.c.d:port", or "port" for a port session
    Bytes datagram;
};

class RequestLog {
public:
    void SetFile(const std::string& path);
    void Record(const std::string& device, const std::string& source, const uint8_t* data, size_t length);

    std::vector<LogEntry> Entries() const;
    void Clear();
    // Requests received by one device whose function code and letter match (letter 0: any).
    size_t Count(const std::string& device, uint32_t function, char letter = 0) const;
    // Waits until Count(...) reaches `count`; false when `timeoutMs` passed first.
    bool WaitForCount(const std::string& device, uint32_t function, size_t count, int timeoutMs, char letter = 0) const;

private:
    size_t CountLocked(const std::string& device, uint32_t function, char letter) const;

    mutable std::mutex m_lock;
    mutable std::condition_variable m_recorded;
    std::string m_path;
    std::vector<LogEntry> m_entries;
};

// Hex of a request with the secret bytes it carries shown as "**".
std::string MaskedHex(const uint8_t* data, size_t length);

}  // namespace sim
