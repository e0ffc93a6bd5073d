#include "DeviceSim/SimServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>
#include <set>
#include <stdexcept>

namespace sim {
namespace {

constexpr int kFloodBurst = 32;  // datagrams of a flood sent per turn of the server loop

// Expects the first octet in the top byte: 0x7F000005 is a loopback address.
bool IsLoopback(uint32_t address) { return (address >> 24) == 127; }

// Where a device listens: its `listen` setting, or else its running address.
std::string ListenAddressOf(const SimDevice& d)
{
    const std::string& listen = d.config().listen;
    // With a `listen` setting the socket stays where it is when the device's own address changes.
    if (!listen.empty())
        return listen == "any" ? "0.0.0.0" : listen;
    return Ipv4Text(d.RunningAddress());
}

// Where a device answers from: "" for the socket it listens on. A reply-from equal to its
// configured address stands for its own address and follows it to a new one.
std::string ReplyAddressOf(const SimDevice& d)
{
    const std::string& from = d.config().replyFrom;
    // A reply-from that differs from the configured address is fixed and survives every address
    // change.
    if (from.empty() || from != d.config().address)
        return from;
    return Ipv4Text(d.RunningAddress());
}

// A device may take every address it was configured with, and after a restart any other
// loopback address; outside loopback only when it was configured there too (it then runs
// in a network namespace of its own). So a bad write never puts it on the host's network.
bool MayTake(const SimDevice& d, const std::string& address, std::string& why)
{
    const DeviceConfig& c = d.config();
    // Configured addresses pass without the loopback test below; that test is for addresses a
    // device has taken on since.
    if (address == c.address || address == c.replyFrom || (!c.listen.empty() && address == ListenAddressOf(d)))
        return true;
    uint32_t wanted = 0, configured = 0;
    if (!ParseIpv4(address, wanted) || !ParseIpv4(c.address, configured)) {
        why = "bad address " + address;
        return false;
    }
    // A device configured on loopback can move only within it, while one configured outside may
    // take either kind. All-zero and all-one addresses are refused for both.
    if (wanted == 0 || wanted == 0xFFFFFFFF || (!IsLoopback(wanted) && IsLoopback(configured))) {
        why = "will not listen at " + address + ": not a loopback address";
        return false;
    }
    return true;
}

}  // namespace

SimServer::SimServer(std::vector<std::unique_ptr<SimDevice>> devices) : m_devices(std::move(devices)) {}

SimServer::SimServer(const std::vector<DeviceConfig>& configs)
{
    for (const auto& c : configs)
        m_devices.push_back(std::make_unique<SimDevice>(c));
}

SimServer::~SimServer() { Stop(); }

SimDevice& SimServer::device(const std::string& name)
{
    for (auto& d : m_devices)
        if (d->config().name == name)
            return *d;
    // The result is a reference, so an unknown name cannot be reported as null and throws instead.
    throw std::out_of_range("no simulated device " + name);
}

bool SimServer::Start(std::string& error)
{
    // Cleared on every start: after a Stop the sockets are closed, and an old entry would make
    // Bind take its address for still bound.
    m_listenAt.assign(m_devices.size(), "");
    m_replyFrom.assign(m_devices.size(), "");
    m_boundRestarts.assign(m_devices.size(), 0);
    // Sync runs before the thread exists and the thread starts only if every device was bound;
    // from then on the server thread alone calls Sync.
    return Sync(&error) && m_service.Start([this] { Run(); }, error);
}

void SimServer::Stop()
{
    // The thread must be gone before the sockets it polls and sends on are closed.
    m_service.Stop();
    for (auto& [address, fd] : m_sockets)
        close(fd);
    m_sockets.clear();
    m_pending.clear();
}

int SimServer::OpenSocket(const std::string& address, std::string& error)
{
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_port = htons(m_port);
    if (inet_pton(AF_INET, address.c_str(), &local.sin_addr) != 1) {
        error = "bad address " + address;
        return -1;
    }
    // Non-blocking, because Receive reads until recvfrom fails; a blocking socket would stall the
    // whole loop there.
    const int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) {
        error = std::string("socket: ") + strerror(errno);
        return -1;
    }
    const int on = 1;
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    // Without this option the system refuses to send to a broadcast address.
    setsockopt(fd, SOL_SOCKET, SO_BROADCAST, &on, sizeof on);
    if (bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0) {
        error = "cannot listen on " + address + ":" + std::to_string(m_port) + ": " + strerror(errno);
        close(fd);
        return -1;
    }
    return fd;
}

