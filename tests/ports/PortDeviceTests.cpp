// Every by-port operation against the simulator's stateful device on a pseudo-terminal,
// checked in its state file; the same tests over a serial port, a USB node opened
// directly, and the USB node held by the port handler.
#include <gtest/gtest.h>

#include <arpa/inet.h>

#include <cstring>
#include <map>
#include <memory>

#include "DeviceSim/SimPtyServer.h"
#include "DeviceSim/SimStateFile.h"
#include "FixtureTree.h"
#include "InstantClock.h"
#include "PortHandlerControl.h"
#include "TraceCapture.h"
#include "ports/CComPortSupport.h"
#include "ports/CUSBPortSupport.h"
#include "protocol/NCFLib.h"

using namespace testsupport;

namespace {

// Runs the library's ByHndl calls against a simulated device and compares the return codes, the
// filled structures and the simulator's state file. Way is the test parameter: Start reads it to
// choose the port class and to decide whether the port handler holds the link. The order in Start
// is fixed: the server must be up before anything opens its link, and the handler must hold the
// link before the USB port tries it. Time-out and retry count belong to the library and not to a
// port, so SetUp sets them and TearDown puts them back to 0.
enum class Way { Serial, UsbNode, UsbPortHandler };

// The result becomes part of the test's name, where googletest accepts only letters, digits and
// underscores.
std::string WayName(const ::testing::TestParamInfo<Way>& info)
{
    switch (info.param) {
    case Way::Serial: return "Serial";
    case Way::UsbNode: return "UsbNode";
    default: return "UsbPortHandler";
    }
}

// Googletest finds this by argument-dependent lookup when it prints a parameter. WayName reads
// only info.param, so the index 0 is a filler.
void PrintTo(Way way, std::ostream* out) { *out << WayName(::testing::TestParamInfo<Way>(way, 0)); }

uint32_t Address(const char* dotted) { return inet_addr(dotted); }

class PortDevice : public ::testing::TestWithParam<Way> {
protected:
    void SetUp() override
    {
        NCFSetTraceSink(nullptr, nullptr);
        NCFSetMaxTimeout(2);
        NCFSetMaxRetry(1);
    }
    void TearDown() override
    {
        // The port closes while the server still runs. The server is null if a test ended before
        // Start created it.
        port.reset();
        if (server)
            server->Stop();
        NCFSetMaxTimeout(0);
        NCFSetMaxRetry(0);
    }

    static sim::DeviceConfig Config()
    {
        sim::DeviceConfig c;
        c.name = "port";
        c.model = "QL-V58W";
        c.wireless = true;
        // A short restart keeps the tests quick, as the write test waits for three of them.
        c.restartMs = 50;
        c.settings.password = "secret";
        c.settings.location = "Front-desk";
        c.settings.admin = "Ann";
        c.settings.wireless.ssid = "shop-floor";
        const uint8_t mac[6] = {0x00, 0x80, 0x92, 0x5A, 0x5B, 0x5C};
        memcpy(c.mac, mac, 6);
        return c;
    }

    // Serves the device on a pseudo-terminal linked in the fixture and opens the port.
    void Start(sim::DeviceConfig config = Config())
    {
        // The configuration is a copy, so the caller's object keeps its own path.
        config.statePath = StatePath();
        server = std::make_unique<sim::SimPtyServer>(std::make_unique<sim::SimDevice>(config), LinkPath());
        std::string error;
        ASSERT_TRUE(server->Start(error)) << error;
        // The USB port tries the node directly first and turns to the handler only when the node
        // is busy, so the handler has to hold the link by now.
        if (GetParam() == Way::UsbPortHandler) {
            ASSERT_EQ(handler.addPort("usb0", LinkPath().c_str(), LinkPath().c_str()), 0);
        }
        if (GetParam() == Way::Serial) {
            // Baud index 5 is 115200, without parity or flow control.
            const COM_SETTINGS settings{1, 5, 0, 0};
            port = std::make_unique<CComPortSupport>();
            ASSERT_TRUE(port->Open(LinkPath().c_str(), &settings));
        } else {
            port = std::make_unique<CUSBPortSupport>(&ph);
            ASSERT_TRUE(port->Open(LinkPath().c_str(), nullptr));
            // Makes sure the intended way was taken; otherwise the suite could pass while testing
            // the same way twice.
            ASSERT_EQ(port->UsesPortHandler(), GetParam() == Way::UsbPortHandler);
        }
    }
    std::string LinkPath() const { return tree.path() + "/ttyNVCP"; }
    std::string StatePath() const { return tree.path() + "/port.state"; }
    // Reads the file anew at each call, so a map taken earlier does not follow later writes.
    std::map<std::string, std::string> State()
    {
        std::map<std::string, std::string> values;
        EXPECT_TRUE(sim::ReadStateFile(StatePath(), values));
        return values;
    }
    // The count runs from the start of the device and is not the number of new restarts; a test
    // with several passes 1, 2, 3.
    void WaitForRestarts(unsigned count) { ASSERT_TRUE(server->device().WaitForRestarts(count, 3000)) << count; }

