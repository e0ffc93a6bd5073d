#include "DeviceSim/SimPtyServer.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/inotify.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <limits>

namespace sim {
namespace {

std::string SystemError(const std::string& what) { return what + ": " + strerror(errno); }

void CloseFd(int& fd)
{
    if (fd >= 0)
        close(fd);
    // The reset to -1 lets Stop run again, from the destructor or after a failed Start, without
    // closing a number that may belong to something else by then.
    fd = -1;
}

// True when `path` is a link to `target`.
bool LinksTo(const std::string& path, const std::string& target)
{
    char buffer[PATH_MAX];
    // readlink adds no terminating zero, so the text is built from the returned length.
    const ssize_t n = readlink(path.c_str(), buffer, sizeof buffer - 1);
    return n >= 0 && std::string(buffer, size_t(n)) == target;
}

}  // namespace

SimPtyServer::SimPtyServer(std::unique_ptr<SimDevice> device, std::string linkPath)
    : m_device(std::move(device)), m_linkPath(std::move(linkPath))
{}

SimPtyServer::SimPtyServer(const DeviceConfig& config)
    : SimPtyServer(std::make_unique<SimDevice>(config), config.ptyPath)
{}

SimPtyServer::~SimPtyServer() { Stop(); }

bool SimPtyServer::Start(std::string& error)
{
    m_master = posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    char name[128] = {};
    if (m_master < 0 || grantpt(m_master) != 0 || unlockpt(m_master) != 0 ||
        ptsname_r(m_master, name, sizeof name) != 0) {
        error = SystemError("pseudo-terminal");
        Stop();
        return false;
    }
    m_slavePath = name;
    // Held open for the server's life: the terminal keeps its settings and never hangs up.
    m_slave = open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
    termios line{};
    if (m_slave < 0 || tcgetattr(m_slave, &line) != 0) {
        error = SystemError(m_slavePath);
        Stop();
        return false;
    }
    // Raw bytes both ways: no echo, no line editing, no translation.
    cfmakeraw(&line);
    tcsetattr(m_slave, TCSANOW, &line);

    m_closeWatch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (m_closeWatch < 0 || inotify_add_watch(m_closeWatch, name, IN_CLOSE_WRITE | IN_CLOSE_NOWRITE) < 0) {
        error = SystemError("watch " + m_slavePath);
        Stop();
        return false;
    }
    struct stat existing {};
    if (lstat(m_linkPath.c_str(), &existing) == 0 && S_ISLNK(existing.st_mode))
        unlink(m_linkPath.c_str());
    if (symlink(name, m_linkPath.c_str()) != 0) {
        error = SystemError("link " + m_linkPath);
        Stop();
        return false;
    }
    m_linked = true;
    m_session = std::make_unique<SimPortSession>(*m_device, m_log.get());
    if (!m_service.Start([this] { Run(); }, error)) {
        Stop();
        return false;
    }
    return true;
}

void SimPtyServer::Stop()
{
    // The thread has to end first, since it uses the queue, the session and the descriptors
    // released below.
    m_service.Stop();
    // A link that has since been pointed at another terminal is left alone.
    if (m_linked && LinksTo(m_linkPath, m_slavePath))
        unlink(m_linkPath.c_str());
    m_linked = false;
    m_out.clear();
    m_session.reset();
    CloseFd(m_closeWatch);
    CloseFd(m_slave);
    CloseFd(m_master);
}

int SimPtyServer::PollTimeoutMs() const
{
    const uint64_t now = m_device->Now();
    uint64_t due = m_device->NextEventMs();
    if (!m_out.empty())
        due = std::min(due, m_out.front().dueMs);
    if (due == std::numeric_limits<uint64_t>::max())
        return -1;
    // The cap keeps the wait within an int; waking early only means the timeout is worked out
    // again.
    return due > now ? int(std::min<uint64_t>(due - now, 1u << 30)) : 0;
}

void SimPtyServer::Run()
{
    for (;;) {
        // POLLOUT is asked for only while a chunk is due. With nothing to send, a writable
        // terminal would make poll return at once, over and over.
        const bool writable = !m_out.empty() && m_out.front().dueMs <= m_device->Now();
        pollfd fds[3] = {{m_service.WakeFd(), POLLIN, 0},
                         {m_master, short(POLLIN | (writable ? POLLOUT : 0)), 0},
                         {m_closeWatch, POLLIN, 0}};
        // After EINTR the revents are still the zeros set above, so the turn just writes what is
        // due and ticks.
        if (poll(fds, 3, writable ? -1 : PollTimeoutMs()) < 0 && errno != EINTR)
            return;
        if (fds[0].revents & POLLIN)
            return;
        if (fds[1].revents & POLLIN)
            ReadClient();
        if (fds[2].revents & POLLIN)
            LiftExclusiveModeOnClose();
        WriteDue();
        m_device->Tick();
    }
}

void SimPtyServer::ReadClient()
{
    uint8_t buffer[4096];
    const ssize_t n = read(m_master, buffer, sizeof buffer);
    if (n <= 0)
        return;
    // Chunks follow each other on the line: a new answer never overtakes an earlier one.
    uint64_t due = m_device->Now();
    if (!m_out.empty())
        due = std::max(due, m_out.back().dueMs);
    for (auto& chunk : m_session->FeedTimed(buffer, size_t(n))) {
        // Delays add up. With the last queued chunk due at 1000 and the clock at 900, new delays
        // of 50 and 20 give 1050 and 1070.
        due += uint64_t(std::max(0, chunk.delayMs));
        m_out.push_back({due, std::move(chunk.bytes)});
    }
}

void SimPtyServer::WriteDue()
{
    const uint64_t now = m_device->Now();
    while (!m_out.empty() && m_out.front().dueMs <= now) {
        Bytes& bytes = m_out.front().bytes;
        const ssize_t n = write(m_master, bytes.data(), bytes.size());
        if (n < 0)
            return;  // the terminal's buffer is full: POLLOUT tells when to go on
        // After a partial write the rest stays at the front of the queue, so the next write goes
        // on where this one stopped.
        bytes.erase(bytes.begin(), bytes.begin() + n);
        if (!bytes.empty())
            return;
        m_out.pop_front();
    }
}

void SimPtyServer::LiftExclusiveModeOnClose()
{
    alignas(inotify_event) char events[4096];
    // Reading takes the events off the queue; otherwise poll would report them again at once.
    // Exclusive mode belongs to the terminal, not to a descriptor, so the server's own slave end
    // can clear it.
    if (read(m_closeWatch, events, sizeof events) > 0)
        ioctl(m_slave, TIOCNXCL);
}

}  // namespace sim
