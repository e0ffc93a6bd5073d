/*
 * Plays a UDP device on the engine's own thread, driven by the engine's reads of the clock. Each
 * NowMs() runs one step of Serve(): take a request, send the next answer, or move time forward
 * once nothing is left to send. TakeRequest notes the asking socket in m_exchange and queues the
 * answers in m_pending, from which they leave one at a time. Sockets are looked up in this
 * process's descriptor table, so the engine must run in the same process. The constructor installs
 * the device as the program's clock and the destructor puts the earlier one back, so nested
 * devices must end in reverse order.
 */
#include "LoopbackDevice.h"

#include <arpa/inet.h>
#include <dirent.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "FuzzReport.h"

namespace fuzz {
namespace {

constexpr uint16_t kNvcpPort = 3289;
constexpr int kArrivalMs = 2000;        // loopback delivers in microseconds; this only bounds a fault
constexpr uint64_t kJumpMs = 86400000;  // beyond any time-out the engine may use

// The inode is kept beside the descriptor because a closed descriptor's number can be given to a
// new socket.
struct FoundSocket {
    int fd = -1;
    ino_t inode = 0;
};

// The UDP socket of this process bound to local `port`, other than `except`.
FoundSocket FindLocalSocket(uint16_t port, int except)
{
    FoundSocket found;
    DIR* dir = opendir("/proc/self/fd");
    if (!dir)
        Fail("cannot list /proc/self/fd");
    while (dirent* entry = readdir(dir)) {
        char* end = nullptr;
        const long fd = strtol(entry->d_name, &end, 10);
        // Skips "." and "..", which are not numbers, the excluded socket, and the descriptor of
        // this listing itself.
        if (end == entry->d_name || *end != '\0' || fd == except || fd == dirfd(dir))
            continue;
        struct stat st {};
        if (fstat(int(fd), &st) != 0 || !S_ISSOCK(st.st_mode))
            continue;
        sockaddr_in local{};
        socklen_t length = sizeof local;
        if (getsockname(int(fd), reinterpret_cast<sockaddr*>(&local), &length) != 0 || local.sin_family != AF_INET ||
            ntohs(local.sin_port) != port)
            continue;
        // TCP and UDP ports are numbered separately, so a stream socket may have the same port.
        int type = 0;
        socklen_t typeLength = sizeof type;
        if (getsockopt(int(fd), SOL_SOCKET, SO_TYPE, &type, &typeLength) != 0 || type != SOCK_DGRAM)
            continue;
        found = {int(fd), st.st_ino};
        break;
    }
    closedir(dir);
    return found;
}

bool Readable(int fd, int waitMs)
{
    pollfd p{fd, POLLIN, 0};
    int ready;
    // A signal restarts the poll with the full wait.
    do
        ready = poll(&p, 1, waitMs);
    while (ready < 0 && errno == EINTR);
    return ready > 0 && (p.revents & POLLIN);
}

}  // namespace

LoopbackDevice::LoopbackDevice()
{
    m_fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (m_fd < 0)
        Fail("device socket: " + std::string(strerror(errno)));
    // An address of this process's own in 127.192.0.0/10, away from 127.0.0.1; another
    // process on the same one makes the bind fail, and the next is tried.
    const uint32_t base = uint32_t(getpid());
    for (uint32_t attempt = 0; attempt < 256; ++attempt) {
        // Process 1000 at attempt 0 gives n = 257000 (0x3EBE8), so the octets are 127, 195, 235
        // and 233. The last one stays within 1 to 254.
        const uint32_t n = base * 257 + attempt * 7919;
        const uint32_t host =
            (127u << 24) | ((0xC0u | ((n >> 16) & 0x3F)) << 16) | ((n >> 8) & 0xFF) << 8 | (1 + (n & 0xFF) % 254);
        sockaddr_in local{};
        local.sin_family = AF_INET;
        local.sin_port = htons(kNvcpPort);
        local.sin_addr.s_addr = htonl(host);
        if (bind(m_fd, reinterpret_cast<const sockaddr*>(&local), sizeof local) == 0) {
            m_address = local.sin_addr.s_addr;
            break;
        }
    }
    if (m_address == 0)
        Fail("no loopback address for the fuzz device");
    // Installed last, so the clock is read through this object only once its socket is bound.
    m_previousClock = kestrone::SetClock(this);
}

LoopbackDevice::~LoopbackDevice()
{
    kestrone::SetClock(m_previousClock);
    close(m_fd);
}

void LoopbackDevice::SetResponder(Responder responder) { m_responder = std::move(responder); }

void LoopbackDevice::SetScript(std::deque<Answer> answers)
{
    // The script is shared rather than copied, so copies of the responder advance one common
    // position.
    auto script = std::make_shared<AnswerScript>(std::move(answers));
    m_responder = [script](const Datagram&) { return script->Next().datagrams; };
}

// Drops what earlier exchanges left behind. The responder stays, and so does the time, which
// therefore never runs backwards.
void LoopbackDevice::Forget()
{
    uint8_t scratch[2048];
    // An empty datagram gives 0, so the loop ends only on an error, such as nothing left to read.
    while (recv(m_fd, scratch, sizeof scratch, MSG_DONTWAIT) >= 0) {}
    m_requests.clear();
    m_pending.clear();
    m_exchange = Exchange{};
}

void LoopbackDevice::SendToLocalPort(const Datagram& datagram, uint16_t port)
{
    const FoundSocket target = FindLocalSocket(port, m_fd);
    if (target.fd < 0)
        Fail("no socket on local port " + std::to_string(port));
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(port);
    to.sin_addr.s_addr = m_address;
    if (sendto(m_fd, datagram.data(), datagram.size(), 0, reinterpret_cast<const sockaddr*>(&to), sizeof to) < 0)
        Fail("device send: " + std::string(strerror(errno)));
    if (!Readable(target.fd, kArrivalMs))
        Fail("a loopback datagram did not arrive");
}

uint64_t LoopbackDevice::NowMs()
{
    // Serving comes first so that a jump made in this step already shows in the time returned.
    Serve();
    return m_nowMs;
}

void LoopbackDevice::Serve()
{
    if (TakeRequest(0))
        return;
    if (!ExchangeAlive()) {
        // The engine started another exchange whose request is still on its way, or none
        // is running: wait for a request only in the first case.
        if (m_exchange.fd >= 0 || m_requests.empty())
            (void)TakeRequest(kArrivalMs);
        return;
    }
    // The engine still has something to read, so neither another answer nor a time jump may get
    // ahead of it.
    if (EngineHasDatagram())
        return;
    if (!m_pending.empty()) {
        SendNext();
        return;
    }
    // Time jumps once per exchange. A new request replaces m_exchange and clears the flag, so a
    // repeated send gets its own time-out.
    if (!m_exchange.expired) {
        m_nowMs += kJumpMs;
        m_exchange.expired = true;
    }
}

bool LoopbackDevice::TakeRequest(int waitMs)
{
    if (!Readable(m_fd, waitMs))
        return false;
    Datagram request(2048);
    sockaddr_in from{};
    socklen_t length = sizeof from;
    const ssize_t n =
        recvfrom(m_fd, request.data(), request.size(), MSG_DONTWAIT, reinterpret_cast<sockaddr*>(&from), &length);
    if (n < 0)
        return false;
    request.resize(size_t(n));
    m_requests.push_back(request);

    // A datagram names only its source port, so the descriptor, needed later to see whether the
    // engine has read its answer, is looked up from that.
    const FoundSocket engine = FindLocalSocket(ntohs(from.sin_port), m_fd);
    if (engine.fd < 0)
        Fail("the engine's socket for port " + std::to_string(ntohs(from.sin_port)) + " is not in this process");
    m_exchange = Exchange{engine.fd, engine.inode, from.sin_addr.s_addr, ntohs(from.sin_port), false};
    // Answers still queued for the previous request are dropped; they must not be taken as replies
    // to this one.
    m_pending.clear();
    if (m_responder)
        for (Datagram& d : m_responder(request))
            m_pending.push_back(std::move(d));
    // The first answer leaves at once, so it is waiting when the engine next receives.
    if (!m_pending.empty())
        SendNext();
    return true;
}

void LoopbackDevice::SendNext()
{
    const Datagram next = std::move(m_pending.front());
    m_pending.pop_front();
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(m_exchange.port);
    to.sin_addr.s_addr = m_exchange.address;
    if (sendto(m_fd, next.data(), next.size(), 0, reinterpret_cast<const sockaddr*>(&to), sizeof to) < 0)
        Fail("device send: " + std::string(strerror(errno)));
    // Waiting here makes the answer visible to EngineHasDatagram, so the next step cannot mistake
    // it for silence and jump the time.
    if (!Readable(m_exchange.fd, kArrivalMs))
        Fail("an answer did not reach the engine's socket");
}

// The exchange lasts while the descriptor is open, still has the noted inode and is bound to the
// same port. Any mismatch means the engine has moved on, and no answer may be sent for it.
bool LoopbackDevice::ExchangeAlive() const
{
    if (m_exchange.fd < 0)
        return false;
    struct stat st {};
    if (fstat(m_exchange.fd, &st) != 0 || st.st_ino != m_exchange.inode)
        return false;
    sockaddr_in local{};
    socklen_t length = sizeof local;
    return getsockname(m_exchange.fd, reinterpret_cast<sockaddr*>(&local), &length) == 0 &&
           ntohs(local.sin_port) == m_exchange.port;
}

// Serve() calls this only after ExchangeAlive(), so the descriptor is known to be the engine's.
bool LoopbackDevice::EngineHasDatagram() const { return Readable(m_exchange.fd, 0); }

}  // namespace fuzz
