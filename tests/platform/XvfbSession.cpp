/*
 * Runs Xvfb and openbox as child processes and ends them again. StartServer comes first, because
 * the number Xvfb writes into a pipe becomes the DISPLAY that openbox is started with. A failure
 * at either step leaves its reason in m_error and any child already running to the destructor.
 * Start may be called once per object, since a second call would overwrite the stored pids.
 */
#include "XvfbSession.h"

#include "WindowManagerReady.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr auto kStartTimeout = std::chrono::seconds(10);
constexpr auto kStopTimeout = std::chrono::seconds(5);

bool Installed(const char* path) { return ::access(path, X_OK) == 0; }

// Runs argv with standard input, output and error on /dev/null; keepFd stays open in the program.
pid_t Spawn(const std::vector<std::string>& argv, const std::string& display, int keepFd = -1,
            const std::string& home = {})
{
    const pid_t pid = ::fork();
    if (pid != 0)
        return pid;
    ::prctl(PR_SET_PDEATHSIG, SIGTERM);  // a test that crashes leaves no server behind
    const int null = ::open("/dev/null", O_RDWR);
    ::dup2(null, 0);
    ::dup2(null, 1);
    ::dup2(null, 2);
    for (int fd = 3; fd < 1024; ++fd)
        if (fd != keepFd)
            ::close(fd);
    if (keepFd >= 0)
        ::fcntl(keepFd, F_SETFD, 0);  // it must survive the exec
    if (!display.empty())
        ::setenv("DISPLAY", display.c_str(), 1);
    if (!home.empty()) {  // the window manager's cache and configuration stay out of the user's home
        ::setenv("XDG_CACHE_HOME", home.c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", home.c_str(), 1);
    }
    std::vector<char*> args;
    for (const auto& arg : argv)
        args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    ::execv(args[0], args.data());
    ::_exit(127);
}

}  // namespace

XvfbSession::~XvfbSession()
{
    Stop(m_windowManager);
    Stop(m_server);
    // Removed only after the manager has stopped, so it cannot write there again.
    if (!m_folder.empty())
        std::filesystem::remove_all(m_folder);
}

void XvfbSession::Stop(pid_t& pid)
{
    // kill takes 0 as the caller's own process group and -1 as every process it may signal, so a
    // child that never started must not get that far.
    if (pid <= 0)
        return;
    ::kill(pid, SIGTERM);
    const auto deadline = std::chrono::steady_clock::now() + kStopTimeout;
    // waitpid gives 0 while the child still runs; its pid, or -1 on an error, ends the loop.
    while (::waitpid(pid, nullptr, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // A reaped pid may be given to another process, so it is forgotten; a second Stop then does
    // nothing.
    pid = -1;
}

bool XvfbSession::Start(bool withWindowManager)
{
    if (!StartServer())
        return false;
    return !withWindowManager || StartWindowManager();
}

bool XvfbSession::StartServer()
{
    const char* xvfb = "/usr/bin/Xvfb";
    if (!Installed(xvfb)) {
        m_missing = true;
        m_error = "Xvfb is not installed";
        return false;
    }
    int ready[2];
    if (::pipe2(ready, O_CLOEXEC) != 0) {
        m_error = "no pipe";
        return false;
    }
    const pid_t pid = Spawn(
        {xvfb, "-displayfd", std::to_string(ready[1]), "-nolisten", "tcp", "-screen", "0", "1024x768x24", "-noreset"},
        {}, ready[1]);
    ::close(ready[1]);
    // With the parent's write end closed, an Xvfb that exits early causes an end of file, and the
    // loop stops without waiting out the timeout.
    m_server = pid;
    std::string number;
    pollfd wait{ready[0], POLLIN, 0};
    const auto deadline = std::chrono::steady_clock::now() + kStartTimeout;
    // The number may arrive in pieces, and only the line end shows that it is complete: "1" and
    // then "2\n" give ":12".
    while (number.find('\n') == std::string::npos) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        char buffer[16];
        if (left.count() <= 0 || ::poll(&wait, 1, static_cast<int>(left.count())) <= 0)
            break;
        const ssize_t n = ::read(ready[0], buffer, sizeof buffer);
        if (n <= 0)
            break;
        number.append(buffer, static_cast<size_t>(n));
    }
    ::close(ready[0]);
    if (number.find('\n') == std::string::npos) {
        m_error = "Xvfb did not report its display";
        return false;
    }
    m_display = ":" + number.substr(0, number.find('\n'));
    return true;
}

bool XvfbSession::StartWindowManager()
{
    const char* openbox = "/usr/bin/openbox";
    if (!Installed(openbox)) {
        m_missing = true;
        m_error = "openbox is not installed";
        return false;
    }
    char folder[] = "/tmp/kestrone-xvfb-XXXXXX";
    if (!::mkdtemp(folder)) {
        m_error = "no folder for the window manager";
        return false;
    }
    m_folder = folder;
    m_windowManager = Spawn({openbox, "--sm-disable"}, m_display, -1, m_folder);
    if (!WindowManagerManagesWindows(m_display, std::chrono::steady_clock::now() + kStartTimeout)) {
        m_error = "openbox did not start managing windows";
        return false;
    }
    return true;
}
