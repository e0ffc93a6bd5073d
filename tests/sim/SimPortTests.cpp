// Port mode: the mode switch, the port frame and the port faults, in-process and over a
// pseudo-terminal.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "DeviceSim/SimPortSession.h"
#include "DeviceSim/SimPtyServer.h"
#include "SimRequests.h"

using namespace simtest;

namespace {

const Bytes kSwitch(sim::kModeSwitch, sim::kModeSwitch + 10);
const Bytes kConfirmed(sim::kModeConfirmed, sim::kModeConfirmed + 3);
const Bytes kRefused(sim::kModeRefused, sim::kModeRefused + 3);

// The frame a client puts before a request, written out from the frame layout.
Bytes Framed(const Bytes& datagram)
{
    const size_t n = datagram.size(), total = n + 20;
    Bytes frame = {0x00, 0x01, 0x0C, 0xD9, 0,   0, uint8_t(n >> 8),     uint8_t(n),    0, 0, 0, 0,
                   'N',  'O',  'R',  'V',  'A', 0, uint8_t(total >> 8), uint8_t(total)};
    return Cat(frame, datagram);
}

Bytes Feed(sim::SimPortSession& session, const Bytes& bytes) { return session.Feed(bytes.data(), bytes.size()); }

sim::DeviceConfig PortDevice()
{
    sim::DeviceConfig c;
    c.name = "usb";
    c.restartMs = 100;
    return c;
}

}  // namespace

TEST(SimPortSession, ModeSwitchThenFramedExchange)
{
    sim::SimDevice device(PortDevice());
    sim::RequestLog log;
    sim::SimPortSession session(device, &log);
    const Bytes request = Framed(Datagram('Q', kNicInfo));
    ASSERT_EQ(request.size(), 34u);

    EXPECT_TRUE(Feed(session, request).empty()) << "before the mode switch a frame is print data";
    EXPECT_EQ(Feed(session, kSwitch), kConfirmed);
    EXPECT_TRUE(session.InNvcpMode());
    Bytes reply;
    for (const uint8_t byte : request)  // a client writing byte by byte
        reply = Cat(reply, Feed(session, {byte}));
    ASSERT_EQ(reply.size(), 20u + 76u);
    EXPECT_EQ(Bytes(reply.begin(), reply.begin() + 4), (Bytes{0x00, 0x01, 0x0C, 0xD9}));
    EXPECT_EQ(Be16(reply, 6), 76);
    EXPECT_EQ(TextAt(reply, 12), "NORVA");
    EXPECT_EQ(Be16(reply, 18), 96);
    EXPECT_EQ(Bytes(reply.begin() + 20, reply.end()), Ask(device, Datagram('Q', kNicInfo)));
    EXPECT_EQ(log.Count("usb", kNicInfo, 'Q'), 1u) << "only the framed request reached the device";

    // Noise between frames is skipped; a mode switch in NVCP mode is confirmed again.
    EXPECT_EQ(Feed(session, Cat(Cat({0x55, 0xAA}, kSwitch), request)).size(), 3u + 96u);
}

TEST(SimPortSession, PortFaults)
{
    const Bytes request = Framed(Datagram('Q', kNicInfo));
    const struct {
        const char* fault;
        void (*set)(sim::Faults&);
        std::vector<Bytes> switches;  // answers to three mode switches
    } modeRows[] = {
        {"refuse once", [](sim::Faults& f) { f.modeRefusals = 1; }, {kRefused, kConfirmed, kConfirmed}},
        {"refuse always", [](sim::Faults& f) { f.modeRefusals = -1; }, {kRefused, kRefused, kRefused}},
        {"silent", [](sim::Faults& f) { f.modeSilent = true; }, {{}, {}, {}}},
    };
    for (const auto& row : modeRows) {
        auto c = PortDevice();
        row.set(c.faults);
        sim::SimDevice device(c);
        sim::SimPortSession session(device);
        for (const auto& expected : row.switches)
            EXPECT_EQ(Feed(session, kSwitch), expected) << row.fault;
    }

    // A frame with a valid header and a 10-byte body before the real one.
    auto c = PortDevice();
    c.faults.shortFrameBody = 10;
    sim::SimDevice shortBody(c);
    sim::SimPortSession s1(shortBody);
    Feed(s1, kSwitch);
    const Bytes both = Feed(s1, request);
    ASSERT_EQ(both.size(), 30u + 96u);
    EXPECT_EQ(Be16(both, 6), 10);
    EXPECT_EQ(Be16(both, 18), 30);
    EXPECT_EQ(Be16(both, 30 + 18), 96);

    // A slow device writes its reply in pieces.
    c = PortDevice();
    c.faults.slowMs = 7;
    c.faults.delayMs = 50;
    sim::SimDevice slow(c);
    sim::SimPortSession s2(slow);
    Feed(s2, kSwitch);
    const auto chunks = s2.FeedTimed(request.data(), request.size());
    ASSERT_EQ(chunks.size(), 6u);  // 96 bytes in pieces of 16
    EXPECT_EQ(chunks[0].delayMs, 50);
    EXPECT_EQ(chunks[1].delayMs, 7);
    EXPECT_EQ(chunks[5].bytes.size(), 16u);
}

