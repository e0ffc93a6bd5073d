// The thread a simulator server runs on, with the pipe that tells it to stop: the body
// polls WakeFd() with its own descriptors and returns when it becomes readable.
#pragma once

#include <functional>
#include <string>
#include <thread>

namespace sim {

class ServiceThread {
public:
    ~ServiceThread() { Stop(); }

    // Starts `body` on a thread of its own; false with `error` when the pipe cannot be made.
    bool Start(std::function<void()> body, std::string& error);
    // Makes WakeFd() readable and waits for the body to return.
    void Stop();
    int WakeFd() const { return m_pipe[0]; }

private:
    int m_pipe[2] = {-1, -1};
    std::thread m_thread;
};

}  // namespace sim
