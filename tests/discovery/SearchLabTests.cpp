// The search engine and kestrone discover with real broadcasts, in the network lab: the
// devices of search-lab-devices.ini on two subnets and at stray addresses.
#include <gtest/gtest.h>

#include <arpa/inet.h>

#include <chrono>

#include <cstdio>
#include <fstream>
#include <map>
#include <memory>
#include <regex>
#include <set>
#include <sstream>

#include "DeviceSim/SimWire.h"
#include "FakeMainWindowLink.h"
#include "SearchTestSupport.h"
#include "discovery/SearchPrnPos.h"
#include "model/PrinterList.h"
#include "toolkit/StringTable.h"

using searchtest::PumpUntil;
using searchtest::Sent;
using searchtest::Stored;

namespace {

constexpr uint32_t kNic = 0x00000000, kIfbInfo = 0x03000000, kIfbStatus = 0x03000001, kPrinterInfo = 0x02000001;
const char* const kLimited = "255.255.255.255";

std::string Env(const char* name)
{
    const char* v = std::getenv(name);
    return v ? v : "";
}

uint32_t Ip(const std::string& dotted) { return inet_addr(dotted.c_str()); }

std::string Dotted(uint32_t address)
{
    char text[INET_ADDRSTRLEN] = {};
    in_addr a{address};
    inet_ntop(AF_INET, &a, text, sizeof text);
    return text;
}

// What each device must come to, by its name in the devices file.
struct Expected {
    bool listed = false;
    int path = PATH_WIRED_LAN;
    int kind = INFO_KIND_IFB;
    uint16_t flags = 0;
    std::string status, model;
    std::string through;  // the broadcast destination that found it; empty: limited or subnet 1's
};

const std::map<std::string, Expected>& Expectations()
{
    static const std::map<std::string, Expected> e = {
        {"board", {true, PATH_WIRED_LAN, INFO_KIND_IFB, PIF_REACHABLE | PIF_NAME_MATCH_A, "3", "QX-200", ""}},
        {"older",
         {true, PATH_WIRED_LAN, INFO_KIND_IFB, PIF_REACHABLE | PIF_NO_EXT_INFO | PIF_OLD_WIRED, "1", "QX-110", ""}},
        {"lower", {}},
        {"level33", {true, PATH_WIRED_LAN, INFO_KIND_IFB, PIF_REACHABLE | PIF_NO_EXT_INFO, "1", "QX-330", ""}},
        {"printer", {true, PATH_WIRED_LAN, INFO_KIND_MODEL, PIF_REACHABLE, "Unknown", "QX-260", ""}},
        {"notqx", {}},
        {"badlength", {}},
        {"wireless", {true, PATH_WIRELESS_LAN, INFO_KIND_IFB, PIF_REACHABLE, "1", "QX-W10", ""}},
        {"qletter", {}},
        {"code", {}},
        {"stray", {true, PATH_WIRED_LAN, INFO_KIND_IFB, 0, "1", "QX-STRAY", kLimited}},
        {"strayold", {true, PATH_WIRED_LAN, INFO_KIND_IFB, PIF_NO_EXT_INFO, "Unknown", "", kLimited}},
        {"far", {true, PATH_WIRED_LAN, INFO_KIND_IFB, PIF_REACHABLE | PIF_NAME_MATCH_B, "1", "QX-FAR", "198.18.2.255"}},
        {"farbcast", {true, PATH_WIRED_LAN, INFO_KIND_MODEL, 0, "Unknown", "QX-FAR2", "198.18.2.255"}},
    };
    return e;
}

struct LabDevice {
    std::string name, address, place;
};

// The lab's device list: "NAME ADDRESS PLACE MAC NAMESPACE" per line.
std::vector<LabDevice> LabDevices()
{
    std::vector<LabDevice> out;
    std::ifstream in(Env("LAB_DEVICES"));
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        LabDevice d;
        if (fields >> d.name >> d.address >> d.place)
            out.push_back(d);
    }
    return out;
}

// (letter, function code) of every request a device received, from its log
// "TIME DEVICE SOURCE HEX".
Sent LabRequests(const std::string& device)
{
    Sent out;
    std::ifstream in(Env("LAB_LOGS") + "/" + device + ".log");
    std::string time, name, source, hex;
    while (in >> time >> name >> source >> hex) {
        sim::Bytes bytes;
        if (!sim::ParseHex(hex, bytes))
            continue;
        const sim::Request r = sim::ParseRequest(bytes.data(), bytes.size());
        if (r.valid)
            out.emplace_back(r.type, r.function);
    }
    return out;
}