TEST(SimPortSession, RestartBringsThePrinterBackToPrinterMode)
{
    uint64_t now = 0;
    sim::SimDevice device(PortDevice());
    device.SetClock([&] { return now; });
    sim::SimPortSession session(device);
    const uint8_t* mac = device.config().mac;
    Feed(session, kSwitch);
    ASSERT_EQ(Feed(session, Framed(Unlock(mac, "access"))).size(), 20u + 25u);
    ASSERT_EQ(Feed(session, Framed(LockCommand(mac, kLockAndReset, 0x12, "access"))).size(), 20u + 25u);

    const Bytes request = Framed(Datagram('Q', kNicInfo));
    EXPECT_TRUE(Feed(session, request).empty()) << "restarting";
    EXPECT_TRUE(Feed(session, kSwitch).empty()) << "restarting";
    now = 100;
    EXPECT_TRUE(Feed(session, request).empty()) << "back in printer mode";
    EXPECT_EQ(Feed(session, kSwitch), kConfirmed);
    EXPECT_EQ(Feed(session, request).size(), 96u);
}

TEST(SimPtyServer, ServesTheDeviceThroughTheLink)
{
    const std::string link = "/tmp/sim-pty-" + std::to_string(getpid());
    sim::SimPtyServer server(std::make_unique<sim::SimDevice>(PortDevice()), link);
    std::string error;
    ASSERT_TRUE(server.Start(error)) << error;

    // Reads exactly n bytes, waiting at most five seconds for them.
    auto readAll = [](int fd, size_t n) {
        Bytes got;
        while (got.size() < n) {
            pollfd p{fd, POLLIN, 0};
            uint8_t buffer[256];
            if (poll(&p, 1, 5000) != 1)
                break;
            const ssize_t r = read(fd, buffer, std::min(sizeof buffer, n - got.size()));
            if (r <= 0)
                break;
            got.insert(got.end(), buffer, buffer + r);
        }
        return got;
    };
    for (int round = 0; round < 2; ++round) {  // a second client after the first closed
        const int fd = open(link.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
        ASSERT_GE(fd, 0) << round;
        ASSERT_EQ(write(fd, kSwitch.data(), kSwitch.size()), 10);
        EXPECT_EQ(readAll(fd, 3), kConfirmed) << round;
        const Bytes request = Framed(Datagram('Q', kNicInfo));
        ASSERT_EQ(write(fd, request.data(), request.size()), 34);
        const Bytes reply = readAll(fd, 96);
        ASSERT_EQ(reply.size(), 96u) << round;
        EXPECT_EQ(reply[20 + 5], 'q');
        int exclusive = -1;
        ASSERT_EQ(ioctl(fd, TIOCGEXCL, &exclusive), 0);
        // The first client takes the port exclusively; its close gives it free again,
        // which the server has done before it answered the second client.
        EXPECT_EQ(exclusive, 0) << round;
        ASSERT_EQ(ioctl(fd, TIOCEXCL), 0);
        close(fd);
    }
    EXPECT_TRUE(server.log().WaitForCount("usb", kNicInfo, 2, 0));
    server.Stop();
    struct stat gone {};
    EXPECT_NE(lstat(link.c_str(), &gone), 0) << "the link is removed";
}
