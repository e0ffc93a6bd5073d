// Settings read and write against stateful simulated devices: the datagrams sent (from the
// simulator's request log) and what the device holds afterwards.
#include <gtest/gtest.h>

#include <cstring>

#include "DeviceSim/SimStateFile.h"
#include "InstantClock.h"
#include "SimFixture.h"
#include "TraceCapture.h"
#include "protocol/NCFLib.h"

#include <arpa/inet.h>
#include <map>

using namespace testsupport;

namespace {

// Runs the settings calls against simulated boards and checks the requests they received, the
// records returned and the state the board ends up in. A write is a session: a lock query, a lock
// command carrying the password, the register writes, and a closing lock command that makes the
// device restart. Sequence() gives the order of the requests and Sent() the bytes of one of them.
// New values are looked at after WaitForRestarts(), since the device takes up a new address only
// when it restarts.
constexpr uint32_t kNic = 0x00, kTcpip = 0x10, kLock = 0x100, kSetA = 0x51, kRadioB = 0x62, kSetB = 0x63,
                   kSecurity = 0x64, kWep = 0x52, kPassphrase = 0x65;

class Settings : public SimFixture {
protected:
    void SetUp() override
    {
        NCFSetTraceSink(nullptr, nullptr);
        NCFSetMaxTimeout(1);
        NCFSetMaxRetry(1);
    }

    static sim::DeviceConfig Wireless(int index, uint16_t registerSets)
    {
        auto d = Device(index);
        d.wireless = true;
        d.model = "QL-N100W";
        d.settings.password = "secret";
        // The value decides which functions the library uses: 0x0001 leads to 0x51, and 0x0002 to
        // 0x62 and 0x63.
        d.settings.wireless.registerSets = registerSets;
        d.settings.wireless.ssid = "shop-floor";
        d.restartMs = 50;
        return d;
    }

    // (letter, function) of every request the device received.
    std::vector<std::pair<char, uint32_t>> Sequence(const std::string& device)
    {
        std::vector<std::pair<char, uint32_t>> out;
        for (const auto& r : Requests(device))
            out.emplace_back(r.type, r.function);
        return out;
    }

    // The raw datagram of the n-th request with this letter and function.
    sim::Bytes Sent(const std::string& device, char letter, uint32_t function, int n = 0)
    {
        for (const auto& e : server().Log()) {
            const auto r = sim::ParseRequest(e.datagram.data(), e.datagram.size());
            // The count goes down only when the other conditions hold, so n counts matching
            // requests and not log entries. With n = 1 the first match is skipped and the second
            // returned.
            if (e.device == device && r.type == letter && r.function == function && n-- == 0)
                return e.datagram;
        }
        // Empty when there is no such request, so check the size before indexing the result.
        return {};
    }

    // Each test gets a new fixture, so the clock is in place before SetUp() and the time slept is
    // counted per test.
    InstantClock clock;
};

using Seq = std::vector<std::pair<char, uint32_t>>;

}  // namespace

