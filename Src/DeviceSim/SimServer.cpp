#include "SimServer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fstream>

namespace sim {
namespace {

uint64_t SteadyMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

uint64_t WallMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

}  // namespace

SimServer::SimServer(std::vector<std::unique_ptr<SimDevice>> devices) : m_devices(std::move(devices)) {}

SimServer::SimServer(const std::vector<DeviceConfig>& configs)
{
    for (const auto& c : configs)
        m_devices.push_back(std::make_unique<SimDevice>(c));
}

SimServer::~SimServer() { Stop(); }

bool SimServer::Start(std::string& error)
{
    std::vector<std::pair<std::string, SimDevice*>> binds;
    for (auto& d : m_devices) {
        const std::string& l = d->config().listen;
        binds.emplace_back(l.empty() ? d->config().address : (l == "any" ? "0.0.0.0" : l), d.get());
    }
    std::vector<std::string> addresses;
    for (auto& [address, device] : binds) {
        auto at = std::find(addresses.begin(), addresses.end(), address);
        if (at == addresses.end()) {
            addresses.push_back(address);
            m_endpoints.emplace_back();
            at = addresses.end() - 1;
        }
        m_endpoints[size_t(at - addresses.begin())].devices.push_back(device);
    }
    for (size_t i = 0; i < addresses.size(); ++i)
        if ((m_endpoints[i].socket = OpenSocket(addresses[i], error)) < 0)
            return false;
    for (auto& d : m_devices)
        if (!d->config().replyFrom.empty()) {
            const int fd = OpenSocket(d->config().replyFrom, error);
            if (fd < 0)
                return false;
            m_replySockets[d.get()] = fd;
        }
    if (pipe2(m_wakePipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        error = strerror(errno);
        return false;
    }
    m_thread = std::thread([this] { Run(); });
    return true;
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
    const int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) {
        error = std::string("socket: ") + strerror(errno);
        return -1;
    }
    const int on = 1;
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    setsockopt(fd, SOL_SOCKET, SO_BROADCAST, &on, sizeof on);
    if (bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0) {
        error = "cannot listen on " + address + ":" + std::to_string(m_port) + ": " + strerror(errno);
        close(fd);
        return -1;
    }
    return fd;
}

void SimServer::Stop()
{
    if (m_thread.joinable()) {
        const char stop = 'x';
        (void)!write(m_wakePipe[1], &stop, 1);
        m_thread.join();
    }
    for (auto& e : m_endpoints)
        if (e.socket >= 0)
            close(e.socket);
    m_endpoints.clear();
    for (auto& [device, fd] : m_replySockets)
        close(fd);
    m_replySockets.clear();
    for (int& fd : m_wakePipe)
        if (fd >= 0) {
            close(fd);
            fd = -1;
        }
}

void SimServer::Run()
{
    std::vector<pollfd> fds;
    for (;;) {
        fds.clear();
        fds.push_back({m_wakePipe[0], POLLIN, 0});
        for (auto& e : m_endpoints)
            fds.push_back({e.socket, POLLIN, 0});

        int timeout = -1;
        if (!m_pending.empty()) {
            const uint64_t due = std::min_element(m_pending.begin(), m_pending.end(),
                                                  [](auto& a, auto& b) { return a.dueMs < b.dueMs; })->dueMs;
            const uint64_t now = SteadyMs();
            timeout = due > now ? int(due - now) : 0;
        }
        if (poll(fds.data(), fds.size(), timeout) < 0 && errno != EINTR)
            return;
        if (fds[0].revents & POLLIN)
            return;
        for (size_t i = 1; i < fds.size(); ++i)
            if (fds[i].revents & POLLIN)
                Receive(m_endpoints[i - 1]);

        // Send what is due, in the order it was queued.
        const uint64_t now = SteadyMs();
        for (auto it = m_pending.begin(); it != m_pending.end();) {
            if (it->dueMs <= now) {
                sendto(it->socket, it->datagram.data(), it->datagram.size(), 0,
                       reinterpret_cast<const sockaddr*>(it->destination.data()), sizeof(sockaddr_in));
                it = m_pending.erase(it);
            } else {
                ++it;
            }
        }
    }
}

void SimServer::Receive(Endpoint& endpoint)
{
    uint8_t buffer[2048];
    for (;;) {
        sockaddr_in source{};
        socklen_t sourceLength = sizeof source;
        const ssize_t n = recvfrom(endpoint.socket, buffer, sizeof buffer, 0,
                                   reinterpret_cast<sockaddr*>(&source), &sourceLength);
        if (n < 0)
            return;
        char text[INET_ADDRSTRLEN] = {};
        inet_ntop(AF_INET, &source.sin_addr, text, sizeof text);
        const std::string from = std::string(text) + ":" + std::to_string(ntohs(source.sin_port));
        const std::string destination(reinterpret_cast<const char*>(&source), sizeof source);
        for (SimDevice* device : endpoint.devices) {
            Record(*device, from, buffer, size_t(n));
            uint64_t due = SteadyMs();
            const auto replySocket = m_replySockets.find(device);
            const int sender = replySocket == m_replySockets.end() ? endpoint.socket : replySocket->second;
            for (auto& out : device->Handle(buffer, size_t(n))) {
                due += uint64_t(std::max(0, out.delayMs));
                m_pending.push_back({due, sender, destination, std::move(out.datagram)});
            }
        }
    }
}

void SimServer::Record(const SimDevice& device, const std::string& source, const uint8_t* data, size_t length)
{
    LogEntry entry{WallMs(), device.config().name, source, Bytes(data, data + length)};
    std::lock_guard<std::mutex> hold(m_logLock);
    if (!m_logPath.empty()) {
        std::ofstream file(m_logPath, std::ios::app);
        file << entry.timeMs << ' ' << entry.device << ' ' << entry.source << ' ' << Hex(data, length) << '\n';
    }
    m_log.push_back(std::move(entry));
}

std::vector<LogEntry> SimServer::Log() const
{
    std::lock_guard<std::mutex> hold(m_logLock);
    return m_log;
}

void SimServer::ClearLog()
{
    std::lock_guard<std::mutex> hold(m_logLock);
    m_log.clear();
}

size_t SimServer::CountRequests(const std::string& device, uint32_t function, char letter) const
{
    std::lock_guard<std::mutex> hold(m_logLock);
    size_t count = 0;
    for (const auto& e : m_log) {
        const Request r = ParseRequest(e.datagram.data(), e.datagram.size());
        if (e.device == device && r.valid && r.function == function && (letter == 0 || r.type == letter))
            ++count;
    }
    return count;
}

}  // namespace sim
