// The UDP server around the devices: restarts that move a device, shared addresses and
// the request log, driven with raw datagrams on loopback.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <linux/sock_diag.h>

#include <chrono>
#include <set>

#include "SimFixture.h"
#include "SimRequests.h"

using namespace simtest;
using testsupport::TestAddress;

namespace {

// Builds the socket address that sending and the bind probe share, with the port fixed to the
// simulator's. Text that is no dotted IPv4 address leaves the zeroed address at 0.0.0.0.
sockaddr_in At(const std::string& address)
{
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(sim::kNvcpUdpPort);
    inet_pton(AF_INET, address.c_str(), &a.sin_addr);
    return a;
}

class UdpClient {
public:
    // Never bound by hand: the first send makes the kernel pick a port, and replies come back to
    // it.
    UdpClient() : m_fd(socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0)) {}
    ~UdpClient() { close(m_fd); }
    void Send(const std::string& to, const Bytes& datagram)
    {
        const sockaddr_in a = At(to);
        // A failed assertion returns from Send alone, so Exchange still goes on to wait in
        // Receive.
        ASSERT_EQ(sendto(m_fd, datagram.data(), datagram.size(), 0, reinterpret_cast<const sockaddr*>(&a), sizeof a),
                  ssize_t(datagram.size()));
    }
    // The next datagram, waiting at most five seconds for it; empty when none came.
    Bytes Receive(std::string* from = nullptr)
    {
        pollfd p{m_fd, POLLIN, 0};
        // A timeout gives 0 and an error -1; both end as an empty result.
        if (poll(&p, 1, 5000) != 1)
            return {};
        uint8_t buffer[2048];
        sockaddr_in source{};
        socklen_t length = sizeof source;
        const ssize_t n = recvfrom(m_fd, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr*>(&source), &length);
        if (from) {
            char text[INET_ADDRSTRLEN] = {};
            *from = inet_ntop(AF_INET, &source.sin_addr, text, sizeof text);
        }
        // An empty datagram also gives an empty result, so callers cannot tell it from a timeout.
        return n > 0 ? Bytes(buffer, buffer + n) : Bytes{};
    }
    Bytes Exchange(const std::string& to, const Bytes& datagram)
    {
        Send(to, datagram);
        return Receive();
    }

private:
    int m_fd;
};

// True when nothing listens at address:3289 any more (a plain bind there succeeds).
bool NobodyListensAt(const std::string& address)
{
    const int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    const sockaddr_in a = At(address);
    // Without SO_REUSEADDR the bind fails while another socket holds this address and port. The
    // probe closes its socket at once, so it does not occupy the port itself.
    const bool free = bind(fd, reinterpret_cast<const sockaddr*>(&a), sizeof a) == 0;
    close(fd);
    return free;
}

class SimServerTest : public testsupport::SimFixture {
protected:
    // Opens the window, writes a new address and closes with Lock & Reset, over UDP.
    void MoveTo(const sim::DeviceConfig& d, uint32_t address)
    {
        // Each step waits for result 0 before the next is sent, because the address write needs
        // the window that the unlock opens. A failed assertion leaves MoveTo but not the calling
        // test.
        ASSERT_EQ(ResultOf(client.Exchange(d.address, Unlock(d.mac, "access"))), 0);
        ASSERT_EQ(ResultOf(client.Exchange(d.address, TcpIpSet(d.mac, address, 0xFFFFFF00, 0))), 0);
        ASSERT_EQ(ResultOf(client.Exchange(d.address, LockCommand(d.mac, kLockAndReset, 0x12, "access"))), 0);
        // The reply to the lock arrives before the move is known to be done, so wait up to ten
        // seconds for one finished restart.
        ASSERT_TRUE(server().WaitForRestarts(d.name, 1, 10000));
    }
    UdpClient client;
};

uint32_t Number(const std::string& dotted)
{
    uint32_t n = 0;
    sim::ParseIpv4(dotted, n);
    return n;
}

}  // namespace

TEST_F(SimServerTest, RestartMovesTheDeviceToItsNewAddress)
{
    auto d = testsupport::Device(0);
    d.restartMs = 20;
    StartDevices({d});
    // The index goes into the address hash, so this target is derived separately from the device's
    // own address at index 0.
    const std::string target = TestAddress(1);
    MoveTo(d, Number(target));

    std::string from;
    client.Send(target, Datagram('Q', kNicInfo));
    const Bytes reply = client.Receive(&from);
    ASSERT_EQ(reply.size(), 76u);
    EXPECT_EQ(from, target);
    EXPECT_TRUE(NobodyListensAt(d.address)) << "the old address is left";
    const auto state = server().device(d.name).State();
    EXPECT_EQ(state.runningAddress, Number(target));
    EXPECT_EQ(state.bindError, "");
    // The unlock and the lock in MoveTo both count as kLock sets; the address write between them
    // does not.
    EXPECT_EQ(server().CountRequests(d.name, kLock, 'S'), 2u);
}

