// Serves one simulated device in port mode on a pseudo-terminal: the client opens the
// terminal's slave end (through a link at a path the test chooses) as it would a serial
// port or a USB printer node, and talks to a SimPortSession behind it.
//
// The server keeps the slave end open itself, so the terminal never hangs up between
// clients, and lifts a client's exclusive mode (TIOCEXCL) when that client closes, so
// the next one can open the port as it could a real one.
//
// Thread contract: Start/Stop from the owning thread; the server thread owns the
// terminal and the session; the device and the log lock themselves.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <string>

#include "DeviceSim/SimDevice.h"
#include "DeviceSim/SimLog.h"
#include "DeviceSim/SimPortSession.h"
#include "DeviceSim/SimServiceThread.h"

namespace sim {

class SimPtyServer {
public:
    SimPtyServer(std::unique_ptr<SimDevice> device, std::string linkPath);
    explicit SimPtyServer(const DeviceConfig& config);  // linked at config.ptyPath
    ~SimPtyServer();

    void SetLogFile(const std::string& path) { m_log->SetFile(path); }
    void ShareLog(std::shared_ptr<RequestLog> log) { m_log = std::move(log); }

    // Opens the terminal, puts its line in raw mode, links it and starts serving.
    bool Start(std::string& error);
    // Stops serving, removes the link and closes the terminal.
    void Stop();

    const std::string& linkPath() const { return m_linkPath; }
    const std::string& slavePath() const { return m_slavePath; }
    SimDevice& device() { return *m_device; }
    RequestLog& log() { return *m_log; }

private:
    struct Due {
        uint64_t dueMs;
        Bytes bytes;
    };
    void Run();
    int PollTimeoutMs() const;
    void ReadClient();
    void WriteDue();
    void LiftExclusiveModeOnClose();

    std::unique_ptr<SimDevice> m_device;
    std::string m_linkPath;
    std::string m_slavePath;
    std::shared_ptr<RequestLog> m_log = std::make_shared<RequestLog>();
    std::unique_ptr<SimPortSession> m_session;
    std::deque<Due> m_out;
    bool m_linked = false;
    int m_master = -1;
    int m_slave = -1;
    int m_closeWatch = -1;  // inotify descriptor watching the slave end for closes
    ServiceThread m_service;
};

}  // namespace sim
