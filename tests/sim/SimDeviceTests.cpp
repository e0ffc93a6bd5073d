// The simulator's config reader, its fault switches and its stateful device, checked on
// raw datagrams so the library's own reading plays no part.
#include <gtest/gtest.h>

#include <memory>

#include "DeviceSim/SimConfig.h"
#include "DeviceSim/SimDevice.h"
#include "DeviceSim/SimStateFile.h"
#include "SimRequests.h"

using namespace simtest;

namespace {

// Byte 5 is the request letter: Q is the unicast form, and tests that need the broadcast form copy
// the array and put P there. The reply carries the same letter in lower case. Byte 9 is the
// function code, 0 for this query.
const uint8_t kNicQuery[14] = {'N', 'O', 'R', 'V', 'A', 'Q', 0, 0, 0, 0, 0, 0, 0, 0};

// EXPECT_TRUE is used because gtest's ASSERT macros cannot stand in a function that returns a
// value. After a failed parse the list may be short, so callers assert its size before they index
// it.
std::vector<sim::DeviceConfig> Parse(const std::string& text)
{
    std::vector<sim::DeviceConfig> devices;
    std::string error;
    EXPECT_TRUE(sim::ParseConfig(text, devices, error)) << error;
    return devices;
}

}  // namespace

// The fault key takes a comma-separated list, in which a switch may carry a number after a colon.
// Device b sets a single key, which shows that the other keys may be left out.
TEST(SimConfig, ReadsDevicesAndRejectsUnknownKeys)
{
    const auto devices =
        Parse("# two devices\n"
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

// Checks the reply by fixed byte positions. A change to the simulator that moves a field has to
// fail here, because no reader of the library stands in between.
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
    // The length byte counts what follows the 14-byte header: 76 - 14 = 62.
    EXPECT_EQ(r[13], 62);
    // Built from a bare pointer, so the text ends at the first zero byte; the model name has to be
    // terminated inside the datagram.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&r[14])), "QL-N100W");
    EXPECT_EQ(r[54], c.mac[0]);
    EXPECT_EQ(r[68], 0x36);
    EXPECT_EQ(r[69], 2);
    EXPECT_EQ(r[75], 0x4);

    // The changed config goes to a new device. With extended off the reply loses its last 8 bytes,
    // 76 down to 68.
    c.extended = false;
    EXPECT_EQ(sim::SimDevice(c).Handle(kNicQuery, sizeof kNicQuery)[0].datagram.size(), 68u);
}

// The first device has several faults at once, to show that they combine: two foreign datagrams
// come first, and the real reply at index 2 carries all the other changes.
TEST(SimDevice, FaultSwitchesShapeTheReply)
{
    sim::DeviceConfig c;
    c.faults.foreignCount = 2;
    c.faults.upperLetter = true;
    c.faults.wrongCode = true;
    c.faults.resultWord = 0xFF01;
    // Twelve bytes keep just enough of the reply to check it: the letter at 5, the function code
    // at 9 and the result word at 10 and 11, high byte first.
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

    // silent and broadcastOnly look alike to a unicast query, both giving no reply. Only the query
    // with the letter P tells them apart, so it is sent to the second device as well.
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

    // Only the discovery query itself: not its unicast form, not a follow-up by broadcast.
    sim::DeviceConfig mute;
    mute.faults.discoveryOnly = true;
    EXPECT_EQ(sim::SimDevice(mute).Handle(broadcast, 14).size(), 1u);
    EXPECT_TRUE(sim::SimDevice(mute).Handle(kNicQuery, sizeof kNicQuery).empty());
    // Another function sent with the broadcast letter. It shows that discoveryOnly looks at the
    // function code too and not just at the letter.
    const Bytes statusByMac = Datagram('P', kBoardStatus);
    EXPECT_TRUE(sim::SimDevice(mute).Handle(statusByMac.data(), statusByMac.size()).empty());

    // A flood is one foreign datagram repeated for its time; the reply follows when it ends.
    sim::DeviceConfig flooding;
    flooding.faults.floodMs = 400;
    flooding.faults.delayMs = 30;
    const auto flood = sim::SimDevice(flooding).Handle(kNicQuery, sizeof kNicQuery);
    // Two datagrams describe the whole flood: the foreign one starts after 30 ms and carries the
    // 400 ms for which it is repeated. The real reply is due at 400, neither at 30 nor at 430.
    ASSERT_EQ(flood.size(), 2u);
    EXPECT_NE(flood[0].datagram[9], 0);
    EXPECT_EQ(flood[0].delayMs, 30);
    EXPECT_EQ(flood[0].floodMs, 400);
    EXPECT_EQ(flood[1].datagram[9], 0);
    EXPECT_EQ(flood[1].delayMs, 400);
    EXPECT_EQ(flood[1].floodMs, 0);
}

// ---- The stateful device -------------------------------------------------------------

namespace {

sim::DeviceConfig Wireless(uint8_t lastMacByte = 0x01)
{
    sim::DeviceConfig c;
    c.name = "w" + std::to_string(lastMacByte);
    c.address = "127.0.9.1";
    c.mac[5] = lastMacByte;
    c.wireless = true;
    return c;
}

// A device with a clock the test moves.
class ManualClockDevice : public ::testing::Test {
protected:
    // Must run before any other member is used, since device is null until then. The clock reads
    // the fixture's now at each call, so a test moves time by adding to now and need not tell the
    // device.
    void Make(sim::DeviceConfig c)
    {
        device = std::make_unique<sim::SimDevice>(std::move(c));
        device->SetClock([this] { return now; });
    }
    // Points into the device's own config, so it is valid only until the next Make or the end of
    // the fixture.
    const uint8_t* mac() const { return device->config().mac; }
    // The qualified name is needed: inside the class, Ask finds this member and hides the function
    // of the same name.
    Bytes Ask(const Bytes& request) { return simtest::Ask(*device, request); }
    // A failed ASSERT_EQ here leaves only this helper; the test that called it goes on with the
    // window closed.
    void OpenWindow(const std::string& password = "access") { ASSERT_EQ(ResultOf(Ask(Unlock(mac(), password))), 0); }

    // In milliseconds. It starts above zero, so due times are sums: a restart of 300 ms begun now
    // ends at 1300.
    uint64_t now = 1000;
    std::unique_ptr<sim::SimDevice> device;
};

}  // namespace

// The doubled backslash is C++ spelling; the parser sees \x3D and turns it into an equals sign.
// set-a-bytes gives an offset and hex digits: 51:A1A2 puts A1 at offset 51 and A2 at 52, and the
// block grows to 53 bytes to hold them.
TEST(SimConfig, SettingsKeysAndPortFaults)
{
    const auto devices =
        Parse("[device a]\npassword = s\\x3Dcret\nssid = shop floor\nchannel = 11\nrestart-ms = 0\n"
              "set-a-bytes = 51:A1A2\nboard-status = 01020304\nfault = mode-refuse:2, short-frame, slow:5\n"
              "[device b]\nfault = mode-refuse, flood:1500, discovery-only, restart-at:4\n");
    ASSERT_EQ(devices.size(), 2u);
    const auto& a = devices[0];
    EXPECT_EQ(a.settings.password, "s=cret") << "texts take \\xHH escapes";
    EXPECT_EQ(a.settings.wireless.ssid, "shop floor");
    EXPECT_EQ(a.settings.wireless.channel, 11);
    EXPECT_EQ(a.restartMs, 0);
    ASSERT_EQ(a.settings.wireless.setABlock.size(), 53u);
    EXPECT_EQ(a.settings.wireless.setABlock[52], 0xA2);
    EXPECT_EQ(a.settings.board.status[3], 0x04);
    EXPECT_EQ(a.faults.modeRefusals, 2);
    // short-frame without a number falls back to 10, while slow, flood and restart-at need their
    // number.
    EXPECT_EQ(a.faults.shortFrameBody, 10);
    EXPECT_EQ(a.faults.slowMs, 5);
    EXPECT_EQ(devices[1].faults.modeRefusals, -1) << "no number: every mode switch is refused";
    EXPECT_EQ(devices[1].faults.floodMs, 1500);
    EXPECT_TRUE(devices[1].faults.discoveryOnly);
    EXPECT_EQ(devices[1].faults.restartAt, 4);

    // Each line breaks one rule: a channel one above 255, an SSID of 33 characters, an escape with
    // one hex digit, bytes that are not hex, a status of 2 bytes where the valid one above has 4,
    // and faults whose number is missing or 0. Each gets its own section header and its own parse,
    // so one refusal cannot cover for another.
    const char* bad[] = {"channel = 256",       "ssid = 123456789012345678901234567890123",
                         "password = \\x4",     "set-a-bytes = 5:XY",
                         "board-status = 0102", "fault = slow",
                         "fault = flood:0",     "fault = restart-at"};
    for (const char* line : bad) {
        std::vector<sim::DeviceConfig> out;
        std::string error;
        EXPECT_FALSE(sim::ParseConfig(std::string("[device a]\n") + line + "\n", out, error)) << line;
    }
}

// The refusals come first, while the window has never been open, and the state is then compared as
// a whole. After that the same set request is sent again inside the window, so only the window can
// explain the different result.
TEST_F(ManualClockDevice, ChangesOnlyInsideTheConfigurationWindow)
{
    Make(Wireless());
    const uint32_t before = device->State().settings.address;
    const Bytes set = TcpIpSet(mac(), 0x7F000902, 0xFFFF0000, 0x7F000001);

    Bytes reply = Ask(set);
    ASSERT_EQ(reply.size(), 37u);
    EXPECT_EQ(ResultOf(reply), sim::kResultRefused) << "a set outside the window";
    EXPECT_EQ(ResultOf(Ask(LockCommand(mac(), kLockOnly, 0, "x"))), sim::kResultRefused) << "Lock outside the window";
    EXPECT_EQ(ResultOf(Ask(LockCommand(mac(), kUnlock, 24, "access"))), sim::kResultRefused) << "parameter 24";
    // One letter short of the password. A wrong password has its own result, apart from the
    // refusal for a bad parameter or a closed window.
    EXPECT_EQ(ResultOf(Ask(Unlock(mac(), "acces"))), sim::kResultWrongPassword);
    EXPECT_EQ(device->State().settings.address, before);
    EXPECT_EQ(device->State().settings.password, "access");
    EXPECT_FALSE(device->State().windowOpen);

    reply = Ask(Unlock(mac(), "access"));
    ASSERT_EQ(reply.size(), 25u);
    EXPECT_EQ(ResultOf(reply), 0);
    reply = Ask(set);
    EXPECT_EQ(ResultOf(reply), 0);
    EXPECT_EQ(Be32(reply, 23), 0x7F000902u) << "the reply shows the address as kept";
    // State() is copied here, so the copy does not follow the device; it has to be fetched again
    // after each request that may change something.
    auto state = device->State();
    EXPECT_EQ(state.settings.address, 0x7F000902u);
    EXPECT_EQ(state.settings.subnetMask, 0xFFFF0000u);
    // Two addresses are kept: settings.address changes with the set, runningAddress only when a
    // restart ends.
    EXPECT_EQ(state.runningAddress, before) << "the new address takes effect at a restart";

    // Lock keeps the password it carries, closes the window and does not restart.
    EXPECT_EQ(ResultOf(Ask(LockCommand(mac(), kLockOnly, 0, "n3w"))), 0);
    state = device->State();
    EXPECT_FALSE(state.windowOpen);
    EXPECT_FALSE(state.restarting);
    EXPECT_EQ(state.settings.password, "n3w");
    // The password carried by Lock counts from the very next unlock: the old one fails and the new
    // one opens the window.
    EXPECT_EQ(ResultOf(Ask(Unlock(mac(), "access"))), sim::kResultWrongPassword);
    EXPECT_EQ(ResultOf(Ask(Unlock(mac(), "n3w"))), 0);
}

// A refused lock must leave the window open. That is why the valid lock with 32 characters, the
// longest password accepted, can follow two refused ones without a new unlock.
TEST_F(ManualClockDevice, LockCommandsRefuseBrokenPasswordBlocks)
{
    Make(Wireless());
    OpenWindow();
    Bytes cut = LockCommand(mac(), kLockOnly, 0, "abcdef");
    cut.resize(cut.size() - 2);  // the length field says more than the request holds
    EXPECT_EQ(ResultOf(Ask(cut)), sim::kResultRefused);
    EXPECT_EQ(ResultOf(Ask(LockCommand(mac(), kLockOnly, 0, std::string(33, 'p')))), sim::kResultRefused);
    EXPECT_EQ(ResultOf(Ask(LockCommand(mac(), kLockOnly, 0, std::string(32, 'p')))), 0);
    EXPECT_EQ(device->State().settings.password, std::string(32, 'p'));
    EXPECT_EQ(ResultOf(Ask(LockCommand(mac(), kLockOnly, 0, ""))), sim::kResultRefused) << "the window is closed";
}

// Sends the same bytes to two devices that differ in their MAC. The one that is not named must
// give no reply at all, not even a refusal, and must not change.
TEST(SimDevice, SetsCarryingAnotherMacAreIgnored)
{
    sim::SimDevice mine(Wireless(0x01));
    sim::SimDevice other(Wireless(0x02));
    const uint8_t* m = mine.config().mac;
    // Both accept the broadcast-style unlock only when it names them.
    EXPECT_TRUE(Ask(other, Unlock(m, "access")).empty());
    ASSERT_EQ(ResultOf(Ask(mine, Unlock(m, "access"))), 0);
    // The window of the second device is opened too; with it closed, its unchanged state would
    // prove nothing about the MAC check.
    ASSERT_EQ(ResultOf(Ask(other, Unlock(other.config().mac, "access"))), 0);

    // 134 bytes: the MAC in the first 6 and the model name in a field of 128.
    sim::Writer model(134);
    model.PutBytes(0, m, 6);
    model.PutText(6, "QX-NEW", 128);
    // The lock row has to stay last. It closes the window of the named device, and the set rows
    // after it would then be refused there.
    const struct {
        const char* what;
        Bytes request;
    } rows[] = {
        {"TCP/IP, MAC at data 1", TcpIpSet(m, 0x7F000903, 0xFFFFFF00, 0)},
        {"security, MAC at data 0", Datagram('I', kSecurity, Cat(Mac(m), {0, 1, 2}))},
        {"passphrase", Datagram('I', kPassphrase, Cat(Mac(m), {3, 'a', 'b', 'c'}))},
        {"model name", Datagram('S', kBoardInfo, model.bytes())},
        {"lock", LockCommand(m, kLockOnly, 0, "other", 'I')},
    };
    for (const auto& row : rows) {
        // The formatted state is compared as one text, so a change in any setting it prints is
        // noticed without listing the settings here.
        const auto before = sim::FormatState(other.config(), other.State());
        EXPECT_TRUE(Ask(other, row.request).empty()) << row.what;
        EXPECT_EQ(sim::FormatState(other.config(), other.State()), before) << row.what;
        // The named device accepts the very same request, which shows that the silence of the
        // other one comes from the MAC and not from a malformed datagram.
        EXPECT_EQ(ResultOf(Ask(mine, row.request)), 0) << row.what;
    }
    const auto state = mine.State();
    EXPECT_EQ(state.settings.address, 0x7F000903u);
    EXPECT_EQ(state.settings.wireless.security, 1);
    // The security request carries 0, 1, 2 after the MAC: the second byte becomes the security
    // value and the third the key index. The passphrase request has a length byte of 3 before its
    // text.
    EXPECT_EQ(state.settings.wireless.keyIndex, 2);
    EXPECT_EQ(std::string(state.settings.wireless.passphrase.begin(), state.settings.wireless.passphrase.end()), "abc");
    EXPECT_EQ(state.settings.board.printerModel, "QX-NEW");
    EXPECT_EQ(state.settings.password, "other");
}

// Follows one restart on the manual clock. It begins at 1000 and lasts 300, so it is due at 1300:
// at 1299 Tick reports nothing and queries get no reply, and at 1300 the device answers again.
TEST_F(ManualClockDevice, LockAndResetIsSilentThenAnswersAtTheNewAddress)
{
    auto c = Wireless();
    c.restartMs = 300;
    Make(c);
    OpenWindow();
    ASSERT_EQ(ResultOf(Ask(TcpIpSet(mac(), 0x7F000977, 0xFFFFFF00, 0))), 0);
    ASSERT_EQ(ResultOf(Ask(LockCommand(mac(), kLockAndReset, 0x12, "after"))), 0) << "answered before the restart";

    const Bytes nic = Datagram('Q', kNicInfo);
    EXPECT_TRUE(Ask(nic).empty());
    EXPECT_TRUE(device->State().restarting);
    EXPECT_EQ(device->NextEventMs(), 1300u);
    now += 299;
    EXPECT_FALSE(device->Tick());
    EXPECT_TRUE(Ask(nic).empty()) << "still restarting";
    now += 1;
    // Tick is not called at 1300, so this request itself has to end the restart that is due before
    // it is answered. The new address and the restart count are checked only afterwards.
    EXPECT_EQ(Ask(nic).size(), 76u);
    const auto state = device->State();
    EXPECT_FALSE(state.restarting);
    EXPECT_FALSE(state.windowOpen);
    EXPECT_EQ(state.restarts, 1u);
    EXPECT_EQ(state.runningAddress, 0x7F000977u);
    EXPECT_EQ(state.settings.password, "after");
}

// The device counts every request, the unlock included, so a request added before the query would
// move the restart to another step.
TEST_F(ManualClockDevice, RestartOfItsOwnAtTheNthRequestKeepsWhatWasWritten)
{
    auto c = Wireless();
    c.faults.restartAt = 3;
    c.restartMs = 200;
    Make(c);
    OpenWindow();                                                             // request 1
    ASSERT_EQ(ResultOf(Ask(TcpIpSet(mac(), 0x7F000979, 0xFFFFFF00, 0))), 0);  // request 2
    const Bytes nic = Datagram('Q', kNicInfo);
    EXPECT_TRUE(Ask(nic).empty()) << "the third request is lost in the restart";
    auto state = device->State();
    EXPECT_TRUE(state.restarting);
    EXPECT_FALSE(state.windowOpen);

    now += 200;
    EXPECT_EQ(Ask(nic).size(), 76u);
    // The fourth and fifth requests are both answered: the count reaches 3 once and does not start
    // over after the restart.
    EXPECT_EQ(Ask(nic).size(), 76u) << "once only";
    state = device->State();
    EXPECT_EQ(state.restarts, 1u);
    EXPECT_EQ(state.runningAddress, 0x7F000979u) << "it comes back at the address written before";
    EXPECT_EQ(ResultOf(Ask(LockCommand(mac(), kLockOnly, 0, "access"))), sim::kResultRefused) << "the window is shut";
}

// The settings given to Make serve as the factory state. Location, address and password are all
// changed first, since a setting that never moved would prove nothing about the reset.
TEST_F(ManualClockDevice, FactoryDefaultBringsBackTheConfiguredSettings)
{
    auto c = Wireless();
    c.settings.password = "first";
    c.settings.location = "hall";
    c.restartMs = 0;
    Make(c);
    OpenWindow("first");
    ASSERT_EQ(ResultOf(Ask(Datagram('S', kLocation, Bytes{'d', 'o', 'c', 'k', 0}))), 0);
    ASSERT_EQ(ResultOf(Ask(TcpIpSet(mac(), 0x7F000978, 0xFFFFFF00, 0))), 0);
    ASSERT_EQ(ResultOf(Ask(LockCommand(mac(), kLockOnly, 0, "second"))), 0);
    ASSERT_EQ(device->State().settings.location, "dock");

    // The lock above closed the window and changed the password, so the reset needs a new unlock
    // with the second one.
    OpenWindow("second");
    ASSERT_EQ(ResultOf(Ask(LockCommand(mac(), kFactoryDefault, 0x12, "ignored"))), 0);
    // Even a restart of 0 ms is not finished inside the request that starts it. Without this Tick
    // the state would still show the restart pending.
    EXPECT_TRUE(device->Tick()) << "a restart of 0 ms ends at the next tick";
    const auto state = device->State();
    // The password sent with the reset command is not kept; the configured one comes back.
    EXPECT_EQ(state.settings.password, "first");
    EXPECT_EQ(state.settings.location, "hall");
    EXPECT_EQ(state.runningAddress, 0x7F000901u);
    EXPECT_EQ(state.factoryResets, 1u);
    EXPECT_EQ(state.restarts, 1u);
}

// Register block A is stored as raw bytes, and the named settings are laid over it when it is
// read. The test marks bytes that belong to no setting and checks that they survive a read, a
// write and a second read.
TEST_F(ManualClockDevice, RegisterBlocksKeepTheBytesNoSettingNames)
{
    auto c = Wireless();
    c.settings.wireless.registerSets = 0x0003;
    // 66 bytes are the whole data part of the reply: 80 less the 14-byte header.
    c.settings.wireless.setABlock.assign(66, 0);
    c.settings.wireless.setABlock[42] = 0x5A;
    c.settings.wireless.setABlock[52] = 0xA5;
    c.settings.wireless.rateCode = 0x10;
    c.settings.wireless.channelCaps = 0x1FFF;
    c.settings.wireless.entryIndex = 2;
    c.settings.wireless.rateCaps = 0x00000FFF;
    c.settings.wireless.securityCapsInfra = 0x000C;
    c.settings.wireless.securityCapsAdhoc = 0x0003;
    Make(c);

    Bytes a = Ask(Datagram('Q', kSetA));
    ASSERT_EQ(a.size(), 80u);
    // The block was filled with zeros, so the 0x10 at data byte 41 comes from rateCode, while the
    // 0x5A beside it comes from the raw block.
    EXPECT_EQ(a[14 + 41], 0x10);
    EXPECT_EQ(a[14 + 42], 0x5A);
    EXPECT_EQ(Be16(a, 14 + 55), 0x1FFF);

    // Write back the first 55 data bytes with another SSID and one unnamed byte changed.
    OpenWindow();
    // Takes data bytes 0 to 54 of the reply, leaving out the header. The channel capabilities
    // begin at data byte 55, just beyond what is written back.
    Bytes set(a.begin() + 14, a.begin() + 14 + 55);
    // An SSID that fills its field leaves no room for a terminator, so a reader that looked for a
    // zero byte would run on into the next bytes. It starts at data byte 8, which is byte 22 of
    // the datagram.
    const std::string ssid = "0123456789abcdef0123456789ABCDEF";  // all 32 bytes
    std::copy(ssid.begin(), ssid.end(), set.begin() + 8);
    set[52] = 0x77;
    ASSERT_EQ(ResultOf(Ask(Datagram('S', kSetA, set))), 0);
    a = Ask(Datagram('Q', kSetA));
    EXPECT_EQ(sim::Bytes(a.begin() + 22, a.begin() + 54), sim::Bytes(ssid.begin(), ssid.end()));
    EXPECT_EQ(a[14 + 52], 0x77);
    EXPECT_EQ(a[14 + 42], 0x5A);
    EXPECT_EQ(Be16(a, 14 + 55), 0x1FFF) << "bytes beyond the written 55 stay";
    EXPECT_EQ(device->State().settings.wireless.ssid, ssid);
    // One byte less than the 55 accepted above is invalid.
    EXPECT_EQ(ResultOf(Ask(Datagram('S', kSetA, Bytes(set.begin(), set.begin() + 54)))), sim::kResultInvalid);

    // Set B with n = 2: three entries, the capabilities in entry 2 only.
    const Bytes b = Ask(Datagram('Q', kSetBRadio));
    // 24 bytes come before the entries and each entry has 39: 24 + 3 * 39 = 141. Entry 2 starts at
    // 24 + 78 = 102, so its rate capabilities at offset 33 are at 135 and its channel capabilities
    // at offset 37 are at 139.
    ASSERT_EQ(b.size(), 141u);
    EXPECT_EQ(b[14 + 9], 2);
    EXPECT_EQ(Be32(b, 135), 0x00000FFFu);
    EXPECT_EQ(Be16(b, 139), 0x1FFF);
    EXPECT_EQ(Be32(b, 24 + 33), 0u) << "entry 0";

    const Bytes s = Ask(Datagram('Q', kSecurity));
    ASSERT_EQ(s.size(), 36u);
    EXPECT_EQ(Be16(s, 20), 0x000C);
    EXPECT_EQ(Be16(s, 34), 0x0003);
}

// A function the device does not have gets no reply instead of an error result. A default config
// is a wired device, so it stays silent on the security query.
TEST(SimDevice, WirelessFunctionsOnlyWhereTheDeviceHasThem)
{
    sim::DeviceConfig wired;
    // The dereferenced pointer gives Ask a device it can name, and the device lives until the end
    // of the whole expression.
    EXPECT_TRUE(Ask(*std::make_unique<sim::SimDevice>(wired), Datagram('Q', kSecurity)).empty());
    auto onlyB = Wireless();
    // Bit 0x0002 stands for set B alone; the test above uses 0x0003 to get both sets.
    onlyB.settings.wireless.registerSets = 0x0002;
    sim::SimDevice device(onlyB);
    EXPECT_TRUE(Ask(device, Datagram('Q', kSetA)).empty());
    // A single entry of 39 bytes after the 24 bytes that precede the entries.
    EXPECT_EQ(Ask(device, Datagram('Q', kSetBRadio)).size(), 24u + 39u);
}

// Secrets can be checked only through State(), since the set reply leaves them out and both
// queries get no answer at all.
TEST_F(ManualClockDevice, KeysAndPassphraseAreKeptButNeverReadBack)
{
    Make(Wireless());
    OpenWindow();
    // Slots 1 and 3 (mask 0x05), two keys of 5 bytes: a 34-byte request.
    const Bytes keys = Datagram('S', kWepKeys, Cat(Mac(mac()), {0, 0x05, 2, 5, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
    ASSERT_EQ(keys.size(), 34u);
    const Bytes reply = Ask(keys);
    EXPECT_EQ(ResultOf(reply), 0);
    EXPECT_EQ(reply.size(), 20u) << "the reply carries only the MAC";
    auto w = device->State().settings.wireless;
    EXPECT_EQ(w.wepKeys[0], (Bytes{1, 2, 3, 4, 5}));
    EXPECT_TRUE(w.wepKeys[1].empty());
    // The keys are packed without gaps for unused slots, so the second key in the request goes to
    // the second bit set in the mask, which is index 2, and index 1 stays empty.
    EXPECT_EQ(w.wepKeys[2], (Bytes{6, 7, 8, 9, 10}));
    EXPECT_EQ(w.wepKeyLength, 5);

    // The mask names two slots but the count says 1. The key bytes agree with the count, so the
    // mismatch with the mask is the only thing wrong.
    const Bytes wrongCount = Datagram('S', kWepKeys, Cat(Mac(mac()), {0, 0x05, 1, 5, 1, 2, 3, 4, 5}));
    EXPECT_EQ(ResultOf(Ask(wrongCount)), sim::kResultInvalid);
    EXPECT_EQ(ResultOf(Ask(Datagram('S', kPassphrase, Cat(Mac(mac()), {9, 's', 'e', 'c'})))), sim::kResultInvalid)
        << "length 9 with three bytes";
    EXPECT_EQ(ResultOf(Ask(Datagram('S', kPassphrase, Cat(Mac(mac()), {8, 'p', 'a', 's', 's', 'w', 'o', 'r', 'd'})))),
              0);
    w = device->State().settings.wireless;
    EXPECT_EQ(std::string(w.passphrase.begin(), w.passphrase.end()), "password");
    EXPECT_TRUE(Ask(Datagram('Q', kWepKeys)).empty());
    EXPECT_TRUE(Ask(Datagram('Q', kPassphrase)).empty());
}

// Reads the printer model through three functions, each with its own layout. Where a setting
// changes, a new device is built, because the first one keeps the config it was given.
TEST(SimDevice, BoardStatusInBothFormsAndPrinterInformation)
{
    auto c = Wireless();
    c.settings.board.name = "Board A";
    c.settings.board.printerModel = "QX-250";
    sim::SimDevice device(c);
    Bytes r = Ask(device, Datagram('Q', kBoardStatus));
    ASSERT_EQ(r.size(), 184u);
    EXPECT_EQ(TextAt(r, 20), "Board A");
    EXPECT_EQ(r[53], 0x01);
    EXPECT_EQ(TextAt(r, 56), "QX-250");
    // The MAC in this query is not the device's own, yet it is answered; sets that carry another
    // MAC are ignored.
    r = Ask(device, Datagram('Q', kBoardInfo, Cat({0x11, 0x22, 0x33, 0x44, 0x55, 0x66}, Bytes(128, 0))));
    ASSERT_EQ(r.size(), 148u);
    EXPECT_EQ(r[16], 0x01);
    EXPECT_EQ(TextAt(r, 19), "QX-250");

    // With this result word the reply stops after 20 bytes, so a reader must look at the result
    // before it reads any field.
    c.settings.board.statusResult = 0x8000;
    r = Ask(*std::make_unique<sim::SimDevice>(c), Datagram('Q', kBoardStatus));
    EXPECT_EQ(ResultOf(r), 0x8000);
    EXPECT_EQ(r.size(), 20u);

    // Printer information: L is the first block's size + 2, the model text follows it.
    const struct {
        // lengthField -1 leaves L to be worked out: 3 bytes of block give L = 3 + 2 = 5 and move
        // the model from 25 to 28. Any forced value is sent as it stands, as in the last row,
        // where L says 1 but the model is still at 25.
        const char* why;
        Bytes block;
        int32_t lengthField;
        uint16_t expectedL;
        size_t modelAt;
    } rows[] = {
        {"no first block", {}, -1, 0, 25},
        {"a first block of 3 bytes", {7, 8, 9}, -1, 5, 28},
        {"a length field forced to 1", {}, 1, 1, 25},
    };
    for (const auto& row : rows) {
        c.settings.printerInfo.firstBlock = row.block;
        c.settings.printerInfo.lengthField = row.lengthField;
        r = Ask(*std::make_unique<sim::SimDevice>(c), Datagram('P', kPrinterInfo));
        // The model text ends the datagram: 6 characters of QX-250 and a terminating zero make the
        // 7.
        ASSERT_EQ(r.size(), row.modelAt + 7) << row.why;
        EXPECT_EQ(r[5], 'p') << row.why;
        EXPECT_EQ(Be16(r, 23), row.expectedL) << row.why;
        EXPECT_EQ(TextAt(r, row.modelAt), "QX-250") << row.why;
    }
}

// The result word is not 0 here, but the reply still has its full 98 bytes, unlike the board
// status above, which is cut after a result of 0x8000.
TEST(SimDevice, LinkStatusLayoutAndResultWord)
{
    auto c = Wireless();
    c.settings.link.ssid = "net";
    c.settings.link.dataRate = 108;
    c.settings.link.result = 0x0001;
    const Bytes r = Ask(*std::make_unique<sim::SimDevice>(c), Datagram('Q', kLinkStatus));
    ASSERT_EQ(r.size(), 98u);
    EXPECT_EQ(ResultOf(r), 0x0001);
    EXPECT_EQ(Be16(r, 21), 108);
    // Read as one big-endian word, the first two MAC bytes 00 and 80 give 0x0080; byte 31 is the
    // last of the six.
    EXPECT_EQ(Be16(r, 26), 0x0080) << "the access point's MAC at 26-31";
    EXPECT_EQ(r[31], 0xCC);
    EXPECT_EQ(TextAt(r, 32), "net");
}
