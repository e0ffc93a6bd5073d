// Status queries, identity texts and the maintenance operations against simulated devices,
// and reply-shape edge cases against a scripted peer.
#include <gtest/gtest.h>

#include <arpa/inet.h>

#include <cstring>

#include "InstantClock.h"
#include "ScriptedLink.h"
#include "SimFixture.h"
#include "TraceCapture.h"
#include "protocol/NCFLib.h"

using namespace testsupport;

namespace {

// Function codes as the simulator's request log reports them. The tests count and index that log,
// so they pin which query was sent and in which order, not only what came back.
constexpr uint32_t kLock = 0x100, kBoardInfo = 0x03000000, kBoardStatus = 0x03000001;

class StatusAndTexts : public SimFixture {
protected:
    // The library values and the trace sink are global to the process, so each test sets them
    // again. A sink left from another test would otherwise still be called.
    void SetUp() override
    {
        NCFSetTraceSink(nullptr, nullptr);
        NCFSetMaxTimeout(1);
        // One send per exchange keeps the exact request counts below true. A retry would add an
        // entry to the log and shift the indices into it.
        NCFSetMaxRetry(1);
    }
    // A device that asks for a password. Its restart value of 30 ms lies far below the 3000 ms
    // that the restart checks are ready to wait.
    static sim::DeviceConfig WithPassword(int index)
    {
        auto d = Device(index);
        d.settings.password = "secret";
        d.restartMs = 30;
        return d;
    }
    // As a member it lives for the whole test, so sleptMs() covers the waits of every call made in
    // the test body.
    InstantClock clock;
};

}  // namespace

TEST_F(StatusAndTexts, WirelessLinkStatus)
{
    auto d = Device(0);
    d.wireless = true;
    d.settings.link.dataRate = 22;  // 11 Mbit/s
    d.settings.link.ssid = "shop-floor";
    d.settings.link.channel = 9;
    auto refusing = Device(1);
    refusing.wireless = true;
    refusing.settings.link.result = 0x0001;
    StartDevices({d, refusing});

    NCF_WIFI_STATUS s{};
    ASSERT_EQ(NCFGetWiFiStatus(ToNetwork(d.address), &s), NCF_OK);
    // The two bytes are looked at one by one because the field is not converted to host order. The
    // rate 22 is 0x16 and arrives as 00 16, so a little-endian host that reads wDataRate as a
    // number sees 0x1600, and callers must swap it.
    const auto* rate = reinterpret_cast<const uint8_t*>(&s.wDataRate);
    EXPECT_EQ(rate[0], 0x00);
    EXPECT_EQ(rate[1], 0x16) << "the rate bytes stay as received";
    EXPECT_EQ(s.bChannel, 9);
    EXPECT_EQ(std::string(s.szSSID), "shop-floor");
    ASSERT_EQ(NCFGetWiFiStatusByMAC(d.mac, ToNetwork(d.address), &s), NCF_OK);
    EXPECT_EQ(s.bChannel, 9);

    // A refusal by result word comes back as the same code as a reply that is too short, so a
    // caller cannot tell the two apart by the return value.
    EXPECT_EQ(NCFGetWiFiStatus(ToNetwork(refusing.address), &s), NCF_ERR_SHORT) << "result word 0x0001";
}

TEST_F(StatusAndTexts, BoardStatusFallsBackToTheOlderQuery)
{
    auto current = Device(0);
    current.settings.board.name = "IFB-N2";
    current.settings.board.printerModel = "QX-210";
    auto older = Device(1);
    // This result word refuses the newer query and so triggers the second one.
    older.settings.board.statusResult = 0x8000;
    older.settings.board.printerModel = "QX-100";
    older.settings.board.status[1] = 7;
    StartDevices({current, older});

    NCF_IFB_STATUS s{};
    ASSERT_EQ(NCFGetIFBStatusByIP(ToNetwork(current.address), &s), NCF_OK);
    EXPECT_EQ(std::string(s.szInterfaceName), "IFB-N2");
    EXPECT_EQ(std::string(s.szPrinterModel), "QX-210");
    // The older query is sent only after a refusal, so a device that answers the newer one must
    // not see it.
    EXPECT_EQ(server().CountRequests(current.name, kBoardInfo), 0u);

    ASSERT_EQ(NCFGetIFBStatusByIP(ToNetwork(older.address), &s), NCF_OK);
    // The struct still held "IFB-N2" from the first device. An empty name shows that the fallback
    // clears what the older reply does not supply.
    EXPECT_EQ(std::string(s.szInterfaceName), "");
    EXPECT_EQ(s.abStatus[1], 7);
    EXPECT_EQ(std::string(s.szPrinterModel), "QX-100");
    ASSERT_EQ(server().CountRequests(older.name, kBoardStatus), 1u);
    const auto requests = Requests(older.name);
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[1].function, kBoardInfo);
    // The data is 6 + 128 bytes, the layout that ModelNameWrite also sends. Here fixed values fill
    // the six bytes where the write carries the MAC.
    EXPECT_EQ(requests[1].dataLength, 134);
    EXPECT_EQ(requests[1].D32(0), 0x11223344u);
    EXPECT_EQ(requests[1].D16(4), 0x5566);
}