int SimServer::SocketFor(const std::string& address, std::string& error)
{
    const auto known = m_sockets.find(address);
    if (known != m_sockets.end())
        return known->second;
    const int fd = OpenSocket(address, error);
    // A failure is not remembered, so the next Sync tries the address again.
    if (fd >= 0)
        m_sockets[address] = fd;
    return fd;
}

bool SimServer::Bind(SimDevice& device, const std::string& wanted, std::string& bound, std::string& why)
{
    if (wanted == bound)
        return true;
    // Cleared before the attempt: a device that cannot have its new address does not stay at the
    // old one, whose socket CloseUnused then closes unless another entry uses it.
    bound.clear();
    if (!MayTake(device, wanted, why) || SocketFor(wanted, why) < 0)
        return false;
    bound = wanted;
    return true;
}

bool SimServer::Sync(std::string* error)
{
    bool ok = true;
    // A failure does not end the loop, so the other devices still get their sockets; the caller is
    // told the first error.
    for (size_t i = 0; i < m_devices.size(); ++i) {
        SimDevice& d = *m_devices[i];
        std::string why;
        const std::string reply = ReplyAddressOf(d);
        const bool listening = Bind(d, ListenAddressOf(d), m_listenAt[i], why);
        // Without a reply address the comma expression empties the entry and counts as success;
        // Receive then answers from the listening socket.
        const bool replying = reply.empty() ? (m_replyFrom[i].clear(), true) : Bind(d, reply, m_replyFrom[i], why);
        if (listening && replying)
            continue;
        d.SetBindError(why);
        if (error && ok)
            *error = why;
        ok = false;
    }
    // Runs once all devices are bound, so an address one device leaves and another takes in the
    // same pass keeps its socket.
    CloseUnused();
    {
        std::lock_guard<std::mutex> hold(m_syncLock);
        // Published after the sockets have moved, so a waiter that sees the count can talk to the
        // new address at once. A device whose bind failed is counted too, which keeps its waiter
        // from waiting for nothing.
        for (size_t i = 0; i < m_devices.size(); ++i)
            m_boundRestarts[i] = m_devices[i]->State().restarts;
    }
    m_synced.notify_all();
    return ok;
}

void SimServer::CloseUnused()
{
    std::set<std::string> used(m_listenAt.begin(), m_listenAt.end());
    // Addresses used only for answering need their sockets as well. Empty entries get into the set
    // but match no socket.
    used.insert(m_replyFrom.begin(), m_replyFrom.end());
    for (auto it = m_sockets.begin(); it != m_sockets.end();) {
        if (used.count(it->first)) {
            ++it;
            continue;
        }
        // Replies still waiting to go out from an address the device has left are lost,
        // as they would be on a device that restarted.
        const int fd = it->second;
        // Dropped before the close, since the system may give the same descriptor number to the
        // next socket, and old replies would then leave from the wrong address.
        m_pending.erase(std::remove_if(m_pending.begin(), m_pending.end(), [fd](auto& p) { return p.socket == fd; }),
                        m_pending.end());
        close(fd);
        it = m_sockets.erase(it);
    }
}

bool SimServer::WaitForRestarts(const std::string& name, unsigned count, int timeoutMs)
{
    size_t index = 0;
    while (index < m_devices.size() && m_devices[index]->config().name != name)
        ++index;
    // An unknown name fails at once instead of using up the timeout. For a known one Start must
    // have run, as it sizes m_boundRestarts.
    if (index == m_devices.size())
        return false;
    std::unique_lock<std::mutex> hold(m_syncLock);
    return m_synced.wait_for(hold, std::chrono::milliseconds(timeoutMs),
                             [&] { return m_boundRestarts[index] >= count; });
}