    // Members are destroyed from the last to the first: the port goes before the CPHFunc it was
    // given, and the folder with the link and the state file goes last.
    FixtureTree tree;
    PortHandlerControl handler;
    CPHFunc ph{{TEST_PORT_HANDLER}};
    InstantClock clock;  // the library's wait after a write
    std::unique_ptr<sim::SimPtyServer> server;
    std::unique_ptr<CPortSupport> port;
};

}  // namespace

TEST_P(PortDevice, ReadsTheDeviceCompletely)
{
    Start();
    NCF_NIC_INFO nic{};
    ASSERT_EQ(NCFGetNICInfoByHndl(port.get(), &nic), NCF_OK);
    EXPECT_STREQ(nic.szModelName, "QL-V58W");
    EXPECT_EQ(nic.abMACAddress[5], 0x5C);
    EXPECT_EQ(nic.bWireless, 1);
    EXPECT_EQ(nic.dwIPAddress, 0xFFFFFFFFu);

    NCF_TCPIP_SETTINGS tcpip{};
    NCF_WIRELESS_SETTINGS wireless{};
    ASSERT_EQ(NCFGetSettingsByHndl(port.get(), &tcpip, &wireless), NCF_OK);
    // Config sets neither a mask nor a channel, so this value and the channel 6 below are the
    // simulator's own.
    EXPECT_EQ(tcpip.dwSubnetMask, Address("255.255.255.0"));
    EXPECT_STREQ(wireless.szSSID, "shop-floor");
    EXPECT_EQ(wireless.bChannel, 6);

    NCF_WIFI_STATUS link{};
    EXPECT_EQ(NCFGetWiFiStatusByHndl(port.get(), &link), NCF_OK);
    EXPECT_EQ(link.bSignalLevel, 80);
    NCF_IFB_STATUS board{};
    EXPECT_EQ(NCFGetIFBStatusByHndl(port.get(), &board), NCF_OK);
    EXPECT_STREQ(board.szInterfaceName, "IFB-N1");
    EXPECT_STREQ(board.szPrinterModel, "QX-200");
    char text[NCF_TEXT_FIELD] = {};
    EXPECT_EQ(NCFGetLocationByHndl(port.get(), text), NCF_OK);
    EXPECT_STREQ(text, "Front-desk");
    EXPECT_EQ(NCFGetAdminByHndl(port.get(), text), NCF_OK);
    // The buffer still held "Front-desk", so this also shows that the shorter text is terminated.
    EXPECT_STREQ(text, "Ann");
}