TEST_F(SimServerTest, NeverMovesOffLoopback)
{
    auto d = testsupport::Device(0);
    d.restartMs = 0;
    StartDevices({d});
    MoveTo(d, Number("10.11.12.13"));
    // MoveTo has already seen the restart finish, so a refused address does not stop the restart.
    // It ends with a bind error, and the device does not fall back to its old address.
    EXPECT_NE(server().device(d.name).State().bindError.find("not a loopback address"), std::string::npos);
    EXPECT_TRUE(NobodyListensAt(d.address));
}

TEST_F(SimServerTest, TwoDevicesOnOneAddressBothAnswer)
{
    auto first = testsupport::Device(0);
    auto second = testsupport::Device(1);
    second.address = first.address;
    StartDevices({first, second});
    client.Send(first.address, Datagram('Q', kNicInfo));
    // The two replies may come in either order, so their last MAC bytes are compared as a set:
    // 0x30 and 0x31 here. Two replies from the same device would leave one element and fail.
    std::set<uint8_t> macs;
    for (int i = 0; i < 2; ++i) {
        const Bytes reply = client.Receive();
        ASSERT_EQ(reply.size(), 76u);
        macs.insert(reply[59]);
    }
    EXPECT_EQ(macs, (std::set<uint8_t>{first.mac[5], second.mac[5]}));
    // A wait of 0 ms suffices because both replies are in, so the second device must have logged
    // the query.
    EXPECT_TRUE(server().WaitForRequests(second.name, kNicInfo, 1, 0));

    // The set names one of them; only that one answers and acts.
    client.Send(first.address, Unlock(second.mac, "access"));
    const Bytes reply = client.Receive();
    ASSERT_EQ(reply.size(), 25u);
    // Byte 19 is the sixth after the 14-byte header, the last byte of a MAC that starts the
    // reply's data.
    EXPECT_EQ(reply[19], second.mac[5]);
    EXPECT_TRUE(server().device(second.name).State().windowOpen);
    EXPECT_FALSE(server().device(first.name).State().windowOpen);
}

TEST_F(SimServerTest, AFloodRunsBackToBackForItsTimeThenTheReplyFollows)
{
    auto d = testsupport::Device(0);
    d.faults.floodMs = 300;
    StartDevices({d});
    // A reader of its own with as much room as it may have; when it still falls behind,
    // the kernel drops datagrams for it, and it can tell.
    const int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    // Asks for 8 MiB. The kernel may grant less without an error, which is why the drop count is
    // read at the end.
    const int room = 8 << 20;
    setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &room, sizeof room);
    const sockaddr_in to = At(d.address);
    const Bytes query = Datagram('Q', kNicInfo);
    const auto start = std::chrono::steady_clock::now();
    ASSERT_EQ(sendto(fd, query.data(), query.size(), 0, reinterpret_cast<const sockaddr*>(&to), sizeof to),
              ssize_t(query.size()));
    size_t foreign = 0;
    double lastMs = 0;
    bool replied = false;
    // Ends at the reply or after two seconds of silence. The limit applies to each wait, not to
    // the whole flood.
    for (pollfd p{fd, POLLIN, 0}; !replied && poll(&p, 1, 2000) == 1;) {
        uint8_t buffer[128];
        const ssize_t n = recv(fd, buffer, sizeof buffer, 0);
        // Both the length and byte 9 must fit the awaited reply; everything else counts as flood.
        // A datagram longer than the buffer is cut to 128 bytes and so cannot pass for 76.
        replied = n == 76 && buffer[9] == 0;
        if (!replied) {
            ++foreign;
            // Updated for flood datagrams alone, so neither the reply nor the final two-second
            // wait stretches the measured time.
            lastMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        }
    }
    // The socket's own counters, which have to be read before it is closed. SK_MEMINFO_DROPS tells
    // a reply lost to a full buffer from one that was never sent.
    uint32_t memory[SK_MEMINFO_VARS] = {};
    socklen_t length = sizeof memory;
    getsockopt(fd, SOL_SOCKET, SO_MEMINFO, memory, &length);
    close(fd);
    // 50 ms less than the configured 300, as slack for scheduling and for dropped datagrams at the
    // end.
    EXPECT_GE(lastMs, 250.0) << "the flood lasts its time";
    EXPECT_GT(foreign, 1000u) << "datagrams back to back, not a trickle";
    EXPECT_TRUE(replied || memory[SK_MEMINFO_DROPS] > 0)
        << "the reply follows the flood, unless the kernel dropped it because this reader fell behind";
}
