// Sends a signal to a process the moment a simulated device has received the unlock that
// opens its configuration window (the first set request of the lock function), from a
// thread of its own. With the device's lock replies delayed, the writer is then surely
// inside its write.
#pragma once

#include <signal.h>
#include <sys/types.h>

#include <atomic>
#include <string>
#include <thread>

#include "DeviceSim/SimServer.h"

namespace transmittest {

constexpr uint32_t kLockFunction = 0x00000100;
constexpr int kLockReplyDelayMs = 400;

// Delays the device's answers to the lock function (lock state, unlock, lock) so that a
// signal sent at the unlock arrives while the write is under way.
inline void DelayLockReplies(sim::DeviceConfig& config)
{
    config.faults.onlyFunction = kLockFunction;
    config.faults.delayMs = kLockReplyDelayMs;
}

class SignalAtUnlock {
public:
    SignalAtUnlock(const sim::SimServer& server, const std::string& device, pid_t pid, int signo)
        : m_thread([this, &server, device, pid, signo] {
              if (server.WaitForRequests(device, kLockFunction, 1, 20000, 'S'))
                  m_sent = kill(pid, signo) == 0;
          })
    {}
    ~SignalAtUnlock() { m_thread.join(); }
    SignalAtUnlock(const SignalAtUnlock&) = delete;
    SignalAtUnlock& operator=(const SignalAtUnlock&) = delete;
    bool sent() const { return m_sent; }

private:
    std::atomic<bool> m_sent{false};
    std::thread m_thread;
};

}  // namespace transmittest