TEST_F(StatusAndTexts, LocationAndAdministratorTexts)
{
    auto d = WithPassword(0);
    d.settings.admin = "Maria";
    StartDevices({d});
    TraceCapture trace;
    ASSERT_EQ(NCFSetLocation(ToNetwork(d.address), "Till 3, ground floor", "secret"), NCF_OK);
    // The trace gives the text argument in clear but must leave out the password, which is why
    // both this line and the hidden mark are checked.
    EXPECT_NE(trace.text().find("\n NCFSetLocation(Till 3, ground floor)\n"), std::string::npos);
    EXPECT_FALSE(trace.Shows("secret")) << "the password never shows";
    EXPECT_NE(trace.text().find(" <hidden>\n"), std::string::npos) << trace.text();

    char text[NCF_TEXT_FIELD];
    ASSERT_EQ(NCFGetLocation(ToNetwork(d.address), text), NCF_OK);
    EXPECT_STREQ(text, "Till 3, ground floor");
    ASSERT_EQ(NCFGetAdmin(ToNetwork(d.address), text), NCF_OK);
    EXPECT_STREQ(text, "Maria");

    // Closing with Lock: no restart. An empty text travels as 256 zero bytes.
    EXPECT_EQ(server().device(0).State().restarts, 0u);
    // With an empty log, index 0 is the first request of NCFSetAdmin. Without this the requests of
    // the earlier calls would come first.
    server().ClearLog();
    ASSERT_EQ(NCFSetAdmin(ToNetwork(d.address), "", "secret"), NCF_OK);
    const auto requests = Requests(d.name);
    // A protected write takes four requests: the write itself is at index 2 and the closing lock
    // request at index 3.
    ASSERT_EQ(requests.size(), 4u);
    EXPECT_EQ(requests[2].dataLength, 256);
    // Every byte is checked, since a field sent at full length could still carry leftovers behind
    // an empty string.
    for (size_t i = 0; i < 256; ++i)
        ASSERT_EQ(requests[2].D8(i), 0);
    EXPECT_EQ(requests[3].function, kLock);
    EXPECT_EQ(requests[3].D8(6), 0x00) << "Lock";
    EXPECT_EQ(server().device(0).State().settings.admin, "");
}

TEST_F(StatusAndTexts, PasswordChangeAndFactoryDefaultRestartTheDevice)
{
    auto d = WithPassword(0);
    // Set before the device starts, this is the value that the reset must bring back, together
    // with the password "secret".
    d.settings.location = "factory location";
    StartDevices({d});
    const uint32_t address = ToNetwork(d.address);

    // Unicast requests on a broadcast-enabled socket when no MAC is given.
    ASSERT_EQ(NCFChangePassed(nullptr, address, "secret", "s3cond"), NCF_OK);
    // The count runs from the start of the device, so the first restart is awaited as 1 and the
    // one after the reset as 2.
    ASSERT_TRUE(server().WaitForRestarts(d.name, 1, 3000));
    EXPECT_EQ(server().device(0).State().settings.password, "s3cond");
    EXPECT_EQ(clock.sleptMs(), 0u) << "no wait after a password change";

    // The location is moved away from its factory value first, otherwise the last check would pass
    // even if the reset did nothing.
    ASSERT_EQ(NCFSetLocation(address, "moved", "s3cond"), NCF_OK);
    server().ClearLog();
    // The old password is refused, which also proves that the change is in force. The one 'S'
    // request with the lock code is the refused attempt; a reset command would make it two.
    EXPECT_EQ(NCFResetFactoryDefault(address, "secret"), NCF_ERR_PASSWORD);
    EXPECT_EQ(server().CountRequests(d.name, kLock, 'S'), 1u) << "no reset command after a wrong password";

    TraceCapture trace;
    ASSERT_EQ(NCFResetFactoryDefaultByMAC(d.mac, address, "s3cond"), NCF_OK);
    // Position 0 means that nothing is traced before this line. The variant by MAC traces the
    // plain operation name, without ByMAC.
    EXPECT_EQ(trace.text().find("\n NCFResetFactoryDefault()\n"), 0u);
    EXPECT_NE(trace.text().find("   reset factory default\n"), std::string::npos);
    ASSERT_TRUE(server().WaitForRestarts(d.name, 2, 3000));
    // The state is read only after the second restart has been seen. Read sooner, it could still
    // show the values from before the reset.
    const auto state = server().device(0).State();
    EXPECT_EQ(state.settings.password, "secret");
    EXPECT_EQ(state.settings.location, "factory location");
}