TEST_F(Settings, TcpipOnlyWriteSendsExactlyTheLockSequenceAndTheDeviceMoves)
{
    auto d = Device();
    d.settings.password = "secret";
    d.restartMs = 50;
    StartDevices({d});
    NCF_TCPIP_SETTINGS t{};
    t.wIPMethod = 0;
    t.dwIPAddress = ToNetwork(TestAddress(5));
    // The mask has to pass the argument check, or the call would be refused before the first
    // request.
    t.dwSubnetMask = ToNetwork("255.255.0.0");
    t.dwGateway = ToNetwork("127.9.0.1");

    ASSERT_EQ(NCFSetSettingsByIP(ToNetwork(d.address), &t, nullptr, "secret", "secret"), NCF_OK);
    // With no wireless record the session is at its shortest: query, unlock, one write, close. The
    // TCP/IP block is written without being read first.
    EXPECT_EQ(Sequence(d.name), (Seq{{'Q', kLock}, {'S', kLock}, {'S', kTcpip}, {'S', kLock}}));
    EXPECT_EQ(clock.sleptMs(), 5000u) << "the call waits for the restart to begin";
    // Index 1 picks the closing lock command; index 0 would be the one that unlocked the device.
    const auto closing = Sent(d.name, 'S', kLock, 1);
    ASSERT_GE(closing.size(), 21u);
    EXPECT_EQ(closing[20], 0x01) << "Lock & Reset";
    EXPECT_EQ(closing[22], 0x12);

    sim::SimDevice& device = server().device(0);
    // The restart comes after the closing command, so the state read below is settled only once
    // this wait has returned.
    ASSERT_TRUE(server().WaitForRestarts(d.name, 1, 3000));
    const auto state = device.State();
    // The simulator holds addresses in host order and the record holds them in network order,
    // hence the conversion.
    EXPECT_EQ(state.runningAddress, ntohl(t.dwIPAddress));
    EXPECT_EQ(state.settings.subnetMask, 0xFFFF0000u);
    EXPECT_EQ(state.settings.gateway, ntohl(t.dwGateway));
    NCF_NIC_INFO nic{};
    EXPECT_EQ(NCFGetNICInfo(t.dwIPAddress, &nic), NCF_OK) << "the device answers at its new address";
}

TEST_F(Settings, WrongPasswordStopsAfterTwoExchangesAndChangesNothing)
{
    auto d = Device();
    d.settings.password = "secret";
    StartDevices({d});
    NCF_TCPIP_SETTINGS t{};
    t.dwIPAddress = ToNetwork(TestAddress(5));
    t.dwSubnetMask = ToNetwork("255.255.255.0");
    // The password is judged in the second exchange. Nothing is written after that and no closing
    // command is sent, so there is no restart and no time is slept.
    EXPECT_EQ(NCFSetSettingsByIP(ToNetwork(d.address), &t, nullptr, "guess", "guess"), NCF_ERR_PASSWORD);
    EXPECT_EQ(Sequence(d.name), (Seq{{'Q', kLock}, {'S', kLock}}));
    const auto state = server().device(0).State();
    EXPECT_EQ(state.settings.address, ntohl(ToNetwork(d.address)));
    EXPECT_EQ(state.settings.password, "secret");
    EXPECT_EQ(clock.sleptMs(), 0u);
}

TEST_F(Settings, PasswordOfThirtyTwoBytesTravelsWhole)
{
    const std::string password(32, 'p');
    auto d = Device();
    d.settings.password = password;
    StartDevices({d});
    ASSERT_EQ(NCFSetLocation(ToNetwork(d.address), "Till 3", password.c_str()), NCF_OK);
    const auto unlock = Sent(d.name, 'S', kLock, 0);
    // The 14-byte header, 9 bytes of lock data and the two-byte length field make 25; the password
    // follows without a terminator.
    EXPECT_EQ(unlock.size(), 25u + 32u);
    EXPECT_EQ(server().device(0).State().settings.location, "Till 3");
}

TEST_F(Settings, ReadFillsBothRecordsFromRegisterSetA)
{
    auto d = Wireless(0, 0x0001);
    d.settings.ipMethod = 0;  // read as 0x8000
    d.settings.wireless.rateCode = 0x04;
    d.settings.wireless.security = 2;
    d.settings.wireless.keyIndex = 2;
    d.nicExtra = 0x5A;
    StartDevices({d});
    NCF_TCPIP_SETTINGS t{};
    NCF_WIRELESS_SETTINGS w{};
    ASSERT_EQ(NCFGetSettingsByIP(ToNetwork(d.address), &t, &w), NCF_OK);
    EXPECT_EQ(Sequence(d.name),
              (Seq{{'Q', kNic}, {'Q', kTcpip}, {'Q', 0x50}, {'Q', 0x60}, {'Q', kSetA}, {'Q', kSecurity}}));
    EXPECT_EQ(t.wIPMethod, 0x8000);
    EXPECT_EQ(t.dwIPAddress, ToNetwork(d.address));
    EXPECT_EQ(std::string(w.szSSID), "shop-floor");
    EXPECT_EQ(w.bTxRate, 3);
    EXPECT_EQ(w.dwTxRateCaps, 31u);
    EXPECT_EQ(w.wWirelessType, 0x0001);
    EXPECT_EQ(w.bSecurity, 2);
    EXPECT_EQ(w.bKeyIndex, 3);
    EXPECT_EQ(w.bKeyLength, 13) << "WEP 128-bit: 13-byte keys, none read back";
    for (uint8_t b : w.abKeyData)
        ASSERT_EQ(b, 0);
    EXPECT_EQ(w.bNICExtra, 0x5A);
    EXPECT_EQ(w.wSecurityCapsAdhoc, d.settings.wireless.securityCapsAdhoc) << "level 0x37 reports ad hoc caps";
}

