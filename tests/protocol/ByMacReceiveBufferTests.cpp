// The by-MAC exchanges send to a broadcast destination, so every board that hears them may
// answer: their socket gets the large receive buffer, and a burst of datagrams ahead of the
// right device's answer, larger than the system's default buffer, does not push it out.
#include <gtest/gtest.h>

#include <linux/sock_diag.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>

#include "SimFixture.h"
#include "platform/BroadcastReceive.h"
#include "protocol/NCFLib.h"
#include "protocol/NcfDatagramLink.h"

using namespace testsupport;

namespace {

int SystemDefaultReceiveBuffer()
{
    int bytes = 0;
    std::ifstream("/proc/sys/net/core/rmem_default") >> bytes;
    return bytes;
}

int ReceiveBufferOf(int fd)
{
    int bytes = 0;
    socklen_t length = sizeof bytes;
    getsockopt(fd, SOL_SOCKET, SO_RCVBUF, &bytes, &length);
    return bytes;
}

// What the helper gives a socket of this process.
int RaisedReceiveBuffer()
{
    const int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    const int granted = SizeForBroadcastAnswers(fd);
    close(fd);
    return granted;
}

// The library's own socket link, holding the exchange back after its request went out
// until the device's whole answer (the burst and the reply behind it) lies queued on the
// library's socket, as when the program reads late. It knows the answer was sent when a
// second device with the same MAC answers a copy of the request: the simulator sends what
// it queued for the first request before it reads the copy.
class HeldBackLink final : public ncf::DatagramLink {
public:
    HeldBackLink(sim::SimServer& server, std::string device, uint32_t probe, bool keepDefaultBuffer)
        : m_real(ncf::Link()), m_server(server), m_device(std::move(device)), m_probe(probe),
          m_keepDefaultBuffer(keepDefaultBuffer)
    {
        ncf::SetDatagramLink(this);
    }
    ~HeldBackLink() override { ncf::SetDatagramLink(nullptr); }

    ssize_t SendTo(int socket, const uint8_t* data, size_t length, uint32_t address) override
    {
        if (m_keepDefaultBuffer) {
            const int half = SystemDefaultReceiveBuffer() / 2;  // the kernel doubles it back
            setsockopt(socket, SOL_SOCKET, SO_RCVBUF, &half, sizeof half);
        }
        receiveBuffer = ReceiveBufferOf(socket);
        const ssize_t sent = m_real.SendTo(socket, data, length, address);
        answerQueued =
            sent == ssize_t(length) && m_server.WaitForRequests(m_device, 0, 1, 5000) && ProbeAnswered(data, length);
        return sent;
    }
    int WaitReadable(int socket, int waitMs) override { return m_real.WaitReadable(socket, waitMs); }
    ssize_t ReceiveFrom(int socket, uint8_t* buffer, size_t capacity, uint32_t* source) override
    {
        const ssize_t n = m_real.ReceiveFrom(socket, buffer, capacity, source);
        drops = DropsSoFar(socket, drops);
        return n;
    }
    int64_t NowMs() override { return m_real.NowMs(); }

    int receiveBuffer = 0;
    bool answerQueued = false;
    uint32_t drops = 0;

private:
    bool ProbeAnswered(const uint8_t* request, size_t length)
    {
        const int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        bool answered = m_real.SendTo(fd, request, length, m_probe) == ssize_t(length);
        pollfd readable{fd, POLLIN, 0};
        answered = answered && poll(&readable, 1, 5000) == 1;
        close(fd);
        return answered;
    }

    ncf::DatagramLink& m_real;
    sim::SimServer& m_server;
    std::string m_device;
    uint32_t m_probe;
    bool m_keepDefaultBuffer;
};

using ByMacReceiveBuffer = SimFixture;

}  // namespace

TEST_F(ByMacReceiveBuffer, TheRightAnswerSurvivesABurstLargerThanTheDefaultBuffer)
{
    const int systemDefault = SystemDefaultReceiveBuffer();
    ASSERT_GT(systemDefault, 0);
    // Every datagram costs the queue at least this much, so this many overflow the default
    // buffer whatever the kernel charges; at the most it charges, they fit the raised one.
    const int burst = systemDefault / int(kSmallestDatagramCharge) + 1;
    const int raised = RaisedReceiveBuffer();
    if (raised < (burst + 1) * kKernelBytesPerAnswer)
        GTEST_SKIP() << "this process may raise a receive buffer only to " << raised
                     << " bytes (not root, and net.core.rmem_max is low): too little to tell the burst from "
                        "the default buffer";

    auto device = Device(0);
    device.faults.foreignCount = burst;  // answers of another function, sent back to back before the reply
    auto probe = Device(1);
    std::copy(device.mac, device.mac + 6, probe.mac);
    StartDevices({device, probe});
    NCFSetTraceSink(nullptr, nullptr);
    NCFSetMaxTimeout(1);  // the case that loses the answer waits this long, once
    NCFSetMaxRetry(1);

    struct Case {
        bool keepDefaultBuffer;
        int expected;
        const char* why;
    };
    const Case cases[] = {
        {false, NCF_OK, "the library's by-MAC socket holds the burst and the answer behind it"},
        {true, NCF_ERR_TIMEOUT,
         "held to the default buffer, the same socket drops the answer (the burst is large enough)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        server().ClearLog();
        HeldBackLink link(server(), device.name, ToNetwork(probe.address), c.keepDefaultBuffer);
        NCF_NIC_INFO info{};
        EXPECT_EQ(NCFGetNICInfoByMAC(device.mac, ToNetwork(device.address), &info), c.expected);
        EXPECT_TRUE(link.answerQueued) << "the device's answer was sent before the library read";
        if (c.keepDefaultBuffer) {
            EXPECT_GT(link.drops, 0u);
        } else {
            EXPECT_EQ(link.receiveBuffer, raised) << "the socket has the buffer the helper gives";
            EXPECT_GT(link.receiveBuffer, systemDefault);
            EXPECT_EQ(link.drops, 0u);
            EXPECT_TRUE(std::equal(info.abMACAddress, info.abMACAddress + 6, device.mac))
                << "the right device answered";
        }
    }
}