TEST_F(StatusAndTexts, ModelNameWrite)
{
    auto d = WithPassword(0);
    StartDevices({d});
    // The null first argument means that the request is addressed by IP alone. The d.mac further
    // on is payload and turns up in the first six data bytes, as the check of byte 5 shows.
    ASSERT_EQ(NCFSetModelName(nullptr, ToNetwork(d.address), "QX-300 Kitchen", d.mac, "secret"), NCF_OK);
    EXPECT_EQ(server().device(0).State().settings.board.printerModel, "QX-300 Kitchen");
    const auto requests = Requests(d.name);
    ASSERT_EQ(requests.size(), 4u);
    EXPECT_EQ(requests[2].type, 'S');
    EXPECT_EQ(requests[2].function, kBoardInfo);
    EXPECT_EQ(requests[2].dataLength, 134);
    EXPECT_EQ(requests[2].D8(5), d.mac[5]);
    EXPECT_EQ(requests[2].DText(6, 128), "QX-300 Kitchen");
}

// Reply shapes a simulated device does not produce, from a scripted peer.
TEST(ReplyShapes, ShortAndOverfullRepliesStayBounded)
{
    NCFSetTraceSink(nullptr, nullptr);
    NCFSetMaxTimeout(1);
    NCFSetMaxRetry(1);
    ScriptedLink peer([](const Datagram& request, uint32_t) -> std::vector<Datagram> {
        // Bytes 8 and 9, high byte first, are enough to tell the two queries of this test apart:
        // 00 61 gives 0x61 for the link status, and anything else gets the text reply.
        const uint32_t function = uint32_t(request[8]) << 8 | request[9];
        if (function == 0x61) {
            std::vector<uint8_t> data(14, 0x33);  // link status cut off in the middle of the BSSID
            return {ReplyTo(request, 0, data)};
        }
        return {ReplyTo(request, 0, std::vector<uint8_t>(256, 'A'))};  // a text with no terminator
    });
    NCF_WIFI_STATUS s;
    // The fill pattern makes untouched bytes visible: a field the library forgot would read 0xEE,
    // not the zero expected below.
    memset(&s, 0xEE, sizeof s);
    ASSERT_EQ(NCFGetWiFiStatus(0x0100007F, &s), NCF_OK);
    EXPECT_EQ(s.bSignalLevel, 0x33);
    EXPECT_EQ(s.abBSSID[1], 0x33);
    EXPECT_EQ(s.abBSSID[2], 0) << "fields beyond the reply are zero";
    EXPECT_EQ(std::string(s.szSSID), "");
    EXPECT_EQ(s.bExtra, 0);

    char text[NCF_TEXT_FIELD];
    ASSERT_EQ(NCFGetLocation(0x0100007F, text), NCF_OK);
    // Of the 256 received letters 255 are kept, so strlen cannot run past the buffer.
    EXPECT_EQ(strlen(text), 255u) << "the last byte stays a terminator";
}

TEST(ReplyShapes, SilentDeviceCostsRetriesTimesTimeout)
{
    NCFSetTraceSink(nullptr, nullptr);
    NCFSetMaxTimeout(4);
    NCFSetMaxRetry(3);
    // The script returns no datagram for any request, so each attempt runs to its full wait.
    ScriptedLink peer([](const Datagram&, uint32_t) { return std::vector<Datagram>{}; });
    NCF_NIC_INFO nic{};
    EXPECT_EQ(NCFGetNICInfo(0x0100007F, &nic), NCF_ERR_TIMEOUT);
    EXPECT_EQ(peer.requests().size(), 3u);
    // Three sends with a wait of 4 s each make 12000 ms, with no extra pause between the attempts.
    EXPECT_EQ(peer.elapsedMs(), 12000);
    // Zero puts the defaults back, so that the long waits set here do not carry over into later
    // tests.
    NCFSetMaxTimeout(0);
    NCFSetMaxRetry(0);
}
