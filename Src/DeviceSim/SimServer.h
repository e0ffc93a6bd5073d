// Runs simulated devices on UDP port 3289: one socket per bind address, every device on
// that address sees every request; a log of everything received.
//
// Thread contract: Start/Stop and the accessors are called from the owning thread; the
// server thread touches the sockets and the devices; the log is guarded by m_logLock.
#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "SimDevice.h"

namespace sim {

struct LogEntry {
    uint64_t timeMs = 0;     // milliseconds since the epoch
    std::string device;      // name of the device that received it
    std::string source;      // "a.b.c.d:port"
    Bytes datagram;
};

class SimServer {
public:
    explicit SimServer(std::vector<std::unique_ptr<SimDevice>> devices);
    explicit SimServer(const std::vector<DeviceConfig>& configs);
    ~SimServer();

    // Also appends each log entry as a line "TIME DEVICE SOURCE HEX" to this file.
    void SetLogFile(const std::string& path) { m_logPath = path; }
    // Port to use instead of 3289 (tests of other components only).
    void SetPort(uint16_t port) { m_port = port; }

    bool Start(std::string& error);
    void Stop();

    std::vector<LogEntry> Log() const;
    void ClearLog();
    // Requests received by one device whose function code and letter match (letter 0: any).
    size_t CountRequests(const std::string& device, uint32_t function, char letter = 0) const;

    SimDevice& device(size_t i) { return *m_devices[i]; }

private:
    struct Endpoint {
        int socket = -1;
        std::vector<SimDevice*> devices;
    };
    int OpenSocket(const std::string& address, std::string& error);
    struct Pending {
        uint64_t dueMs;
        int socket;
        std::string destination;  // packed sockaddr_in
        Bytes datagram;
    };

    void Run();
    void Receive(Endpoint& endpoint);
    void Record(const SimDevice& device, const std::string& source, const uint8_t* data, size_t length);

    std::vector<std::unique_ptr<SimDevice>> m_devices;
    std::vector<Endpoint> m_endpoints;
    std::map<SimDevice*, int> m_replySockets;  // devices that answer from another address
    std::vector<Pending> m_pending;
    uint16_t m_port = kNvcpUdpPort;
    int m_wakePipe[2] = {-1, -1};
    std::thread m_thread;
    std::string m_logPath;
    mutable std::mutex m_logLock;
    std::vector<LogEntry> m_log;
};

}  // namespace sim
