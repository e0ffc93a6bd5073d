// A settings write meets a hostile device half-way: a reply of another letter or function
// code, a result word no device should give, a device that falls silent or restarts by
// itself in the middle. The call must end at that step with its documented code, send
// nothing more (the library leaves the configuration window as it is) and leave the
// device holding exactly what it took before.
#include <gtest/gtest.h>

#include <arpa/inet.h>

#include <cstring>
#include <functional>

#include "DeviceLink.h"
#include "HostileDevices.h"
#include "InstantClock.h"
#include "protocol/NCFLib.h"

using namespace hostile;

namespace {

const char* const kHome = "127.66.1.1";
const char* const kMoved = "127.66.1.9";
const char* const kGateway = "127.66.1.254";
constexpr int kTimeoutMs = 1000, kRetries = 2;

uint32_t Host(const char* dotted) { return ntohl(inet_addr(dotted)); }

// The requests of the write, in order: 1 lock state, 2 open the window, 3 TCP/IP set,
// 4 set A query, 5 set A set, 6 security set, 7 close with a reset.
struct Request {
    char letter;
    uint32_t function;
};
const Request kWriteSequence[] = {{'Q', kLock}, {'S', kLock},     {'S', kTcpIp}, {'Q', kSetA},
                                  {'S', kSetA}, {'S', kSecurity}, {'S', kLock}};

class MidSequence : public ::testing::Test {
protected:
    void SetUp() override
    {
        NCFSetTraceSink(nullptr, nullptr);
        NCFSetMaxTimeout(kTimeoutMs / 1000);
        NCFSetMaxRetry(kRetries);
        device = BusyDevice(kHome, 1);
        // What the device holds, as a settings read gives it, with a new network name.
        DeviceLink reader({device});
        ASSERT_EQ(NCFGetSettingsByIP(inet_addr(kHome), &tcpip, &wireless), NCF_OK);
        strcpy(wireless.szSSID, "renamed");
    }
    void TearDown() override
    {
        NCFSetMaxTimeout(0);
        NCFSetMaxRetry(0);
    }

    // Writes both records to the device as `change` makes it; the new password is "kept".
    int Write(const std::function<void(sim::DeviceConfig&)>& change)
    {
        sim::DeviceConfig d = device;
        change(d);
        link.reset();  // the old link's end must not undo the new one's installation
        link = std::make_unique<DeviceLink>(std::vector<sim::DeviceConfig>{d});
        return NCFSetSettingsByIP(inet_addr(kHome), &tcpip, &wireless, "access", "kept");
    }
    // The write's requests up to and including `step` (counted from 1), each sent `sends` times at the end.
    void ExpectSentUpTo(int step, int lastSends)
    {
        std::vector<std::pair<char, uint32_t>> expected;
        for (int i = 0; i < step; ++i)
            expected.emplace_back(kWriteSequence[i].letter, kWriteSequence[i].function);
        for (int i = 1; i < lastSends; ++i)
            expected.push_back(expected.back());
        std::vector<std::pair<char, uint32_t>> sent;
        for (const Datagram& r : link->requests())
            sent.emplace_back(LetterOf(r), FunctionOf(r));
        EXPECT_EQ(sent, expected);
    }

    sim::DeviceConfig device;
    NCF_TCPIP_SETTINGS tcpip{};
    NCF_WIRELESS_SETTINGS wireless{};
    std::unique_ptr<DeviceLink> link;
    testsupport::InstantClock clock;
};

}  // namespace

