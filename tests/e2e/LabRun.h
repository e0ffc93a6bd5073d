// What the end-to-end lab runs share: the far board's state file (E2E_STATE_FILE) and the
// marker follow_address.sh writes once the board's namespace has moved to its new address,
// the library's trace and a file descriptor's output collected while a run goes on, the
// command lines of every process a run starts, and the check that none of it shows a
// secret.
#pragma once

#include <sys/types.h>

#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace e2e {

// The far board's state file as the simulator last wrote it (empty when unreadable).
std::map<std::string, std::string> FarBoardState();
// Waits, in real time, until follow_address.sh has moved the far board's namespace to
// `address`; false after `timeoutMs`.
bool WaitUntilBoardMovedTo(const std::string& address, int timeoutMs);

// The library's trace while it exists (its sink is put back to none afterwards); safe from
// every thread that traces.
class TraceCollector {
public:
    TraceCollector();
    ~TraceCollector();
    std::string Text() const;

private:
    mutable std::mutex m_lock;
    std::string m_text;
};

// Everything written to a file descriptor (standard error) while it exists goes to a file
// instead, and Text() reads it back; the descriptor is put back by the destructor.
class OutputCapture {
public:
    explicit OutputCapture(int fd);
    ~OutputCapture();
    OutputCapture(const OutputCapture&) = delete;
    OutputCapture& operator=(const OutputCapture&) = delete;
    std::string Text() const;

private:
    int m_fd;
    int m_saved = -1;
    std::string m_path;
};

// Looks at /proc every few milliseconds for `root` (this process unless given) and every
// process below it, and keeps the command line of each one seen.
class ProcessWatch {
public:
    explicit ProcessWatch(pid_t root = 0);
    ~ProcessWatch();
    ProcessWatch(const ProcessWatch&) = delete;
    ProcessWatch& operator=(const ProcessWatch&) = delete;
    // pid -> its arguments joined by spaces (each command line it had, one per line), for
    // every process seen so far besides this one.
    std::map<pid_t, std::string> CommandLines() const;

private:
    void Look();

    pid_t m_root;
    pid_t m_self;
    std::atomic<bool> m_stop{false};
    mutable std::mutex m_lock;
    std::map<pid_t, std::vector<std::string>> m_seen;
    std::thread m_thread;
};

struct Secret {
    const char* what;  // for messages: the secret itself is never printed
    std::string value;
};

// What of `secrets` `text` shows, as text or as the bytes of a trace's hex dumps: the
// secrets' names, comma-separated; empty when none.
std::string SecretsShownIn(const std::string& text, const std::vector<Secret>& secrets);

// A whole file, or empty.
std::string FileText(const std::string& path);

}  // namespace e2e