bool Received(const std::string& device, char letter, uint32_t function)
{
    const Sent sent = LabRequests(device);
    return std::find(sent.begin(), sent.end(), std::make_pair(letter, function)) != sent.end();
}

bool ReceivedAny(const std::string& device, char letter)
{
    const Sent sent = LabRequests(device);
    return std::any_of(sent.begin(), sent.end(), [&](const auto& r) { return r.first == letter; });
}

// The English texts of the entries the engine and the store read, as the windows would.
std::map<int, QString> EnglishStrings()
{
    CStringTable table;
    EXPECT_EQ(table.Load(QString::fromUtf8(KESTRONE_SOURCE_RESOURCES) + "/EN/String.ini"), CStringTable::kLoaded);
    std::map<int, QString> out;
    for (int id : {int(STR_NO_STATUS), int(STR_IFB_NAME_A), int(STR_IFB_NAME_B)})
        out[id] = table.GetString(id);
    return out;
}

// Processed answers that reach the store, each followed by one notification: a listed
// device on subnet 1 answers the limited and its directed broadcast, the others one of them.
int ExpectedNotifications(const std::vector<LabDevice>& devices)
{
    int n = 0;
    for (const LabDevice& d : devices)
        if (Expectations().at(d.name).listed)
            n += d.place == "1" ? 2 : 1;
    return n;
}

TEST(SearchLab, EveryKindOfDeviceOnBothSubnetsIsFoundAsItAnswers)
{
    const std::vector<LabDevice> devices = LabDevices();
    ASSERT_EQ(devices.size(), Expectations().size()) << "the devices file and this test disagree";
    FakeMainWindowLink window(EnglishStrings(), 1);
    CPrinterList store;
    store.SetWindowLink(&window);

    std::vector<std::unique_ptr<CSearchPrnPos>> searches;
    for (const std::string& destination : {std::string(kLimited), Env("LAB_BROADCAST1"), Env("LAB_BROADCAST2")}) {
        searches.push_back(std::make_unique<CSearchPrnPos>(store));
        ASSERT_TRUE(searches.back()->StartSearch(Ip(destination))) << destination;
    }
    const int notifications = ExpectedNotifications(devices);
    EXPECT_TRUE(PumpUntil([&] { return window.posts() >= notifications; }, 60));
    searches.clear();
    EXPECT_EQ(window.posts(), notifications) << "one notification per processed answer, duplicates included";

    std::map<std::string, STPRINTER_INFO> found;  // by address
    for (int path : {PATH_WIRED_LAN, PATH_WIRELESS_LAN})
        for (const STPRINTER_INFO& r : Stored(store, path)) {
            EXPECT_TRUE(found.emplace(Dotted(r.NicInfo.dwIPAddress), r).second) << "stored twice";
            EXPECT_EQ(r.NicInfo.bWireless ? PATH_WIRELESS_LAN : PATH_WIRED_LAN, path);
        }
    for (const LabDevice& d : devices) {
        SCOPED_TRACE(d.name);
        const Expected& e = Expectations().at(d.name);
        const auto at = found.find(d.address);
        ASSERT_EQ(at != found.end(), e.listed);
        if (!e.listed)
            continue;
        const STPRINTER_INFO& r = at->second;
        EXPECT_EQ(r.nInfoKind, e.kind);
        EXPECT_EQ(r.wFlags, e.flags);
        EXPECT_EQ(store.StatusText(r).toStdString(), e.status);
        EXPECT_EQ(CPrinterList::GetModelText(r).toStdString(), e.model);
        const std::string through = Dotted(r.NicInfo.dwReserved);
        if (e.through.empty())
            EXPECT_TRUE(through == kLimited || through == Env("LAB_BROADCAST1")) << through;
        else
            EXPECT_EQ(through, e.through);
    }

    // Answers of another letter or function code were never queued: no unicast check.
    EXPECT_FALSE(Received("qletter", 'Q', kNic));
    EXPECT_FALSE(Received("code", 'Q', kNic));
    EXPECT_TRUE(Received("lower", 'Q', kNic)) << "a discovery answer that was queued and then dropped";
    // Below level 52 the long query, never the short one.
    for (const char* name : {"older", "level33"}) {
        EXPECT_TRUE(Received(name, 'Q', kIfbInfo)) << name;
        EXPECT_FALSE(Received(name, 'Q', kIfbStatus)) << name;
    }
    EXPECT_TRUE(Received("board", 'Q', kIfbStatus));
    // Devices no unicast reaches are asked as "P" through the destination that found them.
    EXPECT_FALSE(ReceivedAny("stray", 'Q'));
    EXPECT_TRUE(Received("stray", 'P', kIfbStatus));
    EXPECT_TRUE(Received("farbcast", 'P', kPrinterInfo));
    // far hears farbcast's query only because it went to subnet 2's broadcast address. far is
    // another simulator process, which may log it a moment after farbcast has answered.
    EXPECT_TRUE(PumpUntil([] { return Received("far", 'P', kPrinterInfo); }, 5))
        << "the query went to subnet 2's broadcast address";
}

