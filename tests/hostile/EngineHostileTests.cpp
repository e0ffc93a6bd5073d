// The search engine against hostile devices on loopback: floods during its follow-up
// queries, devices that answer the discovery and nothing after it, and two devices on one
// address. Each search is aimed at a device's own loopback address, which stands in for a
// broadcast destination; the broadcast forms run in the network lab.
//
// Bounds: every follow-up exchange ends within the search timeout T after its send, however
// many foreign datagrams arrive; one answer costs at most five exchanges (the reachability
// check and two tries of each status form, or the check and two printer-information tries),
// so a worker is done with an answer within 5 T.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <future>
#include <memory>

#include "ForeignFlood.h"
#include "HostileDevices.h"
#include "SearchTestSupport.h"
#include "discovery/SearchFunc.h"
#include "discovery/SearchPrnPos.h"

using namespace searchtest;
using namespace hostile;
using testsupport::ToNetwork;

namespace {

constexpr int kTimeoutSeconds = 1;  // T: the timeout of SearchTest's window
constexpr int kExchangesPerAnswer = 5;
// Scheduling on a loaded machine, and the datagram in hand when T passes; a wait that ignores
// its budget overshoots by whole seconds (the floods last three budgets or more).
constexpr double kSlackSeconds = 0.9;

double SecondsOf(const std::function<void()>& call)
{
    const auto start = std::chrono::steady_clock::now();
    call();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

class EngineHostile : public SearchTest {
protected:
    std::unique_ptr<CSearchPrnPos> Search(const sim::DeviceConfig& toward)
    {
        auto search = std::make_unique<CSearchPrnPos>(store);
        EXPECT_TRUE(search->StartSearch(ToNetwork(toward.address)));
        return search;
    }
};

}  // namespace

TEST_F(EngineHostile, AStreamOfForeignDatagramsEndsAFollowUpExchangeAtItsBudget)
{
    sim::DeviceConfig d = Board();
    d.faults.silent = true;  // the true reply never comes: only the budget can end the wait
    StartDevices({d});
    SEARCH_REPLY rec = AnswerOf(Board(), ToNetwork(d.address));
    CSearchFunc func(store, nullptr);
    const auto sent = std::chrono::steady_clock::now();
    auto query = std::async(std::launch::async, [&] { return func.QueryIfbStatusShort(rec, true); });

    // Flood the query's socket, from where the device saw the request come, for three budgets.
    ASSERT_TRUE(server().WaitForRequests(d.name, kBoardStatus, 1, 5000));
    const std::vector<sim::LogEntry> log = server().Log();
    auto flood = std::make_unique<ForeignFlood>(log.back().source, 4, 3 * kTimeoutSeconds * 1000);
    const bool ok = query.get();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - sent).count();
    const bool flooding = flood->running();
    const size_t flooded = flood->sent();
    // Stopped at once: the port is free again, and another test's socket may get it.
    flood.reset();

    EXPECT_FALSE(ok);
    EXPECT_TRUE(flooding) << "the exchange ended while the flood went on";
    EXPECT_GT(flooded, 1000u);
    EXPECT_LT(seconds, kTimeoutSeconds + kSlackSeconds);
    EXPECT_GE(seconds, kTimeoutSeconds - 0.05) << "the budget is waited in full";
}

TEST_F(EngineHostile, AStreamOfForeignDatagramsEndsTheWorkersExchangeAtItsBudget)
{
    // The same through a search's worker, whose exchanges share the sockets of its loop.
    sim::DeviceConfig d = Board();
    d.faults.discoveryOnly = true;  // the check goes unanswered: only its budget ends it
    StartDevices({d});
    auto search = Search(d);
    ASSERT_TRUE(PumpUntil([&] { return server().CountRequests(d.name, kNic, 'Q') == 1; }));
    const sim::LogEntry check = server().Log().back();
    auto flood = std::make_unique<ForeignFlood>(check.source, 4, 3 * kTimeoutSeconds * 1000);
    // The status query by broadcast follows the check once its budget is spent.
    ASSERT_TRUE(server().WaitForRequests(d.name, kBoardStatus, 1, 5000, 'P'));
    const bool flooding = flood->running();
    const size_t flooded = flood->sent();
    flood.reset();
    search.reset();
    uint64_t statusAt = 0;
    for (const sim::LogEntry& e : server().Log())
        if (e.datagram.size() >= 10 && e.datagram[5] == 'P' && e.datagram[9] == 1)
            statusAt = e.timeMs;
    const double seconds = double(statusAt - check.timeMs) / 1000;

    EXPECT_TRUE(flooding) << "the exchange ended while the flood went on";
    EXPECT_GT(flooded, 1000u);
    EXPECT_LT(seconds, kTimeoutSeconds + kSlackSeconds);
    EXPECT_GE(seconds, kTimeoutSeconds - 0.05) << "the budget is waited in full";
}

