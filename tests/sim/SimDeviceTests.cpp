// The simulator's config reader and its fault switches, checked on raw datagrams so the
// library's own reading plays no part.
#include <gtest/gtest.h>

#include "SimConfig.h"
#include "SimDevice.h"

namespace {

const uint8_t kNicQuery[14] = {'N', 'O', 'R', 'V', 'A', 'Q', 0, 0, 0, 0, 0, 0, 0, 0};

std::vector<sim::DeviceConfig> Parse(const std::string& text)
{
    std::vector<sim::DeviceConfig> devices;
    std::string error;
    EXPECT_TRUE(sim::ParseConfig(text, devices, error)) << error;
    return devices;
}

}  // namespace

TEST(SimConfig, ReadsDevicesAndRejectsUnknownKeys)
{
    const auto devices = Parse(
        "# two devices\n"
        "[device a]\naddress = 127.0.9.1\nmac = 00:80:92:01:02:03\nmodel = QL-N100W\nkind = wireless\n"
        "level = 0x33\nfault = short:20, upper-letter\n"
        "[device b]\nextended = no\n");
    ASSERT_EQ(devices.size(), 2u);
    EXPECT_EQ(devices[0].name, "a");
    EXPECT_EQ(devices[0].address, "127.0.9.1");
    EXPECT_EQ(devices[0].mac[5], 0x03);
    EXPECT_TRUE(devices[0].wireless);
    EXPECT_EQ(devices[0].softwareLevel, 0x33);
    EXPECT_EQ(devices[0].faults.shortLength, 20);
    EXPECT_TRUE(devices[0].faults.upperLetter);
    EXPECT_FALSE(devices[1].extended);

    std::vector<sim::DeviceConfig> bad;
    std::string error;
    EXPECT_FALSE(sim::ParseConfig("[device a]\nadress = 1.2.3.4\n", bad, error));
    EXPECT_NE(error.find("line 2"), std::string::npos);
    EXPECT_FALSE(sim::ParseConfig("address = 1.2.3.4\n", bad, error)) << "a key outside a section";
}

TEST(SimDevice, NicReplyLayout)
{
    sim::DeviceConfig c;
    c.model = "QL-N100W";
    c.wireless = true;
    c.softwareLevel = 0x36;
    c.capabilities = 0x4;
    sim::SimDevice device(c);
    const auto out = device.Handle(kNicQuery, sizeof kNicQuery);
    ASSERT_EQ(out.size(), 1u);
    const auto& r = out[0].datagram;
    ASSERT_EQ(r.size(), 76u);
    EXPECT_EQ(std::string(r.begin(), r.begin() + 6), "NORVAq");
    EXPECT_EQ(r[10], 0xE0);
    EXPECT_EQ(r[13], 62);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&r[14])), "QL-N100W");
    EXPECT_EQ(r[54], c.mac[0]);
    EXPECT_EQ(r[68], 0x36);
    EXPECT_EQ(r[69], 2);
    EXPECT_EQ(r[75], 0x4);

    c.extended = false;
    EXPECT_EQ(sim::SimDevice(c).Handle(kNicQuery, sizeof kNicQuery)[0].datagram.size(), 68u);
}

TEST(SimDevice, FaultSwitchesShapeTheReply)
{
    sim::DeviceConfig c;
    c.faults.foreignCount = 2;
    c.faults.upperLetter = true;
    c.faults.wrongCode = true;
    c.faults.resultWord = 0xFF01;
    c.faults.shortLength = 12;
    const auto out = sim::SimDevice(c).Handle(kNicQuery, sizeof kNicQuery);
    ASSERT_EQ(out.size(), 3u);
    EXPECT_NE(out[0].datagram[9], 0) << "foreign datagrams carry another function code";
    const auto& r = out[2].datagram;
    ASSERT_EQ(r.size(), 12u);
    EXPECT_EQ(r[5], 'Q');
    EXPECT_EQ(r[9], 0x01);
    EXPECT_EQ(r[10], 0xFF);
    EXPECT_EQ(r[11], 0x01);

    sim::DeviceConfig silent;
    silent.faults.silent = true;
    EXPECT_TRUE(sim::SimDevice(silent).Handle(kNicQuery, sizeof kNicQuery).empty());
    sim::DeviceConfig remote;
    remote.faults.broadcastOnly = true;
    EXPECT_TRUE(sim::SimDevice(remote).Handle(kNicQuery, sizeof kNicQuery).empty());
    uint8_t broadcast[14];
    std::copy(kNicQuery, kNicQuery + 14, broadcast);
    broadcast[5] = 'P';
    EXPECT_EQ(sim::SimDevice(remote).Handle(broadcast, 14)[0].datagram[5], 'p');
}