// One device of kestrone discover's JSON array: the values of its members, as text.
using JsonDevice = std::map<std::string, std::string>;

std::vector<JsonDevice> ParseDevices(const std::string& json)
{
    std::vector<JsonDevice> out;
    const std::regex object(R"(\{([^{}]*)\})"), member(R"X("([A-Za-z]+)":("(?:[^"\\]|\\.)*"|[^,]*))X");
    for (std::sregex_iterator o(json.begin(), json.end(), object), end; o != end; ++o) {
        JsonDevice d;
        const std::string body = (*o)[1];
        for (std::sregex_iterator m(body.begin(), body.end(), member); m != end; ++m) {
            std::string value = (*m)[2];
            if (value.size() >= 2 && value.front() == '"')
                value = value.substr(1, value.size() - 2);
            d[(*m)[1]] = value;
        }
        out.push_back(d);
    }
    return out;
}

// Standard output of `kestrone discover ARGS`; `status` gets its exit status.
std::string RunDiscover(const std::string& args, int& status)
{
    const std::string kestrone = Env("KESTRONE");
    EXPECT_FALSE(kestrone.empty()) << "KESTRONE names the program under test";
    std::string out;
    FILE* pipe = popen((kestrone + " discover " + args).c_str(), "r");
    status = -1;
    if (!pipe)
        return out;
    char chunk[4096];
    for (size_t n; (n = fread(chunk, 1, sizeof chunk, pipe)) > 0;)
        out.append(chunk, n);
    status = pclose(pipe);
    return out;
}

TEST(SearchLab, KestroneDiscoverListsTheDevicesOfBothSubnets)
{
    int status = 0;
    const std::string json = RunDiscover(
        "--json --timeout 1 --wait 8 --subnet " + Env("LAB_SUBNET1") + " --subnet 198.18.2.0/255.255.255.0", status);
    ASSERT_EQ(status, 0) << json;

    std::map<std::string, JsonDevice> byAddress;
    for (const JsonDevice& d : ParseDevices(json))
        EXPECT_TRUE(byAddress.emplace(d.at("address"), d).second) << "listed twice: " << d.at("address");
    for (const LabDevice& dev : LabDevices()) {
        SCOPED_TRACE(dev.name);
        const Expected& e = Expectations().at(dev.name);
        const auto at = byAddress.find(dev.address);
        ASSERT_EQ(at != byAddress.end(), e.listed) << json;
        if (!e.listed)
            continue;
        const JsonDevice& d = at->second;
        EXPECT_EQ(d.at("path"), e.path == PATH_WIRELESS_LAN ? "wireless" : "wired");
        EXPECT_EQ(d.at("kind"), std::to_string(e.kind));
        EXPECT_EQ(d.at("flags"), std::to_string(e.flags));
        EXPECT_EQ(d.at("reachable"), e.flags & PIF_REACHABLE ? "true" : "false");
        EXPECT_EQ(d.at("status"), e.status);
        EXPECT_EQ(d.at("model"), e.model);
        EXPECT_EQ(d.at("mac").size(), 12u);
    }
}

// --settle and --count end the taking of answers long before a wait of 30 s, and what is
// listed is still every board with all its follow-ups: --settle lists exactly what the plain
// run lists, --count at least the number asked for. The boards answer within milliseconds of
// each other; a quiet time of 3 s keeps a loaded machine from ending the search between two
// of their answers.
TEST(SearchLab, SettleAndCountEndBeforeTheWaitWithEveryAnswerTakenListed)
{
    const std::string where =
        " --json --timeout 1 --wait 30 --subnet " + Env("LAB_SUBNET1") + " --subnet 198.18.2.0/255.255.255.0";
    // The model each listed board reports, by address: it is asked in a follow-up query.
    std::map<std::string, std::string> modelAt;
    for (const LabDevice& dev : LabDevices())
        if (Expectations().at(dev.name).listed)
            modelAt[dev.address] = Expectations().at(dev.name).model;
    struct Row {
        const char* why;
        std::string args;
        size_t least, most;
    } rows[] = {
        {"settle", "--settle 3000" + where, modelAt.size(), modelAt.size()},
        {"count", "--count 2" + where, 2, modelAt.size()},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.why);
        const auto start = std::chrono::steady_clock::now();
        int status = 0;
        const std::string json = RunDiscover(r.args, status);
        const auto seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        ASSERT_EQ(status, 0) << json;
        EXPECT_LT(seconds, 15.0) << "the wait of 30 s ended it";
        std::set<std::string> addresses;
        for (const JsonDevice& d : ParseDevices(json)) {
            addresses.insert(d.at("address"));
            const auto expected = modelAt.find(d.at("address"));
            ASSERT_NE(expected, modelAt.end()) << "not a board to list: " << d.at("address");
            EXPECT_EQ(d.at("model"), expected->second) << "listed without its follow-ups: " << d.at("address");
        }
        EXPECT_GE(addresses.size(), r.least) << json;
        EXPECT_LE(addresses.size(), r.most) << json;
    }
}

