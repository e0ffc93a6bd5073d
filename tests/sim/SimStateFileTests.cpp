// The state file and the request log: what a test reads after a client wrote to a device.
#include <gtest/gtest.h>

#include <dirent.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <thread>

#include "DeviceSim/SimLog.h"
#include "DeviceSim/SimSettingsKeys.h"
#include "DeviceSim/SimStateFile.h"
#include "SimRequests.h"

using namespace simtest;

namespace {

// Gives each test a fresh directory under /tmp. Files() serves both the cleanup and the check for
// leftovers.
class StateDir : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp replaces the X's in place, so the pattern has to be a writable array.
        char pattern[] = "/tmp/sim-state-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
    }
    void TearDown() override
    {
        // rmdir takes an empty directory only, so the files go first. Files() has finished reading
        // the directory before the first unlink.
        for (const auto& name : Files())
            unlink((dir + "/" + name).c_str());
        rmdir(dir.c_str());
    }
    std::vector<std::string> Files() const
    {
        std::vector<std::string> names;
        if (DIR* d = opendir(dir.c_str())) {
            // Skipping names with a leading dot drops "." and "..", but hides dot files from the
            // tests too.
            while (dirent* e = readdir(d))
                if (e->d_name[0] != '.')
                    names.push_back(e->d_name);
            closedir(d);
        }
        return names;
    }
    std::map<std::string, std::string> Read(const std::string& name) const
    {
        std::map<std::string, std::string> values;
        EXPECT_TRUE(sim::ReadStateFile(dir + "/" + name, values));
        return values;
    }
    std::string dir;
};

}  // namespace

TEST_F(StateDir, WrittenWholeAfterEveryChange)
{
    sim::DeviceConfig c;
    c.name = "w";
    c.address = "127.0.9.1";
    c.wireless = true;
    c.statePath = dir + "/w.state";
    sim::SimDevice device(c);
    const uint8_t* mac = c.mac;

    auto values = Read("w.state");
    EXPECT_EQ(values["window"], "closed") << "written when the device starts";
    EXPECT_EQ(values["password"], "access");
    EXPECT_EQ(values["address"], "127.0.9.1");

    // Ask goes straight to the device without a server, and the file is read right after it
    // returns, so the device must have written it by then.
    Ask(device, Unlock(mac, "access"));
    EXPECT_EQ(Read("w.state")["window"], "open");
    // The addresses are numbers with the first octet highest: 0x7F000905 is 127.0.9.5.
    Ask(device, TcpIpSet(mac, 0x7F000905, 0xFFFF0000, 0x7F000001));
    Ask(device, Datagram('S', kWepKeys, Cat(Mac(mac), {0, 0x02, 1, 5, 0xDE, 0xAD, 0xBE, 0xEF, 0x01})));
    Ask(device, Datagram('S', kSecurity, Cat(Mac(mac), {1, 1, 1})));
    // The password holds a space, one backslash and an equals sign, to try the escaping of the key
    // and value text.
    Ask(device, LockCommand(mac, kLockOnly, 0, "new pass\\=1"));

    values = Read("w.state");
    EXPECT_EQ(values["address"], "127.0.9.5");
    // The written address differs from the running one because no restart has taken place: this
    // lock does not ask for a reset.
    EXPECT_EQ(values["running-address"], "127.0.9.1");
    EXPECT_EQ(values["subnet-mask"], "255.255.0.0");
    EXPECT_EQ(values["gateway"], "127.0.0.1");
    EXPECT_EQ(values["ip-method"], "0x0004");
    EXPECT_EQ(values["wep-key2"], "DEADBEEF01");
    EXPECT_EQ(values["wep-key1"], "");
    EXPECT_EQ(values["security"], "1");
    EXPECT_EQ(values["key-index"], "1");
    std::string password;
    ASSERT_TRUE(sim::UnescapeText(values["password"], password));
    EXPECT_EQ(password, "new pass\\=1") << "texts read back byte for byte";
    EXPECT_EQ(values["window"], "closed");
    // 66 bytes in hex, two digits each, make 132 characters.
    EXPECT_EQ(values["set-a-block"].size(), 2u * 66);
    EXPECT_EQ(Files(), std::vector<std::string>{"w.state"}) << "no temporary file is left behind";

    // Every setting written there reads back into the same settings.
    sim::DeviceSettings again;
    // Parsing starts from default settings, so a value that is lost on the way shows up in the
    // comparison below.
    for (const auto& key : sim::SettingKeys())
        ASSERT_TRUE(key.parse(again, values[key.key])) << key.key;
    sim::DeviceState rebuilt = device.State();
    // Everything but the settings stays the device's own, so a difference in the formatted text
    // can come only from them.
    rebuilt.settings = again;
    EXPECT_EQ(sim::FormatState(c, rebuilt), sim::FormatState(c, device.State()));
}

TEST_F(StateDir, LogFileNeverShowsSecrets)
{
    sim::RequestLog log;
    log.SetFile(dir + "/requests.log");
    const uint8_t mac[6] = {0, 0x80, 0x92, 1, 2, 3};
    const Bytes unlock = Unlock(mac, "hunter2");
    // The 4 is the phrase's length; "abcd" would appear in a hex dump as 61626364.
    const Bytes phrase = Datagram('I', kPassphrase, Cat(Mac(mac), {4, 'a', 'b', 'c', 'd'}));
    log.Record("d", "127.0.0.1:5000", unlock.data(), unlock.size());
    log.Record("d", "port", phrase.data(), phrase.size());

    std::ifstream file(dir + "/requests.log");
    std::stringstream text;
    text << file.rdbuf();
    // The log writes datagrams in hex, so the search is for the password's hex digits, not its
    // letters.
    EXPECT_EQ(text.str().find(sim::Hex(reinterpret_cast<const uint8_t*>("hunter2"), 7)), std::string::npos);
    EXPECT_EQ(text.str().find("61626364"), std::string::npos);
    // 25 bytes stay in hex, then fourteen stars stand for the seven password bytes, two per byte.
    // The newline proves that nothing follows them.
    EXPECT_NE(text.str().find(sim::Hex(unlock.data(), 25) + "**************\n"), std::string::npos)
        << "the header and the password block's head stay readable";
    EXPECT_EQ(log.Entries().at(0).datagram, unlock) << "the in-memory log keeps every byte";
}

TEST(SimLog, WaitsForRequests)
{
    sim::RequestLog log;
    const Bytes nic = Datagram('P', kNicInfo);
    // With nothing recorded and a wait of 0 ms the call has to give up at once.
    EXPECT_FALSE(log.WaitForCount("d", kNicInfo, 1, 0));
    // The thread uses log and nic by reference, so it is joined before they go out of scope.
    std::thread recorder([&] {
        for (int i = 0; i < 3; ++i)
            log.Record("d", "x", nic.data(), nic.size());
    });
    // Ten seconds is just the upper bound; the third record ends the wait.
    EXPECT_TRUE(log.WaitForCount("d", kNicInfo, 3, 10000, 'P'));
    recorder.join();
    // The three records are 'P' requests for "d", so neither another letter nor another device may
    // count them.
    EXPECT_EQ(log.Count("d", kNicInfo, 'Q'), 0u);
    EXPECT_EQ(log.Count("other", kNicInfo), 0u);
}