int SimServer::PollTimeoutMs() const
{
    // -1 means nothing is scheduled and poll waits for a descriptor. Otherwise the shortest wait
    // wins: a device event in 300 ms and a reply due in 40 give 40.
    int64_t timeout = -1;
    auto consider = [&timeout](uint64_t due, uint64_t now) {
        const int64_t wait = due > now ? int64_t(std::min<uint64_t>(due - now, 1u << 30)) : 0;
        if (timeout < 0 || wait < timeout)
            timeout = wait;
    };
    for (const auto& d : m_devices) {
        const uint64_t next = d->NextEventMs();
        if (next != std::numeric_limits<uint64_t>::max())
            consider(next, d->Now());
    }
    if (!m_pending.empty()) {
        const uint64_t now = m_devices.empty() ? 0 : m_devices.front()->Now();
        // A flood under way has a due time in the past, so it gives 0 and the loop turns without
        // pausing until the flood ends.
        for (const auto& p : m_pending)
            consider(p.dueMs, now);
    }
    return int(timeout);
}

void SimServer::Run()
{
    std::vector<pollfd> fds;
    std::vector<std::string> addresses;
    for (;;) {
        // Built anew each turn because Sync may have changed the sockets. Slot 0 is the wake
        // descriptor, and `addresses` has a dummy there to keep both lists in step.
        fds.assign(1, {m_service.WakeFd(), POLLIN, 0});
        addresses.assign(1, "");
        // Sockets used only for answering are left out, so nothing is read from them.
        for (const auto& [address, fd] : m_sockets)
            if (std::find(m_listenAt.begin(), m_listenAt.end(), address) != m_listenAt.end()) {
                fds.push_back({fd, POLLIN, 0});
                addresses.push_back(address);
            }
        if (poll(fds.data(), fds.size(), PollTimeoutMs()) < 0 && errno != EINTR)
            return;
        if (fds[0].revents & POLLIN)
            return;
        for (size_t i = 1; i < fds.size(); ++i)
            if (fds[i].revents & POLLIN)
                Receive(addresses[i], fds[i].fd);
        // Comes before the ticks, so replies already due go out before a restart in this turn can
        // close their socket.
        SendDue();
        bool restarted = false;
        for (auto& d : m_devices)
            restarted = d->Tick() || restarted;
        if (restarted)
            Sync(nullptr);
    }
}

void SimServer::SendDue()
{
    if (m_pending.empty())
        return;
    // Sent in the order queued; every device here shares the server's clock.
    const uint64_t now = m_devices.front()->Now();
    for (auto it = m_pending.begin(); it != m_pending.end();) {
        // Skipped rather than ending the scan: replies to different requests can be queued in
        // another order than they fall due.
        if (it->dueMs > now) {
            ++it;
            continue;
        }
        // A flood goes out in bursts between two looks at the sockets, so the server keeps
        // hearing requests while it floods.
        const bool flooding = now < it->floodUntilMs;
        // With a due time of 1000 and floodUntilMs 1500, each turn before 1500 sends 32 copies and
        // keeps the entry; the first turn from 1500 on sends one more and drops it. An ordinary
        // reply has 0 there and goes out once.
        for (int i = 0; i < (flooding ? kFloodBurst : 1); ++i)
            sendto(it->socket, it->datagram.data(), it->datagram.size(), 0,
                   reinterpret_cast<const sockaddr*>(it->destination.data()), sizeof(sockaddr_in));
        it = flooding ? it + 1 : m_pending.erase(it);
    }
}

void SimServer::Receive(const std::string& address, int socket)
{
    uint8_t buffer[2048];
    for (;;) {
        sockaddr_in source{};
        socklen_t sourceLength = sizeof source;
        const ssize_t n =
            recvfrom(socket, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr*>(&source), &sourceLength);
        if (n < 0)
            return;
        char text[INET_ADDRSTRLEN] = {};
        inet_ntop(AF_INET, &source.sin_addr, text, sizeof text);
        const std::string from = std::string(text) + ":" + std::to_string(ntohs(source.sin_port));
        const std::string destination(reinterpret_cast<const char*>(&source), sizeof source);
        for (size_t i = 0; i < m_devices.size(); ++i) {
            if (m_listenAt[i] != address)
                continue;
            SimDevice& device = *m_devices[i];
            m_log->Record(device.config().name, from, buffer, size_t(n));
            uint64_t due = device.Now();
            const int sender = m_replyFrom[i].empty() ? socket : m_sockets[m_replyFrom[i]];
            for (auto& out : device.Handle(buffer, size_t(n))) {
                due += uint64_t(std::max(0, out.delayMs));
                const uint64_t floodUntil = out.floodMs > 0 ? due + uint64_t(out.floodMs) : 0;
                m_pending.push_back({due, sender, destination, std::move(out.datagram), floodUntil});
            }
        }
    }
}

}  // namespace sim
