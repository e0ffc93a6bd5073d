// The protocol adapter against simulated devices on loopback: texts converted both ways,
// the by-MAC or by-IP form chosen by the MAC pointer, results passed through.
#include <gtest/gtest.h>

#include <cstring>

#include "SimFixture.h"
#include "model/NCFFunc.h"

using namespace testsupport;

namespace {

// Drives the adapter through real requests to simulated devices. A test adjusts a device
// description, starts it, calls the adapter with the address in network order, then checks the
// result code, the caller's output and often what the server stored or counted. The limits set
// before each test belong to the protocol library, not to the adapter object.
class NCFFuncTest : public SimFixture {
protected:
    void SetUp() override
    {
        NCFSetTraceSink(nullptr, nullptr);
        // Low limits keep the tests short that wait for a device which does not answer.
        NCFSetMaxTimeout(1);
        NCFSetMaxRetry(1);
    }
    CNCFFunc ncf;
};

TEST_F(NCFFuncTest, TextsGoOutAndComeBackAsTheWindowsGaveThem)
{
    auto d = Device();
    StartDevices({d});
    const uint32_t address = ToNetwork(d.address);
    // UTF-8 is the locale's character set on this system: every byte travels unchanged.
    const QString location = QString::fromUtf8("Lager 3, Tür 2");
    ASSERT_EQ(ncf.SetLocation(address, location, "access"), NCF_OK);
    // The ü must arrive as the two bytes C3 BC, which shows that the text left as UTF-8.
    EXPECT_EQ(server().device(0).State().settings.location, "Lager 3, T\xC3\xBCr 2");
    ASSERT_EQ(ncf.SetAdmin(address, "Ops team", "access"), NCF_OK);

    // A value no device holds, so that a read which leaves its output alone cannot pass.
    QString read = "stale";
    EXPECT_EQ(ncf.GetLocation(address, read), NCF_OK);
    EXPECT_EQ(read, location);
    EXPECT_EQ(ncf.GetAdmin(address, read), NCF_OK);
    EXPECT_EQ(read, "Ops team");

    const uint8_t requestMac[6] = {d.mac[0], d.mac[1], d.mac[2], d.mac[3], d.mac[4], d.mac[5]};
    ASSERT_EQ(ncf.SetModelName(nullptr, address, "QX-NEW", requestMac, "access"), NCF_OK);
    EXPECT_EQ(server().device(0).State().settings.board.printerModel, "QX-NEW");

    EXPECT_EQ(ncf.SetLocation(address, "x", "wrong"), NCF_ERR_PASSWORD) << "the result passes through";
    EXPECT_EQ(ncf.SetLocation(address, "x", QString(33, 'p')), NCF_ERR_PASSWORD);
}

TEST_F(NCFFuncTest, ATextReadThatFailsGivesTheEmptyText)
{
    auto d = Device();
    // Set before StartDevices, because the braces there copy the description.
    d.faults.silent = true;
    StartDevices({d});
    QString text = "stale";
    EXPECT_EQ(ncf.GetLocation(ToNetwork(d.address), text), NCF_ERR_TIMEOUT);
    EXPECT_EQ(text, "");
    // Filled again, since the read before has just emptied it.
    text = "stale";
    EXPECT_EQ(ncf.GetAdmin(ToNetwork(d.address), text), NCF_ERR_TIMEOUT);
    EXPECT_EQ(text, "");
}

TEST_F(NCFFuncTest, TheMacPointerChoosesTheBroadcastForm)
{
    auto d = Device();
    d.wireless = true;
    StartDevices({d});
    const uint32_t address = ToNetwork(d.address);
    NCF_WIFI_STATUS link{};
    NCF_TCPIP_SETTINGS tcpip{};

    ASSERT_EQ(ncf.GetWiFiStatus(d.mac, address, &link), NCF_OK);
    ASSERT_EQ(ncf.GetWiFiStatus(nullptr, address, &link), NCF_OK);
    ASSERT_EQ(ncf.GetSettings(d.mac, address, &tcpip, nullptr), NCF_OK);
    ASSERT_EQ(ncf.GetSettings(nullptr, address, &tcpip, nullptr), NCF_OK);

    const uint32_t kWifiStatus = 0x00000061, kTcpip = 0x00000010;
    // Each command was called once with a MAC and once without. If the pointer made no difference,
    // one letter would count 2 and the other 0; a repeated request would raise a count above 1 as
    // well.
    EXPECT_EQ(server().CountRequests(d.name, kWifiStatus, 'P'), 1u);
    EXPECT_EQ(server().CountRequests(d.name, kWifiStatus, 'Q'), 1u);
    EXPECT_EQ(server().CountRequests(d.name, kTcpip, 'P'), 1u);
    EXPECT_EQ(server().CountRequests(d.name, kTcpip, 'Q'), 1u);
}

TEST_F(NCFFuncTest, BoardStatusReachesTheCallerOnlyOnSuccess)
{
    auto d = Device();
    d.settings.board.name = "IFB-X";
    StartDevices({d});
    NCF_IFB_STATUS status{};
    std::strcpy(status.szInterfaceName, "untouched");
    ASSERT_EQ(ncf.GetIFBStatusByIP(ToNetwork(d.address), &status), NCF_OK);
    EXPECT_STREQ(status.szInterfaceName, "IFB-X");

    // The marker is put back because the successful read replaced it. Unlike the text reads, which
    // empty their output on failure, this one must not touch the record.
    std::strcpy(status.szInterfaceName, "untouched");
    EXPECT_EQ(ncf.GetIFBStatusByIP(ToNetwork(TestAddress(9)), &status), NCF_ERR_TIMEOUT);
    EXPECT_STREQ(status.szInterfaceName, "untouched") << "a failed read leaves the caller's record";
}

TEST_F(NCFFuncTest, APortEntryBeyondTheListGivesTwoEmptyTexts)
{
    ASSERT_EQ(ncf.ListPort("LPT"), NCF_ERR_INVALID);
    QString name = "stale", path = "stale";
    // Both outputs start as "stale", so the call has to clear the two of them although it reports
    // an error.
    EXPECT_EQ(ncf.GetPortEntry(1000, name, path), NCF_ERR_PORT_INDEX);
    EXPECT_EQ(name, "");
    EXPECT_EQ(path, "");
}

}  // namespace
