/*
 * Lets a lab test observe a run from the side and then search what it put out for secrets. The
 * board's state and its move marker are read from files at a path given by the environment, and
 * FileText does the raw reading for the marker, /proc and captured output alike. The collectors
 * begin in their constructors and end in their destructors, so their results must be fetched while
 * they still exist. The trace collector and the process watch are filled from other threads and
 * guard what they gather with a mutex.
 */
#include "LabRun.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "DeviceSim/SimStateFile.h"
#include "TraceCapture.h"
#include "protocol/NCFLib.h"

namespace e2e {
namespace {

std::string StatePath()
{
    const char* path = std::getenv("E2E_STATE_FILE");
    return path ? path : "";
}

// The parent of a process from /proc/PID/stat (0 when it is gone); the command name in
// parentheses may hold spaces and parentheses itself, so the fields after its last ')'.
pid_t ParentOf(pid_t pid)
{
    const std::string stat = FileText("/proc/" + std::to_string(pid) + "/stat");
    const auto close = stat.rfind(')');
    if (close == std::string::npos)
        return 0;
    // For "42 (a) b) S 7 ..." this leaves " S 7 ...", giving state S and parent 7.
    std::istringstream fields(stat.substr(close + 1));
    char state = 0;
    pid_t parent = 0;
    fields >> state >> parent;
    return parent;
}

std::string CommandLineOf(pid_t pid)
{
    std::string line = FileText("/proc/" + std::to_string(pid) + "/cmdline");
    // Arguments in cmdline each end in a NUL: "kestrone\0set\0" loses its last NUL here and
    // becomes "kestrone set", with no trailing space.
    while (!line.empty() && line.back() == '\0')
        line.pop_back();
    for (char& c : line)
        if (c == '\0')
            c = ' ';
    return line;
}

}  // namespace

std::string FileText(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    std::stringstream text;
    // A file that cannot be opened inserts nothing, so the result is empty rather than an error.
    text << file.rdbuf();
    return text.str();
}

std::map<std::string, std::string> FarBoardState()
{
    std::map<std::string, std::string> values;
    sim::ReadStateFile(StatePath(), values);
    return values;
}

bool WaitUntilBoardMovedTo(const std::string& address, int timeoutMs)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        std::string moved = FileText(StatePath() + ".moved");
        while (!moved.empty() && moved.back() == '\n')
            moved.pop_back();
        // Compared before the deadline is checked, so even a timeout of 0 looks once.
        if (moved == address)
            return true;
        if (std::chrono::steady_clock::now() >= end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

TraceCollector::TraceCollector()
{
    // A lambda without captures converts to a plain function pointer, so the collector travels in
    // the context argument.
    NCFSetTraceSink(
        [](const char* text, size_t length, void* context) {
            auto* self = static_cast<TraceCollector*>(context);
            std::lock_guard<std::mutex> hold(self->m_lock);
            self->m_text.append(text, length);
        },
        this);
}

TraceCollector::~TraceCollector() { NCFSetTraceSink(nullptr, nullptr); }

std::string TraceCollector::Text() const
{
    std::lock_guard<std::mutex> hold(m_lock);
    return m_text;
}

OutputCapture::OutputCapture(int fd) : m_fd(fd)
{
    char pattern[] = "/tmp/kestrone-e2e-output-XXXXXX";
    const int file = ::mkstemp(pattern);
    if (file < 0)
        return;
    // Set only once the file exists: after a failed mkstemp the path stays empty and m_saved stays
    // -1, so the destructor and Text() leave the descriptor and disk alone.
    m_path = pattern;
    m_saved = ::dup(fd);
    ::dup2(file, fd);
    ::close(file);
}

OutputCapture::~OutputCapture()
{
    if (m_saved >= 0) {
        ::dup2(m_saved, m_fd);
        ::close(m_saved);
    }
    if (!m_path.empty())
        ::unlink(m_path.c_str());
}

std::string OutputCapture::Text() const { return m_path.empty() ? std::string() : FileText(m_path); }

ProcessWatch::ProcessWatch(pid_t root) : m_root(root ? root : ::getpid()), m_self(::getpid())
{
    // Started in the body, when every member the thread uses has been constructed.
    m_thread = std::thread([this] {
        while (!m_stop.load()) {
            Look();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        // One more pass after the stop, for command lines that appeared during the last sleep.
        Look();
    });
}

ProcessWatch::~ProcessWatch()
{
    m_stop = true;
    // The thread uses the map and the mutex, so it must end before they are destroyed.
    m_thread.join();
}

std::map<pid_t, std::string> ProcessWatch::CommandLines() const
{
    std::lock_guard<std::mutex> hold(m_lock);
    std::map<pid_t, std::string> lines;
    for (const auto& [pid, seen] : m_seen)
        for (const std::string& line : seen)
            lines[pid] += line + "\n";
    return lines;
}

void ProcessWatch::Look()
{
    // The parents are gathered first, so that ancestry can be followed in memory. With root 100, a
    // process 200 whose parent is 150, itself a child of 100, climbs 150, 100 and counts as below.
    std::map<pid_t, pid_t> parents;
    if (DIR* proc = ::opendir("/proc")) {
        while (const dirent* entry = ::readdir(proc)) {
            char* end = nullptr;
            const long pid = std::strtol(entry->d_name, &end, 10);
            if (pid > 0 && *end == '\0')
                parents[pid_t(pid)] = ParentOf(pid_t(pid));
        }
        ::closedir(proc);
    }
    for (const auto& [pid, parent] : parents) {
        bool below = pid == m_root;
        // Up the chain of parents to the root (or to the end of the chain).
        for (pid_t up = parent; !below && up > 1;) {
            below = up == m_root;
            const auto next = parents.find(up);
            up = next == parents.end() ? 0 : next->second;
        }
        if (!below || pid == m_self)
            continue;
        const std::string line = CommandLineOf(pid);
        std::lock_guard<std::mutex> hold(m_lock);
        std::vector<std::string>& kept = m_seen[pid];  // a process that exec'd has more than one
        // Repeated passes see the same line again; keeping only distinct ones stops the list
        // growing every few milliseconds.
        if (std::find(kept.begin(), kept.end(), line) == kept.end())
            kept.push_back(line);
    }
}

std::string SecretsShownIn(const std::string& text, const std::vector<Secret>& secrets)
{
    std::string shown;
    for (const Secret& secret : secrets)
        if (testsupport::TraceCapture::TextShows(text, secret.value))
            shown += (shown.empty() ? "" : ", ") + std::string(secret.what);
    return shown;
}

}  // namespace e2e