TEST_F(EngineHostile, AFloodingDeviceCostsItsWorkerAtMostFiveBudgets)
{
    sim::DeviceConfig d = Board();
    d.faults.floodMs = 4000;  // before every reply, the check's as much as the status queries'
    StartDevices({d});
    SEARCH_REPLY rec = AnswerOf(Board(), ToNetwork(d.address));
    CSearchFunc func(store, nullptr);
    const double seconds = SecondsOf([&] { func.ProcessReply(rec); });
    EXPECT_LT(seconds, kExchangesPerAnswer * kTimeoutSeconds + kSlackSeconds);

    // No check and no short status got through: the device is stored as one elsewhere.
    const std::vector<STPRINTER_INFO> stored = Stored(PATH_WIRED_LAN);
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0].wFlags & PIF_REACHABLE, 0);
    EXPECT_TRUE(IsBlankStatus(stored[0].IfbStatus));
}

TEST_F(EngineHostile, DevicesThatAnswerOnlyTheDiscoveryAreStoredByTheRules)
{
    sim::DeviceConfig board = Board(0), older = Board(1), printer = Board(2);
    older.extended = false;  // result word 0 and a "QL" name: asked with the long query only
    older.model = "QL-N100";
    printer.capabilities = 0x2;
    for (sim::DeviceConfig* d : {&board, &older, &printer})
        d->faults.discoveryOnly = true;
    StartDevices({board, older, printer});
    std::vector<std::unique_ptr<CSearchPrnPos>> searches;
    const double seconds = SecondsOf([&] {
        for (const sim::DeviceConfig* d : {&board, &older, &printer})
            searches.push_back(Search(*d));
        // The printer costs its worker three budgets (the check and two tries), then is dropped.
        PumpUntil([&] { return server().CountRequests(printer.name, kPrinterInfo, 'P') == 2 && window.posts() == 2; },
                  kExchangesPerAnswer * kTimeoutSeconds + 5);
        searches.clear();
    });
    EXPECT_LT(seconds, kExchangesPerAnswer * kTimeoutSeconds + kSlackSeconds);

    const std::vector<STPRINTER_INFO> stored = Stored(PATH_WIRED_LAN);
    ASSERT_EQ(stored.size(), 2u) << "the printer without printer information is not listed";
    for (const STPRINTER_INFO& r : stored) {
        const bool isOlder = r.NicInfo.dwIPAddress == ToNetwork(older.address);
        SCOPED_TRACE(isOlder ? "older board" : "board");
        EXPECT_EQ(r.NicInfo.dwIPAddress, ToNetwork(isOlder ? older.address : board.address));
        EXPECT_EQ(r.nInfoKind, INFO_KIND_IFB);
        EXPECT_EQ(r.wFlags, isOlder ? PIF_NO_EXT_INFO : 0) << "reachable by nobody";
        EXPECT_TRUE(IsBlankStatus(r.IfbStatus));
    }
    const Sent boardAsked = {{'P', kNic}, {'Q', kNic}, {'P', kBoardStatus}, {'P', kBoardStatus}};
    EXPECT_EQ(RequestsOf(board.name), boardAsked) << "the long query has no broadcast form";
    const Sent olderAsked = {{'P', kNic}, {'Q', kNic}};
    EXPECT_EQ(RequestsOf(older.name), olderAsked);
}

TEST_F(EngineHostile, TwoDevicesOnOneAddressAreBothStoredAndNeitherCountsAsReachable)
{
    // The first to answer is an older wired board; the second, on the same address, a
    // wireless one. Every unicast to the address reaches both, and the first reply wins.
    sim::DeviceConfig wired = Board(0), wireless = Board(1);
    wired.extended = false;
    wired.model = "QL-N100";
    wired.settings.board.printerModel = "QX-WIRED";
    wireless.address = wired.address;
    wireless.wireless = true;
    wireless.settings.board.printerModel = "QX-WIRELESS";
    StartDevices({wired, wireless});
    auto search = Search(wired);
    ASSERT_TRUE(PumpUntil([&] { return window.posts() == 2; }));
    search.reset();

    const std::vector<STPRINTER_INFO> onWire = Stored(PATH_WIRED_LAN), onAir = Stored(PATH_WIRELESS_LAN);
    ASSERT_EQ(onWire.size(), 1u);
    ASSERT_EQ(onAir.size(), 1u);
    EXPECT_EQ(memcmp(onWire[0].NicInfo.abMACAddress, wired.mac, 6), 0);
    EXPECT_EQ(memcmp(onAir[0].NicInfo.abMACAddress, wireless.mac, 6), 0);
    // The wired one was reachable until the second arrived; without the extended block
    // its status then falls back to the blank one.
    EXPECT_EQ(onWire[0].wFlags, PIF_NO_EXT_INFO);
    EXPECT_TRUE(IsBlankStatus(onWire[0].IfbStatus));
    EXPECT_EQ(onAir[0].wFlags, 0);
    EXPECT_EQ(CPrinterList::GetModelText(onAir[0]).toStdString(), "QX-WIRELESS")
        << "its status was asked by broadcast with its own MAC, so the other's reply was not taken";
}
