// Hostile devices in the network lab (hostile-lab-devices.ini), with real broadcasts: the
// search engine and the library's by-MAC form meet floods, mute devices, two interfaces
// on one address and a cut-off answer. Nothing may crash or hang; each call ends within
// its bound; the store holds exactly the devices it should.
//
// Bounds (T = the search timeout, 1 s here): a follow-up exchange ends within T of its
// send; a worker is done with one answer within 5 T (the check and two tries of each
// status form). A library call ends within kAttemptBoundInWaits x retry x timeout.
#include <gtest/gtest.h>

#include <arpa/inet.h>

#include <chrono>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>

#include "DeviceSim/SimWire.h"
#include "FakeMainWindowLink.h"
#include "HostileDevices.h"
#include "SearchTestSupport.h"
#include "discovery/SearchPrnPos.h"
#include "model/PrinterList.h"
#include "protocol/NCFLib.h"
#include "protocol/NcfTransport.h"

using searchtest::PumpUntil;
using searchtest::Stored;

namespace {

constexpr int kTimeoutSeconds = 1;
constexpr int kExchangesPerAnswer = 5;

std::string Env(const char* name)
{
    const char* v = std::getenv(name);
    return v ? v : "";
}

// The MAC of each lab device by name, from LAB_DEVICES ("NAME ADDRESS PLACE MAC NAMESPACE").
std::map<std::string, std::string> LabMacs()
{
    std::map<std::string, std::string> out;
    std::ifstream in(Env("LAB_DEVICES"));
    std::string line, name, address, place, mac;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        if (fields >> name >> address >> place >> mac)
            out[name] = mac;
    }
    return out;
}

struct Expected {
    int path;
    uint16_t flags;
    const char* model;  // nullptr: the blank status
    bool longForm;      // the status came from the long query (no board name)
};

// The listed devices; the others of the file must not be in the store.
const std::map<std::string, Expected>& Listed()
{
    static const std::map<std::string, Expected> e = {
        {"good1", {PATH_WIRED_LAN, PIF_REACHABLE, "QX-GOOD1", false}},
        {"good2", {PATH_WIRED_LAN, PIF_REACHABLE, "QX-GOOD2", false}},
        // Both short queries end at their budget in the flood; the long one answers.
        {"flood", {PATH_WIRED_LAN, PIF_REACHABLE, "QX-FLOOD", true}},
        {"mute", {PATH_WIRED_LAN, 0, nullptr, false}},
        // Whichever of the two the unicasts reach, the other makes both unreachable.
        {"twinwired", {PATH_WIRED_LAN, PIF_NO_EXT_INFO, nullptr, false}},
        {"twinwireless", {PATH_WIRELESS_LAN, 0, "QX-TWIN-WIRELESS", false}},
        {"floodtcpip", {PATH_WIRED_LAN, PIF_REACHABLE, "QX-FLOODTCPIP", false}},
    };
    return e;
}

TEST(HostileLab, TheStoreHoldsExactlyTheDevicesItShouldWithinTheBound)
{
    const std::map<std::string, std::string> macs = LabMacs();
    ASSERT_EQ(macs.size(), 9u) << "the devices file and this test disagree";
    FakeMainWindowLink window(searchtest::WindowStrings(), kTimeoutSeconds);
    CPrinterList store;
    store.SetWindowLink(&window);

    // The limited broadcast reaches subnet 1, the directed one subnet 2.
    std::vector<std::unique_ptr<CSearchPrnPos>> searches;
    const auto start = std::chrono::steady_clock::now();
    for (const std::string& destination : {std::string("255.255.255.255"), Env("LAB_BROADCAST2")}) {
        searches.push_back(std::make_unique<CSearchPrnPos>(store));
        ASSERT_TRUE(searches.back()->StartSearch(inet_addr(destination.c_str()))) << destination;
    }
    // Six answers on subnet 1 reach the store, one on subnet 2; subnet 1's worker has the
    // most answers, each within its bound.
    const int expectedPosts = int(Listed().size());
    const double bound = 6 * kExchangesPerAnswer * kTimeoutSeconds + 2.0;
    EXPECT_TRUE(PumpUntil([&] { return window.posts() >= expectedPosts; }, int(bound) + 10));
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    searches.clear();
    EXPECT_LT(seconds, bound);
    EXPECT_EQ(window.posts(), expectedPosts);

    std::map<std::string, STPRINTER_INFO> stored;  // by MAC text
    for (int path : {PATH_WIRED_LAN, PATH_WIRELESS_LAN})
        for (const STPRINTER_INFO& r : Stored(store, path))
            EXPECT_TRUE(stored.emplace(sim::MacText(r.NicInfo.abMACAddress), r).second) << "stored twice";
    EXPECT_EQ(stored.size(), Listed().size());
    for (const auto& [name, mac] : macs) {
        SCOPED_TRACE(name);
        const auto e = Listed().find(name);
        const auto at = stored.find(mac);
        ASSERT_EQ(at != stored.end(), e != Listed().end());
        if (at == stored.end())
            continue;
        const STPRINTER_INFO& r = at->second;
        EXPECT_EQ(r.NicInfo.bWireless ? PATH_WIRELESS_LAN : PATH_WIRED_LAN, e->second.path);
        EXPECT_EQ(r.nInfoKind, INFO_KIND_IFB);
        EXPECT_EQ(r.wFlags, e->second.flags);
        if (!e->second.model) {
            EXPECT_TRUE(hostile::IsBlankStatus(r.IfbStatus));
            continue;
        }
        EXPECT_EQ(CPrinterList::GetModelText(r).toStdString(), e->second.model);
        EXPECT_EQ(r.IfbStatus.szInterfaceName[0] == '\0', e->second.longForm);
    }
}

TEST(HostileLab, AFloodDuringAByMacReadEndsItAtTheLibrarysBound)
{
    constexpr int retries = 2;
    constexpr double bound = ncf::kAttemptBoundInWaits * retries * kTimeoutSeconds;
    NCFSetTraceSink(nullptr, nullptr);
    NCFSetMaxTimeout(kTimeoutSeconds);
    NCFSetMaxRetry(retries);
    uint8_t mac[6];
    ASSERT_TRUE(sim::ParseMac(LabMacs().at("floodtcpip"), mac));

    // The NIC step is answered; the TCP/IP step meets the flood, and the other devices'
    // answers to the broadcast, which carry other MACs.
    NCF_TCPIP_SETTINGS tcpip{};
    const auto start = std::chrono::steady_clock::now();
    const int code = NCFGetSettingsByMAC(mac, 0xFFFFFFFFu, &tcpip, nullptr);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_EQ(code, NCF_ERR_TIMEOUT);
    EXPECT_LT(seconds, bound + 0.5);
    EXPECT_GT(seconds, bound - 0.1) << "the flood kept each send waiting up to its bound";
    NCFSetMaxTimeout(0);
    NCFSetMaxRetry(0);
}

}  // namespace