TEST_F(MidSequence, AMalformedReplyEndsTheWriteAtItsStep)
{
    struct Row {
        const char* why;
        uint32_t function;
        void (*fault)(sim::Faults&);
        int code;
        int failingStep;  // 0: the write completes
        bool windowOpen;  // as the device holds it afterwards
    } rows[] = {
        {"lock state in upper case", kLock, [](sim::Faults& f) { f.upperLetter = true; }, NCF_ERR_TIMEOUT, 1, false},
        {"TCP/IP set answered with another code", kTcpIp, [](sim::Faults& f) { f.wrongCode = true; }, NCF_ERR_TIMEOUT,
         3, true},
        {"set A query answered with another letter", kSetA, [](sim::Faults& f) { f.wrongLetter = true; },
         NCF_ERR_TIMEOUT, 4, true},
        {"security set answered with another code", kSecurity, [](sim::Faults& f) { f.wrongCode = true; },
         NCF_ERR_TIMEOUT, 6, true},
        {"window opened, but answered with a device-error word", kLock, [](sim::Faults& f) { f.resultWord = 0xFF01; },
         NCF_ERR_REFUSED, 2, true},
        {"set A set with a device-error word", kSetA, [](sim::Faults& f) { f.resultWord = 0xFF01; }, NCF_ERR_OTHER, 5,
         true},
        {"security set with a device-error word", kSecurity, [](sim::Faults& f) { f.resultWord = 0xFF01; },
         NCF_ERR_OTHER, 6, true},
        {"the TCP/IP set's result word is not examined", kTcpIp, [](sim::Faults& f) { f.resultWord = 0xFF01; }, NCF_OK,
         0, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        const int code = Write([&](sim::DeviceConfig& d) {
            d.faults.onlyFunction = row.function;
            row.fault(d.faults);
        });
        ASSERT_EQ(code, row.code);
        if (row.code == NCF_OK) {
            ExpectSentUpTo(7, 1);
            continue;
        }
        const bool dropped = row.code == NCF_ERR_TIMEOUT;
        ExpectSentUpTo(row.failingStep, dropped ? kRetries : 1);
        EXPECT_EQ(link->elapsedMs(), dropped ? kRetries * kTimeoutMs : 0) << "each send waits in full, once";
        const sim::DeviceState state = link->device(0).State();
        EXPECT_EQ(state.windowOpen, row.windowOpen) << "the library does not close the window it opened";
        EXPECT_EQ(state.settings.password, "access") << "the closing command never went out";
    }
}

TEST_F(MidSequence, ADeviceThatRestartsOrFallsSilentMidWriteEndsItWithTheCodeOfWhatFollows)
{
    struct Row {
        const char* why;
        int restartAt;  // request that the device restarts on (0: none)
        int restartMs;
        bool move;              // the TCP/IP record gives the device a new address
        bool silentOnSecurity;  // the device stops answering at the security set instead
        int code;
        int failingStep;
        uint32_t address, running;  // where the device's settings and its running address end
        bool tcpipTaken, setATaken, windowOpen;
    } rows[] = {
        {"restart on the TCP/IP set, back after both sends", 3, 5000, true, false, NCF_ERR_TIMEOUT, 3, Host(kHome),
         Host(kHome), false, false, false},
        {"restart after the new address was taken: the retry goes to the old one", 4, 500, true, false, NCF_ERR_TIMEOUT,
         4, Host(kMoved), Host(kMoved), true, false, false},
        {"restart on the set A set, back for the retry with the window shut", 5, 500, false, false, NCF_ERR_REFUSED, 5,
         Host(kHome), Host(kHome), true, false, false},
        {"restart on the closing command: all taken but the password", 7, 5000, false, false, NCF_ERR_TIMEOUT, 7,
         Host(kHome), Host(kHome), true, true, false},
        {"silent from the security set on: the window stays open", 0, 0, false, true, NCF_ERR_TIMEOUT, 6, Host(kHome),
         Host(kHome), true, true, true},
    };
    const NCF_TCPIP_SETTINGS asRead = tcpip;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        tcpip = asRead;
        tcpip.dwIPAddress = inet_addr(row.move ? kMoved : kHome);
        tcpip.dwGateway = inet_addr(kGateway);
        const int code = Write([&](sim::DeviceConfig& d) {
            d.faults.restartAt = row.restartAt;
            d.restartMs = row.restartMs;
            if (row.silentOnSecurity) {
                d.faults.onlyFunction = kSecurity;
                d.faults.silent = true;
            }
        });
        ASSERT_EQ(code, row.code);
        const bool dropped = row.code == NCF_ERR_TIMEOUT;
        ExpectSentUpTo(row.failingStep, row.code == NCF_ERR_REFUSED ? 2 : kRetries);
        EXPECT_EQ(link->elapsedMs(), dropped ? kRetries * kTimeoutMs : kTimeoutMs);

        sim::SimDevice& d = link->device(0);
        d.Tick();
        const sim::DeviceState state = d.State();
        EXPECT_EQ(state.settings.address, row.address);
        EXPECT_EQ(state.runningAddress, row.running);
        EXPECT_EQ(state.settings.gateway == Host(kGateway), row.tcpipTaken);
        EXPECT_EQ(state.settings.wireless.ssid == "renamed", row.setATaken);
        EXPECT_EQ(state.windowOpen, row.windowOpen);
        EXPECT_EQ(state.settings.password, "access");
    }
}