TEST_F(Settings, ReadRulesThatDependOnTheDevice)
{
    auto levelBelow = Wireless(0, 0x0001);
    levelBelow.softwareLevel = 0x36;
    // The two capability words differ, so finding the infrastructure value in the ad hoc field
    // proves that the device's own ad hoc value was not used.
    levelBelow.settings.wireless.securityCapsInfra = 0x000C;
    levelBelow.settings.wireless.securityCapsAdhoc = 0x0003;

    auto setB = Wireless(1, 0x0002);
    setB.settings.wireless.entryIndex = 2;
    setB.settings.wireless.entryCount = 3;
    setB.settings.wireless.rateCaps = 0x00000FFF;
    setB.settings.wireless.channelCaps = 0x1FFF;

    auto setBShort = setB;
    // The copy brings the name and address of the device it was made from, and both must change
    // for it to run as a separate device.
    setBShort.name = "dev2";
    setBShort.address = TestAddress(2);
    // Limiting the fault to this function lets the earlier queries succeed, so the error comes in
    // the middle of the read.
    setBShort.faults.onlyFunction = kRadioB;
    setBShort.faults.shortLength = 140;  // entry 2 needs 24 + 39 x 3 = 141 bytes

    auto wired = Device(3);
    StartDevices({levelBelow, setB, setBShort, wired});

    NCF_TCPIP_SETTINGS t{};
    NCF_WIRELESS_SETTINGS w{};
    ASSERT_EQ(NCFGetSettingsByIP(ToNetwork(levelBelow.address), &t, &w), NCF_OK);
    EXPECT_EQ(w.wSecurityCapsAdhoc, 0x000C) << "below level 0x37 the ad hoc caps equal the infrastructure caps";

    ASSERT_EQ(NCFGetSettingsByIP(ToNetwork(setB.address), &t, &w), NCF_OK);
    EXPECT_EQ(w.dwTxRateCaps, 0x00000FFFu);
    EXPECT_EQ(w.wChannelCaps, 0x1FFF);
    EXPECT_EQ(std::string(w.szSSID), "shop-floor");

    EXPECT_EQ(NCFGetSettingsByIP(ToNetwork(setBShort.address), &t, &w), NCF_ERR_SHORT);
    EXPECT_EQ(t.dwIPAddress, ToNetwork(setBShort.address)) << "a failed wireless step leaves the TCP/IP record";
    EXPECT_EQ(w.wWirelessType, 0x0002) << "fields of earlier steps stay";

    // Without the junk, zeros left in the record could not be told from zeros written by the call.
    memset(&w, 0xEE, sizeof w);
    ASSERT_EQ(NCFGetSettingsByIP(ToNetwork(wired.address), &t, &w), NCF_OK);
    const uint8_t zero[sizeof w] = {};
    EXPECT_EQ(memcmp(&w, zero, sizeof w), 0) << "a wired interface leaves the wireless record zero";
    // Two queries and no more: a wired board is not asked for any wireless register.
    EXPECT_EQ(Sequence(wired.name), (Seq{{'Q', kNic}, {'Q', kTcpip}}));
}

