// Replies cut off at every length, from the empty datagram to the whole reply, for the NIC
// information query and for each step of the settings read. Each call must end with the
// code its length calls for, and a reply long enough to be taken must read exactly as if
// the bytes it lacks were zero: nothing from beyond it, nothing left from an earlier one.
#include <gtest/gtest.h>

#include <arpa/inet.h>

#include <cstring>
#include <map>

#include "DeviceLink.h"
#include "HostileDevices.h"
#include "protocol/NCFLib.h"

using namespace hostile;

namespace {

const uint32_t kAddress = inet_addr("127.66.0.1");
constexpr int kTimeoutSeconds = 1, kRetries = 2;
constexpr size_t kHeader = 14, kNicMinimum = 68, kNicMacEnd = 54 + 6;

class TruncatedReplies : public ::testing::Test {
protected:
    void SetUp() override
    {
        NCFSetTraceSink(nullptr, nullptr);
        NCFSetMaxTimeout(kTimeoutSeconds);
        NCFSetMaxRetry(kRetries);
    }
    void TearDown() override
    {
        NCFSetMaxTimeout(0);
        NCFSetMaxRetry(0);
    }
};

// The length of each reply the device gives to a whole settings read.
std::map<uint32_t, size_t> ReplyLengths(const sim::DeviceConfig& device)
{
    std::map<uint32_t, size_t> lengths;
    DeviceLink link({device});
    link.shape = [&](Datagram& reply) { lengths[FunctionOf(reply)] = reply.size(); };
    NCF_TCPIP_SETTINGS t{};
    NCF_WIRELESS_SETTINGS w{};
    EXPECT_EQ(NCFGetSettingsByIP(kAddress, &t, &w), NCF_OK);
    return lengths;
}

// The code a reply of `length` bytes gives when the step needs `minimum`: a datagram too
// short for a header is no reply at all, so every send waits in vain.
int ExpectedCode(size_t length, size_t minimum)
{
    if (length < kHeader)
        return NCF_ERR_TIMEOUT;
    return length < minimum ? NCF_ERR_SHORT : NCF_OK;
}

// The device with its replies cut to `length` bytes. Each cut reply comes right after a
// foreign datagram carrying the whole reply's bytes, so whatever is read from beyond the
// cut would show them.
sim::DeviceConfig Cut(sim::DeviceConfig device, size_t length)
{
    device.faults.shortLength = int(length);
    device.faults.foreignCount = 1;
    return device;
}

struct NicRead {
    int code;
    NCF_NIC_INFO info;
    int64_t waitedMs;
};

NicRead ReadNic(const sim::DeviceConfig& device, bool byMac, const std::function<void(Datagram&)>& shape = {})
{
    DeviceLink link({device});
    link.shape = shape;
    NicRead r{};
    memset(&r.info, 0xEE, sizeof r.info);
    r.code = byMac ? NCFGetNICInfoByMAC(device.mac, 0xFFFFFFFFu, &r.info) : NCFGetNICInfo(kAddress, &r.info);
    r.waitedMs = link.elapsedMs();
    return r;
}

}  // namespace

TEST_F(TruncatedReplies, NicInformationEndsWithTheCodeOfItsLength)
{
    const NCF_NIC_INFO zero{};
    for (uint16_t sets : {0, 1}) {
        const sim::DeviceConfig device = BusyDevice("127.66.0.1", sets);
        for (bool byMac : {false, true}) {
            for (size_t length = 0; length <= 76; ++length) {
                SCOPED_TRACE(std::string(sets ? "wireless" : "wired") + (byMac ? " by MAC" : " by IP") + ", reply of " +
                             std::to_string(length) + " bytes");
                const NicRead got = ReadNic(Cut(device, length), byMac);

                // By MAC a reply that cannot hold the MAC at offset 54 is dropped like a foreign one.
                const int expected = byMac && length < kNicMacEnd ? NCF_ERR_TIMEOUT : ExpectedCode(length, kNicMinimum);
                ASSERT_EQ(got.code, expected);
                EXPECT_EQ(got.waitedMs, expected == NCF_ERR_TIMEOUT ? kRetries * kTimeoutSeconds * 1000 : 0)
                    << "a dropped reply costs each send its full wait, and nothing more";
                if (expected != NCF_OK) {
                    EXPECT_EQ(memcmp(&got.info, &zero, sizeof zero), 0) << "a failed call leaves the record zero";
                    continue;
                }
                const NicRead reference = ReadNic(device, byMac, [&](Datagram& d) { ZeroFrom(length, d); });
                ASSERT_EQ(reference.code, NCF_OK);
                EXPECT_EQ(memcmp(&got.info, &reference.info, sizeof zero), 0) << "reads as if the rest were zero";
                EXPECT_EQ(got.info.bWireless, sets && length >= 70 ? 1 : 0);
            }
        }
    }
}

