// A whole search: the asynchronous socket, the worker and the store, against simulated
// devices on loopback. Each search is aimed at a device's own loopback address, which
// stands in for a broadcast destination; the real broadcasts run in the network lab.
#include <gtest/gtest.h>

#include <memory>

#include "SearchPrnPos.h"
#include "SearchTestSupport.h"

using namespace searchtest;
using testsupport::ToNetwork;

namespace {

constexpr uint32_t kNic = 0x00000000, kIfbStatus = 0x03000001;

class SearchEngine : public SearchTest {
protected:
    std::unique_ptr<CSearchPrnPos> Search(const sim::DeviceConfig& toward)
    {
        auto search = std::make_unique<CSearchPrnPos>();
        EXPECT_TRUE(search->StartSearch(ToNetwork(toward.address)));
        return search;
    }
    size_t StoredCount() const { return Stored(PATH_WIRED_LAN).size() + Stored(PATH_WIRELESS_LAN).size(); }
};

TEST_F(SearchEngine, AnAnsweringDeviceIsAskedStoredAndTheListIsTold)
{
    const sim::DeviceConfig d = Board();
    StartDevices({d});
    auto search = Search(d);
    ASSERT_TRUE(PumpUntil([&] { return StoredCount() == 1; }));
    search.reset();  // waits for the worker, so its post has been made

    const Sent expected = {{'P', kNic}, {'Q', kNic}, {'Q', kIfbStatus}};
    EXPECT_EQ(RequestsOf(d.name), expected);
    const STPRINTER_INFO r = Stored(PATH_WIRED_LAN).at(0);
    EXPECT_EQ(r.NicInfo.dwIPAddress, ToNetwork(d.address));
    EXPECT_EQ(r.NicInfo.dwReserved, ToNetwork(d.address)) << "the destination that found it";
    EXPECT_EQ(r.nInfoKind, INFO_KIND_IFB);
    EXPECT_EQ(r.wFlags, PIF_REACHABLE);
    EXPECT_EQ(window.posts(), 1);
    EXPECT_EQ(window.lastPath(), PATH_WIRED_LAN);
}

TEST_F(SearchEngine, AnswersOfAnotherLetterOrFunctionAreIgnored)
{
    sim::DeviceConfig good = Board(0), letter = Board(1), code = Board(2);
    letter.faults.wrongLetter = true;  // answers the discovery with "q"
    code.faults.wrongCode = true;      // answers it with function code 00 00 00 01
    StartDevices({good, letter, code});
    auto searches = {Search(good), Search(letter), Search(code)};
    ASSERT_TRUE(PumpUntil([&] { return StoredCount() == 1; }));
    // Every answer arrived together; the ignored ones were never queued, so their devices
    // were asked nothing after the discovery.
    const Sent discoveryOnly = {{'P', kNic}};
    EXPECT_EQ(RequestsOf(letter.name), discoveryOnly);
    EXPECT_EQ(RequestsOf(code.name), discoveryOnly);
    EXPECT_EQ(Stored(PATH_WIRED_LAN).at(0).NicInfo.dwIPAddress, ToNetwork(good.address));
}

TEST_F(SearchEngine, TheSameInterfaceFoundTwiceIsStoredOnceAndNotifiedTwice)
{
    const sim::DeviceConfig d = Board();
    StartDevices({d});
    auto first = Search(d);
    auto second = Search(d);
    ASSERT_TRUE(PumpUntil([&] { return window.posts() == 2; }));
    first.reset();
    second.reset();
    EXPECT_EQ(StoredCount(), 1u);
    EXPECT_EQ(window.posts(), 2);
}

TEST_F(SearchEngine, NoNotificationWhileTheUsbPathIsShown)
{
    g_printerList.m_nSelPathType = PATH_USB;
    const sim::DeviceConfig d = Board();
    StartDevices({d});
    auto search = Search(d);
    ASSERT_TRUE(PumpUntil([&] { return StoredCount() == 1; }));
    search.reset();
    EXPECT_EQ(window.posts(), 0);
}

TEST_F(SearchEngine, AStopEndsTheQueryTheWorkerWaitsIn)
{
    // A timeout far beyond the test's own limit: only the stop flag can end the wait.
    FakeMainWindowLink patient(WindowStrings(), 3600);
    sim::DeviceConfig d = Board();
    d.faults.broadcastOnly = true;  // the unicast check is never answered
    StartDevices({d});
    auto search = Search(d);
    ASSERT_TRUE(PumpUntil([&] { return server().CountRequests(d.name, kNic, 'Q') == 1; }));

    search.reset();  // returns once the worker has left

    EXPECT_EQ(StoredCount(), 0u) << "an answer cut short by the stop is not stored";
    const Sent asked = {{'P', kNic}, {'Q', kNic}};
    EXPECT_EQ(RequestsOf(d.name), asked) << "the remaining queries fail without being sent";
}

TEST_F(SearchEngine, ASearchCanBeDeletedBeforeAnyAnswerAndRestarted)
{
    const sim::DeviceConfig d = Board();
    StartDevices({d});
    auto search = std::make_unique<CSearchPrnPos>();
    search.reset();  // never started: nothing to stop
    search = Search(d);
    ASSERT_TRUE(search->StartSearch(ToNetwork(d.address))) << "a second start replaces the worker";
    ASSERT_TRUE(PumpUntil([&] { return StoredCount() == 1; }));
}

}  // namespace