TEST_F(Settings, WirelessWriteByMacCarriesTheFilterOnEveryRequest)
{
    auto d = Wireless(0, 0x0001);
    d.settings.wireless.rateCode = 0x02;
    StartDevices({d});
    const uint32_t via = ToNetwork(d.address);
    NCF_TCPIP_SETTINGS t{};
    NCF_WIRELESS_SETTINGS w{};
    ASSERT_EQ(NCFGetSettingsByMAC(d.mac, via, &t, &w), NCF_OK);
    server().ClearLog();

    strcpy(w.szSSID, "back-office");
    w.bChannel = 11;
    w.bTxRate = 7;  // no rate code: byte 41 goes back as the device reported it
    w.bSecurity = 1;
    w.bKeyLength = 5;
    w.bKeyIndex = 3;
    memcpy(&w.abKeyData[0],
           "\x01"
           "AAAAA",
           6);  // slot 1
    memcpy(&w.abKeyData[30],
           "\x01"
           "CCCCC",
           6);  // slot 3
    TraceCapture trace;
    ASSERT_EQ(NCFSetSettingsByMAC(d.mac, via, nullptr, &w, "secret", "n3w-pass"), NCF_OK);
    EXPECT_TRUE(trace.Shows("back-office")) << "the dumps are read: the SSID shows";
    for (const char* secret : {"secret", "n3w-pass", "AAAAA", "CCCCC"})
        EXPECT_FALSE(trace.Shows(secret)) << secret << " in\n" << trace.text();

    EXPECT_EQ(
        Sequence(d.name),
        (Seq{{'P', kLock}, {'I', kLock}, {'P', kSetA}, {'I', kSetA}, {'I', kSecurity}, {'I', kWep}, {'I', kLock}}));
    const auto setA = Sent(d.name, 'I', kSetA);
    ASSERT_EQ(setA.size(), 69u);
    EXPECT_EQ(setA[14 + 41], 0x02);
    const auto wep = Sent(d.name, 'I', kWep);
    ASSERT_EQ(wep.size(), 34u);
    EXPECT_EQ(wep[14 + 7], 0x05) << "key mask of slots 1 and 3";
    EXPECT_EQ(wep[14 + 8], 2);
    EXPECT_EQ(wep[14 + 9], 5);
    EXPECT_EQ(std::string(wep.begin() + 24, wep.end()), "AAAAACCCCC");

    const auto state = server().device(0).State();
    EXPECT_EQ(state.settings.wireless.ssid, "back-office");
    EXPECT_EQ(state.settings.wireless.channel, 11);
    EXPECT_EQ(state.settings.wireless.rateCode, 0x02);
    EXPECT_EQ(state.settings.wireless.security, 1);
    EXPECT_EQ(state.settings.wireless.keyIndex, 2) << "sent counted from 0";
    EXPECT_EQ(state.settings.wireless.wepKeys[0], sim::Bytes({'A', 'A', 'A', 'A', 'A'}));
    EXPECT_TRUE(state.settings.wireless.wepKeys[1].empty());
    EXPECT_EQ(state.settings.wireless.wepKeys[2], sim::Bytes({'C', 'C', 'C', 'C', 'C'}));
    EXPECT_EQ(state.settings.password, "n3w-pass");
}