TEST_F(TruncatedReplies, EachStepOfTheSettingsReadEndsWithTheCodeOfItsLength)
{
    struct Step {
        const char* name;
        uint16_t registerSets;
        uint32_t function;
        size_t minimum;
        // What the record reads where a rule looks at the reply's length, not only its bytes.
        void (*lengthRule)(size_t length, NCF_WIRELESS_SETTINGS& expected);
    } steps[] = {
        {"TCP/IP", 1, kTcpIp, 37, nullptr},
        {"register-set word", 1, kWirelessType, 22, nullptr},
        {"wireless capabilities", 1, kWirelessCaps, 28, nullptr},
        {"register set A", 1, kSetA, 80, nullptr},
        {"set B radio parameters, current entry 1 of 3", 2, kRadioB, 24 + 39 * 2, nullptr},
        {"register set B", 2, kSetB, 63, nullptr},
        {"security selection", 1, kSecurity, 34,
         [](size_t length, NCF_WIRELESS_SETTINGS& w) {
             if (length < 36)  // no ad hoc word: the infrastructure caps stand for both
                 w.wSecurityCapsAdhoc = w.wSecurityCapsInfra;
         }},
    };
    for (const Step& step : steps) {
        const sim::DeviceConfig device = BusyDevice("127.66.0.1", step.registerSets);
        const size_t full = ReplyLengths(device).at(step.function);
        NCF_TCPIP_SETTINGS wholeTcpip{};
        {
            DeviceLink link({device});
            NCF_WIRELESS_SETTINGS w{};
            ASSERT_EQ(NCFGetSettingsByIP(kAddress, &wholeTcpip, &w), NCF_OK);
        }
        for (size_t length = 0; length <= full; ++length) {
            SCOPED_TRACE(std::string(step.name) + ", reply of " + std::to_string(length) + " of " +
                         std::to_string(full) + " bytes");
            sim::DeviceConfig cut = Cut(device, length);
            cut.faults.onlyFunction = step.function;
            DeviceLink link({cut});
            NCF_TCPIP_SETTINGS t;
            NCF_WIRELESS_SETTINGS w;
            memset(&t, 0xEE, sizeof t);
            memset(&w, 0xEE, sizeof w);
            const int code = NCFGetSettingsByIP(kAddress, &t, &w);

            const int expected = ExpectedCode(length, step.minimum);
            ASSERT_EQ(code, expected);
            EXPECT_EQ(link.elapsedMs(), expected == NCF_ERR_TIMEOUT ? kRetries * kTimeoutSeconds * 1000 : 0);
            if (expected != NCF_OK) {
                ASSERT_FALSE(link.requests().empty());
                EXPECT_EQ(FunctionOf(link.requests().back()), step.function) << "nothing is sent after the step";
                if (step.function != kTcpIp) {
                    EXPECT_EQ(memcmp(&t, &wholeTcpip, sizeof t), 0) << "a failed wireless step keeps the TCP/IP record";
                }
                continue;
            }
            DeviceLink zeroed({device});
            zeroed.shape = [&](Datagram& d) {
                if (FunctionOf(d) == step.function)
                    ZeroFrom(length, d);
            };
            NCF_TCPIP_SETTINGS rt;
            NCF_WIRELESS_SETTINGS rw;
            memset(&rt, 0xEE, sizeof rt);
            memset(&rw, 0xEE, sizeof rw);
            ASSERT_EQ(NCFGetSettingsByIP(kAddress, &rt, &rw), NCF_OK);
            if (step.lengthRule)
                step.lengthRule(length, rw);
            EXPECT_EQ(memcmp(&t, &rt, sizeof t), 0) << "TCP/IP record reads as if the rest were zero";
            EXPECT_EQ(memcmp(&w, &rw, sizeof w), 0) << "wireless record reads as if the rest were zero";
        }
    }
}
