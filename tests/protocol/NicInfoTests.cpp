// The NIC information record as filled from simulated devices.
#include <gtest/gtest.h>

#include <cstring>

#include "SimFixture.h"
#include "protocol/NCFLib.h"

using namespace testsupport;

namespace {

// Starts simulated boards, asks them for their NIC information through the library, and compares
// the record field by field with the configuration. Time-out and retry count are set to 1 so that
// the silent device costs little time. A test must finish its device configuration before
// StartDevices(), which receives a copy.
class NicInfo : public SimFixture {
protected:
    void SetUp() override
    {
        NCFSetTraceSink(nullptr, nullptr);
        NCFSetMaxTimeout(1);
        NCFSetMaxRetry(1);
    }
};

}  // namespace

TEST_F(NicInfo, RecordCarriesTheIdentity)
{
    auto d = Device();
    d.model = "QL-N100W-ABCDEFGHIJKLMNOPQRSTUVW";  // 32 characters, no room for a terminator
    ASSERT_EQ(d.model.size(), 32u);
    d.hardwareVersion = 0x0102;
    d.softwareVersion = 0x1A05;
    StartDevices({d});
    NCF_NIC_INFO nic;
    // Junk in the record makes a missing terminator or a field left unwritten show up.
    memset(&nic, 0xEE, sizeof nic);
    ASSERT_EQ(NCFGetNICInfo(ToNetwork(d.address), &nic), NCF_OK);
    EXPECT_EQ(std::string(nic.szModelName), d.model);
    EXPECT_EQ(nic.szModelName[32], '\0');
    EXPECT_EQ(memcmp(nic.abMACAddress, d.mac, 6), 0);
    EXPECT_EQ(nic.dwIPAddress, ToNetwork(d.address));
    EXPECT_EQ(nic.dwReserved, 0u);
    // 258 is 0x0102, so the version arrives as a number in host order and not with its bytes
    // swapped.
    EXPECT_EQ(nic.wHardwareVersion, 258);
    EXPECT_EQ(nic.wSoftwareVersion, 0x1A05);
}

TEST_F(NicInfo, WirelessOnlyWithTheExtendedBlockAndKindTwo)
{
    // The flag needs both an extended result word and kind 2. The third row keeps the kind byte at
    // 2 but forces the result word to 0, and the flag stays 0.
    struct Row {
        const char* why;
        bool extended;
        bool wireless;
        int32_t resultWord;
        int32_t expected;
    } rows[] = {
        {"0xE000 and kind 2", true, true, -1, 1},
        {"0xE000 and kind 1", true, false, -1, 0},
        {"result word 0 with kind byte 2", true, true, 0x0000, 0},
        {"no extended block", false, true, -1, 0},
    };
    std::vector<sim::DeviceConfig> devices;
    for (size_t i = 0; i < std::size(rows); ++i) {
        // Each row gets a device of its own index, so one start serves the whole table.
        auto d = Device(int(i));
        d.extended = rows[i].extended;
        d.wireless = rows[i].wireless;
        d.faults.resultWord = rows[i].resultWord;
        devices.push_back(d);
    }
    StartDevices(devices);
    for (size_t i = 0; i < devices.size(); ++i) {
        NCF_NIC_INFO nic{};
        ASSERT_EQ(NCFGetNICInfo(ToNetwork(devices[i].address), &nic), NCF_OK) << rows[i].why;
        EXPECT_EQ(nic.bWireless, rows[i].expected) << rows[i].why;
    }
}

TEST_F(NicInfo, ByMacTakesTheAddressFromTheReply)
{
    // The device listens where the request goes but answers from its own address, as a
    // device does that answers a broadcast.
    auto d = Device(0);
    d.listen = TestAddress(1);
    d.replyFrom = d.address;
    StartDevices({d});
    NCF_NIC_INFO nic{};
    ASSERT_EQ(NCFGetNICInfoByMAC(d.mac, ToNetwork(d.listen), &nic), NCF_OK);
    EXPECT_EQ(nic.dwIPAddress, ToNetwork(d.address));
    EXPECT_EQ(NCFGetLastReplySource(), ToNetwork(d.address));

    // The reply still comes from d.address, so a query by IP accepts an answer from a source other
    // than the address asked.
    ASSERT_EQ(NCFGetNICInfo(ToNetwork(d.listen), &nic), NCF_OK);
    EXPECT_EQ(nic.dwIPAddress, ToNetwork(d.listen)) << "by IP the record names the address asked";
}

TEST_F(NicInfo, ErrorsLeaveTheRecordZero)
{
    auto d = Device();
    d.faults.silent = true;
    StartDevices({d});
    NCF_NIC_INFO nic;
    // Zeros found after the failed call were therefore written by the call.
    memset(&nic, 0xEE, sizeof nic);
    EXPECT_EQ(NCFGetNICInfo(ToNetwork(d.address), &nic), NCF_ERR_TIMEOUT);
    const uint8_t zero[sizeof nic] = {};
    EXPECT_EQ(memcmp(&nic, zero, sizeof nic), 0);
    // The device is silent, so a request sent to it would end in a time-out; the other code shows
    // the null record is refused first.
    EXPECT_EQ(NCFGetNICInfo(ToNetwork(d.address), nullptr), NCF_ERR_INVALID);
}