TEST_P(PortDevice, WritesReachTheDeviceState)
{
    Start();
    ASSERT_EQ(NCFSetLocationByHndl(port.get(), "Back-office", "secret"), NCF_OK);
    ASSERT_EQ(NCFSetAdminByHndl(port.get(), "Bob", "secret"), NCF_OK);
    // No wait comes before this read: the first restart counted in this test is the one after the
    // settings are written.
    auto state = State();
    EXPECT_EQ(state["location"], "Back-office");
    EXPECT_EQ(state["admin"], "Bob");
    EXPECT_EQ(state["window"], "closed");

    NCF_TCPIP_SETTINGS tcpip{};
    tcpip.wIPMethod = 0;
    tcpip.dwIPAddress = Address("192.168.10.20");
    tcpip.dwSubnetMask = Address("255.255.0.0");
    tcpip.dwGateway = Address("192.168.0.1");
    NCF_WIRELESS_SETTINGS wireless{};
    NCF_TCPIP_SETTINGS ignored{};
    // The wireless settings are read first so that the fields not changed below go back as the
    // device had them. The TCP/IP half of the answer is dropped.
    ASSERT_EQ(NCFGetSettingsByHndl(port.get(), &ignored, &wireless), NCF_OK);
    strcpy(wireless.szSSID, "back-room");
    wireless.bChannel = 11;
    wireless.bSecurity = 3;
    // The key is copied without a terminator, so the length has to match its 9 bytes.
    wireless.bKeyLength = 9;
    memcpy(wireless.abKeyData, "pass-Phr4", 9);
    TraceCapture trace;
    ASSERT_EQ(NCFSetSettingsByHndl(port.get(), &tcpip, &wireless, "secret", "secret"), NCF_OK);
    WaitForRestarts(1);
    EXPECT_TRUE(trace.Shows("back-room")) << "the dumps are read: the SSID shows";
    for (const char* secret : {"secret", "pass-Phr4"})
        EXPECT_FALSE(trace.Shows(secret)) << secret << " in\n" << trace.text();
    state = State();
    EXPECT_EQ(state["address"], "192.168.10.20");
    EXPECT_EQ(state["subnet-mask"], "255.255.0.0");
    EXPECT_EQ(state["gateway"], "192.168.0.1");
    EXPECT_EQ(state["ssid"], "back-room");
    EXPECT_EQ(state["channel"], "11");

    EXPECT_EQ(NCFChangePasswdByHndl(port.get(), "guess", "fresh"), NCF_ERR_PASSWORD);
    // A wrong old password must leave the stored one alone. It adds no restart either: the next
    // wait is for the second.
    EXPECT_EQ(State()["password"], "secret");
    trace.Clear();
    ASSERT_EQ(NCFChangePasswdByHndl(port.get(), "secret", "fresh"), NCF_OK);
    WaitForRestarts(2);
    EXPECT_FALSE(trace.Shows("secret"));
    EXPECT_FALSE(trace.Shows("fresh")) << "nor the new password";
    EXPECT_EQ(State()["password"], "fresh");

    ASSERT_EQ(NCFResetFactoryDefaultByHndl(port.get(), "fresh"), NCF_OK);
    WaitForRestarts(3);
    state = State();
    EXPECT_EQ(state["factory-resets"], "1");
    // The reset takes the current password, "fresh", and brings back the values from Config, the
    // old password among them.
    EXPECT_EQ(state["password"], "secret");
    EXPECT_EQ(state["location"], "Front-desk");
    EXPECT_EQ(state["ssid"], "shop-floor");
}

TEST_P(PortDevice, MisbehavingDevices)
{
    const bool throughHandler = GetParam() == Way::UsbPortHandler;
    struct Case {
        const char* why;
        sim::Faults faults;
        int retry;
        int expected;         // on the handle
        int expectedHandler;  // through the port handler, which takes the first frame as the answer
    };
    sim::Faults refuseOnce, refuseAll, shortFrame, slow, tooSlow, silentSwitch;
    refuseOnce.modeRefusals = 1;
    // A negative count refuses every switch, while 1 refuses only the first.
    refuseAll.modeRefusals = -1;
    shortFrame.shortFrameBody = 10;
    // Six pieces have five gaps between them: at 100 ms that is half a second, well within the
    // wait of two.
    slow.slowMs = 100;
    tooSlow.slowMs = 800;  // the reply's six pieces take four seconds; the wait is two
    silentSwitch.modeSilent = true;
    const Case cases[] = {
        {"one refused switch, retry count 2", refuseOnce, 2, NCF_OK, NCF_OK},
        {"every switch refused", refuseAll, 3, NCF_ERR_RECEIVE, NCF_ERR_RECEIVE},
        {"a short frame before the reply", shortFrame, 1, NCF_OK, NCF_ERR_RECEIVE},
        {"a slow device within the wait", slow, 1, NCF_OK, NCF_OK},
        {"a device slower than the wait", tooSlow, 1, NCF_ERR_TIMEOUT, NCF_ERR_TIMEOUT},
        {"no answer to the switch", silentSwitch, 1, NCF_ERR_TIMEOUT, NCF_ERR_SEND},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        auto config = Config();
        config.faults = c.faults;
        // The old port, server and handler entry must all be gone before Start uses the same link
        // path again. handler.reset is an entry of the handler library, while port.reset drops the
        // port object.
        port.reset();
        if (server)
            server->Stop();
        handler.reset();
        Start(config);
        // Replaces the count of 1 from SetUp. With 2, the device that refuses once gets a second
        // switch and the call succeeds.
        NCFSetMaxRetry(c.retry);
        NCF_NIC_INFO nic{};
        EXPECT_EQ(NCFGetNICInfoByHndl(port.get(), &nic), throughHandler ? c.expectedHandler : c.expected);
    }
}

INSTANTIATE_TEST_SUITE_P(Ways, PortDevice, ::testing::Values(Way::Serial, Way::UsbNode, Way::UsbPortHandler), WayName);