// The devices of finish-lab-devices.ini: boards that answer only broadcasts, so each answer
// costs its search a full timeout for the reachability check before its status is asked.
// Two of them share one address and are told apart by MAC; one of these sends a junk
// answer (result word 0xFF01) before each reply, which is queued like an answer and costs
// a timeout of its own. The wait ends long before the follow-ups of the answers queued
// behind one another could: every answer taken within it must still be listed.
TEST(DiscoverLab, EveryAnswerTakenWithinTheWaitIsListedWithItsFollowUps)
{
    struct Listed {
        std::string status, model;
    };
    const std::map<std::string, Listed> expected = {
        // The junk copy of the status reply is taken and fails both tries; the long query
        // has no broadcast form, so the status is the blank one.
        {"twinjunk", {"Unknown", ""}},
        {"twin", {"1", "QX-TWIN"}},
        {"farbcast", {"1", "QX-FARB"}},
    };
    std::map<std::string, std::string> nameOfMac;
    std::ifstream in(Env("LAB_DEVICES"));
    for (std::string line; std::getline(in, line);) {
        std::istringstream fields(line);
        std::string name, address, place, mac;
        uint8_t bytes[6];
        if (fields >> name >> address >> place >> mac && sim::ParseMac(mac, bytes))
            nameOfMac[sim::MacText(bytes)] = name;
    }
    ASSERT_EQ(nameOfMac.size(), expected.size()) << "the devices file and this test disagree";

    int status = 0;
    const std::string json = RunDiscover("--json --timeout 2 --wait 1 --subnet " + Env("LAB_SUBNET2"), status);
    ASSERT_EQ(status, 0) << json;
    std::map<std::string, JsonDevice> byName;
    for (const JsonDevice& d : ParseDevices(json)) {
        uint8_t bytes[6];
        ASSERT_TRUE(sim::ParseMac(d.at("mac"), bytes)) << d.at("mac");
        const auto name = nameOfMac.find(sim::MacText(bytes));
        ASSERT_NE(name, nameOfMac.end()) << "not a lab device: " << d.at("mac");
        EXPECT_TRUE(byName.emplace(name->second, d).second) << "listed twice: " << name->second;
    }
    for (const auto& [name, e] : expected) {
        SCOPED_TRACE(name);
        const auto at = byName.find(name);
        ASSERT_NE(at, byName.end()) << json;
        const JsonDevice& d = at->second;
        EXPECT_EQ(d.at("reachable"), "false");
        EXPECT_EQ(d.at("kind"), std::to_string(INFO_KIND_IFB));
        EXPECT_EQ(d.at("flags"), "0");
        EXPECT_EQ(d.at("status"), e.status);
        EXPECT_EQ(d.at("model"), e.model);
    }
}

}  // namespace