TEST_F(Settings, RegisterSetBAndPassphraseWrite)
{
    auto d = Wireless(0, 0x0002);
    d.settings.wireless.moduleParam = 0x42;
    StartDevices({d});
    NCF_WIRELESS_SETTINGS w{};
    ASSERT_EQ(NCFGetSettingsByIP(ToNetwork(d.address), nullptr, &w), NCF_OK);
    server().ClearLog();
    w.bSecurity = 4;
    w.bKeyLength = 10;
    memcpy(w.abKeyData, "0123456789", 10);
    w.bTxRate = 3;
    TraceCapture trace;
    ASSERT_EQ(NCFSetSettingsByIP(ToNetwork(d.address), nullptr, &w, "secret", "secret"), NCF_OK);
    EXPECT_TRUE(trace.Shows("shop-floor")) << "the dumps are read: the SSID shows";
    for (const char* secret : {"secret", "0123456789"})
        EXPECT_FALSE(trace.Shows(secret)) << secret << " in\n" << trace.text();
    EXPECT_EQ(Sequence(d.name), (Seq{{'Q', kLock},
                                     {'S', kLock},
                                     {'Q', kRadioB},
                                     {'S', kRadioB},
                                     {'Q', kSetB},
                                     {'S', kSetB},
                                     {'S', kSecurity},
                                     {'S', kPassphrase},
                                     {'S', kLock}}));
    EXPECT_EQ(Sent(d.name, 'S', kRadioB).size(), 23u);
    EXPECT_EQ(Sent(d.name, 'S', kSetB).size(), 63u);
    const auto state = server().device(0).State();
    EXPECT_EQ(state.settings.wireless.passphrase, sim::Bytes(w.abKeyData, w.abKeyData + 10));
    EXPECT_EQ(state.settings.wireless.moduleParam, 0x42) << "byte 6 goes back as read";
    EXPECT_EQ(state.settings.wireless.txRate, 3);

    // Without a passphrase the device keeps its own.
    ASSERT_TRUE(server().WaitForRestarts(d.name, 1, 3000));
    server().ClearLog();
    w.bKeyLength = 0;
    ASSERT_EQ(NCFSetSettingsByIP(ToNetwork(d.address), nullptr, &w, "secret", "secret"), NCF_OK);
    EXPECT_EQ(server().CountRequests(d.name, kPassphrase), 0u);
}

TEST_F(Settings, WrittenStateReachesTheStateFile)
{
    // The address in the name keeps runs that use different test addresses from sharing a file.
    const std::string stateFile = ::testing::TempDir() + "/kestrone-state-" + TestAddress() + ".txt";
    auto d = Wireless(0, 0x0001);
    d.statePath = stateFile;
    StartDevices({d});
    NCF_TCPIP_SETTINGS t{};
    NCF_WIRELESS_SETTINGS w{};
    ASSERT_EQ(NCFGetSettingsByIP(ToNetwork(d.address), &t, &w), NCF_OK);
    t.dwIPAddress = ToNetwork(TestAddress(4));
    t.dwSubnetMask = ToNetwork("255.255.255.0");
    t.dwGateway = ToNetwork("127.1.2.254");
    strcpy(w.szSSID, "till-net");
    w.bSecurity = 3;
    w.bKeyLength = 8;
    memcpy(w.abKeyData, "passw0rd", 8);
    // The old password opens the session and the new one is what the device must hold afterwards,
    // as the file shows below.
    ASSERT_EQ(NCFSetSettingsByIP(ToNetwork(d.address), &t, &w, "secret", "changed"), NCF_OK);
    ASSERT_TRUE(server().WaitForRestarts(d.name, 1, 3000));

    std::map<std::string, std::string> values;
    // The file holds addresses as dotted text and numbers in decimal, so the values are compared
    // as strings.
    ASSERT_TRUE(sim::ReadStateFile(stateFile, values));
    EXPECT_EQ(values["address"], TestAddress(4));
    EXPECT_EQ(values["subnet-mask"], "255.255.255.0");
    EXPECT_EQ(values["gateway"], "127.1.2.254");
    EXPECT_EQ(values["ssid"], "till-net");
    EXPECT_EQ(values["security"], "3");
    EXPECT_EQ(values["password"], "changed");
    EXPECT_EQ(values["passphrase"], "passw0rd");
    NCF_NIC_INFO nic{};
    // The running address is the one the device has bound, as opposed to the one stored in its
    // settings; an empty bind error and the answered query confirm the move.
    EXPECT_EQ(server().device(0).State().runningAddress, ntohl(t.dwIPAddress));
    EXPECT_EQ(server().device(0).State().bindError, "");
    EXPECT_EQ(NCFGetNICInfo(t.dwIPAddress, &nic), NCF_OK);
    std::remove(stateFile.c_str());
}
