// Runs simulated devices on UDP port 3289: one socket per listening address, every device
// on that address sees every request (so two devices on one address both answer); a log
// of everything received.
//
// When a device restarts at a new address the server moves it there: it stops listening
// for it at the old address and listens at the new one. It only ever takes loopback
// addresses, unless the device was configured outside loopback (a network namespace of
// the test lab); an address it will not or cannot take leaves the device unreachable with
// the reason in its bind-error.
//
// Thread contract: Start/Stop are called from the owning thread; the server thread
// touches the sockets, the pending replies and the bindings; the devices and the log
// lock themselves; m_syncLock guards m_boundRestarts.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "DeviceSim/SimDevice.h"
#include "DeviceSim/SimLog.h"
#include "DeviceSim/SimServiceThread.h"

namespace sim {

class SimServer {
public:
    explicit SimServer(std::vector<std::unique_ptr<SimDevice>> devices);
    explicit SimServer(const std::vector<DeviceConfig>& configs);
    ~SimServer();

    // Also appends each log entry as a line "TIME DEVICE SOURCE HEX" to this file.
    void SetLogFile(const std::string& path) { m_log->SetFile(path); }
    // Records into a log shared with other servers (before Start).
    void ShareLog(std::shared_ptr<RequestLog> log) { m_log = std::move(log); }
    // Port to use instead of 3289 (tests of other components only).
    void SetPort(uint16_t port) { m_port = port; }

    bool Start(std::string& error);
    void Stop();

    RequestLog& log() { return *m_log; }
    std::vector<LogEntry> Log() const { return m_log->Entries(); }
    void ClearLog() { m_log->Clear(); }
    // Requests received by one device whose function code and letter match (letter 0: any).
    size_t CountRequests(const std::string& device, uint32_t function, char letter = 0) const
    {
        return m_log->Count(device, function, letter);
    }
    bool WaitForRequests(const std::string& device, uint32_t function, size_t count, int timeoutMs,
                         char letter = 0) const
    {
        return m_log->WaitForCount(device, function, count, timeoutMs, letter);
    }

    // Waits until the named device has completed `count` restarts and the server listens
    // for it at its running address; false when `timeoutMs` passed first.
    bool WaitForRestarts(const std::string& device, unsigned count, int timeoutMs);

    SimDevice& device(size_t i) { return *m_devices[i]; }
    SimDevice& device(const std::string& name);  // the named device; throws when there is none
    size_t deviceCount() const { return m_devices.size(); }

private:
    struct Pending {
        uint64_t dueMs;
        int socket;
        std::string destination;  // packed sockaddr_in
        Bytes datagram;
        uint64_t floodUntilMs = 0;  // sent again and again until then; 0: once
    };

    void Run();
    int PollTimeoutMs() const;
    void Receive(const std::string& address, int socket);
    void SendDue();
    // Brings the listening and reply sockets in line with where the devices are now.
    // Before the thread runs, `error` gets the first failure and the result is false.
    bool Sync(std::string* error);
    // Moves one binding of a device (where it listens, or where it answers from) to
    // `wanted`; false with `why` when the device cannot be there.
    bool Bind(SimDevice& device, const std::string& wanted, std::string& bound, std::string& why);
    int SocketFor(const std::string& address, std::string& error);
    void CloseUnused();
    int OpenSocket(const std::string& address, std::string& error);

    std::vector<std::unique_ptr<SimDevice>> m_devices;
    std::vector<std::string> m_listenAt;   // per device: address listened on, "" none
    std::vector<std::string> m_replyFrom;  // per device: address answered from, "" the listening one
    std::map<std::string, int> m_sockets;  // address -> socket bound there
    std::vector<Pending> m_pending;
    uint16_t m_port = kNvcpUdpPort;
    ServiceThread m_service;
    std::shared_ptr<RequestLog> m_log = std::make_shared<RequestLog>();

    std::mutex m_syncLock;
    std::condition_variable m_synced;
    std::vector<unsigned> m_boundRestarts;  // per device: restarts seen by the last Sync
};

}  // namespace sim
