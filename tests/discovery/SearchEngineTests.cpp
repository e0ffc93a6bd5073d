// A whole search: the asynchronous socket, the worker and the store, against simulated
// devices on loopback. Each search is aimed at a device's own loopback address, which
// stands in for a broadcast destination; the real broadcasts run in the network lab.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <memory>

#include <QDeadlineTimer>
#include <QThread>

#include "DeviceSim/SimDevice.h"
#include "DeviceSim/SimWire.h"
#include "SearchTestSupport.h"
#include "discovery/SearchPrnPos.h"
#include "platform/BroadcastReceive.h"

using namespace searchtest;
using testsupport::ToNetwork;

namespace {

constexpr uint32_t kNic = 0x00000000, kIfbStatus = 0x03000001;

class SearchEngine : public SearchTest {
protected:
    std::unique_ptr<CSearchPrnPos> Search(const sim::DeviceConfig& toward)
    {
        auto search = std::make_unique<CSearchPrnPos>(store);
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
    [[maybe_unused]] auto searches = {Search(good), Search(letter), Search(code)};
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
    store.m_nSelPathType = PATH_USB;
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
    store.SetWindowLink(&patient);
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
    auto search = std::make_unique<CSearchPrnPos>(store);
    search.reset();  // never started: nothing to stop
    search = Search(d);
    ASSERT_TRUE(search->StartSearch(ToNetwork(d.address))) << "a second start replaces the worker";
    ASSERT_TRUE(PumpUntil([&] { return StoredCount() == 1; }));
}

TEST_F(SearchEngine, ABoardWhoseFollowUpsGoUnansweredHoldsUpNoBoardBehindIt)
{
    // A timeout far beyond the test's own limit: the silent board's status query never
    // ends by itself, so the board behind it is stored only if their follow-ups overlap.
    FakeMainWindowLink patient(WindowStrings(), 3600);
    store.SetWindowLink(&patient);
    sim::DeviceConfig silent = Board(0), live = Board(1);
    silent.faults.discoveryOnly = true;  // its answer comes first and is queued first
    live.address = silent.address;
    StartDevices({silent, live});
    auto search = Search(silent);
    // The silent board's worker may send its status query only after the live board is
    // stored: both are awaited, and the silent board never gets past that first try.
    ASSERT_TRUE(
        PumpUntil([&] { return StoredCount() == 1 && server().CountRequests(silent.name, kIfbStatus, 'P') > 0; }));
    EXPECT_EQ(server().CountRequests(silent.name, kIfbStatus, 'P'), 1) << "still waiting in its first status try";

    search.reset();  // the stop wakes the silent board's wait at once

    const std::vector<STPRINTER_INFO> stored = Stored(PATH_WIRED_LAN);
    ASSERT_EQ(stored.size(), 1u) << "an answer cut short by the stop is not stored";
    EXPECT_EQ(memcmp(stored[0].NicInfo.abMACAddress, live.mac, 6), 0);
    EXPECT_EQ(stored[0].wFlags, PIF_REACHABLE);
    EXPECT_EQ(patient.posts(), 1);
}

// Two searches at once, each on a thread of its own with its own event loop, fill each the
// store it was given: neither store holds the other search's device.
TEST_F(SearchEngine, SearchesOnTwoThreadsFillOnlyTheirOwnStores)
{
    const sim::DeviceConfig devices[] = {Board(0), Board(1)};
    StartDevices({devices[0], devices[1]});
    CPrinterList stores[2];
    auto searchInto = [&](int which) {
        return QThread::create([&, which] {
            CSearchPrnPos search(stores[which]);
            ASSERT_TRUE(search.StartSearch(ToNetwork(devices[which].address)));
            ASSERT_TRUE(PumpUntil([&] { return stores[which].GetPrinterCount(PATH_WIRED_LAN) > 0; }));
            search.FinishAnswers();
            search.WaitForWorker();
        });
    };
    std::unique_ptr<QThread> threads[] = {std::unique_ptr<QThread>(searchInto(0)),
                                          std::unique_ptr<QThread>(searchInto(1))};
    for (auto& thread : threads)
        thread->start();
    for (auto& thread : threads)
        ASSERT_TRUE(thread->wait(QDeadlineTimer(20'000)));

    for (int which : {0, 1}) {
        SCOPED_TRACE(devices[which].name);
        const std::vector<STPRINTER_INFO> stored = searchtest::Stored(stores[which], PATH_WIRED_LAN);
        ASSERT_EQ(stored.size(), 1u);
        EXPECT_EQ(memcmp(stored[0].NicInfo.abMACAddress, devices[which].mac, 6), 0);
        EXPECT_EQ(stores[which].GetPrinterCount(PATH_WIRELESS_LAN), 0);
    }
    EXPECT_EQ(StoredCount(), 0u) << "the fixture's store is no search's";
}

// Sends the discovery answer of each device to the search socket, from the device's own
// address, all before the search's thread reads any of them.
void SendAnswers(const CSearchPrnPos& search, const std::vector<sim::DeviceConfig>& devices)
{
    const sim::Bytes query = sim::BuildReply('P', 0, 0, {});
    for (const sim::DeviceConfig& d : devices) {
        const int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        sockaddr_in local{}, to{};
        local.sin_family = to.sin_family = AF_INET;
        local.sin_addr.s_addr = ToNetwork(d.address);
        to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        to.sin_port = htons(search.LocalPort());
        const sim::Bytes answer = sim::SimDevice(d).Handle(query.data(), query.size()).back().datagram;
        ASSERT_EQ(bind(fd, reinterpret_cast<const sockaddr*>(&local), sizeof local), 0) << d.address;
        ASSERT_EQ(sendto(fd, answer.data(), answer.size(), 0, reinterpret_cast<const sockaddr*>(&to), sizeof to),
                  ssize_t(answer.size()));
        close(fd);
    }
}

TEST_F(SearchEngine, AnswersThatArriveTogetherGetFollowUpsOfTheirOwn)
{
    // One board is stored first, so the search's workers wait idle for the next answer.
    // Then three silent boards and a live one answer at once: the live board behind the
    // silent ones must have its exchanges in flight beside theirs, not after them.
    FakeMainWindowLink patient(WindowStrings(), 3600);
    store.SetWindowLink(&patient);
    sim::DeviceConfig first = Board(0), last = Board(4);
    std::vector<sim::DeviceConfig> burst = {Board(1), Board(2), Board(3)};
    for (sim::DeviceConfig& d : burst)
        d.faults.discoveryOnly = true;
    StartDevices({first, burst[0], burst[1], burst[2], last});
    auto search = Search(first);
    ASSERT_TRUE(PumpUntil([&] { return StoredCount() == 1; }));

    burst.push_back(last);
    SendAnswers(*search, burst);
    ASSERT_TRUE(PumpUntil([&] { return StoredCount() == 2; }));
    search.reset();
    EXPECT_EQ(Stored(PATH_WIRED_LAN).at(1).NicInfo.dwIPAddress, ToNetwork(last.address));
}

TEST_F(SearchEngine, TheSearchSocketHoldsAThousandAnswersAndCountsWhatTheSystemDrops)
{
    const sim::DeviceConfig nobody = Board();  // no device answers there
    auto search = Search(nobody);
    const bool root = geteuid() == 0;
    if (root) {
        EXPECT_GE(search->ReceiveBufferBytes(), kBoardsPerDestination * kKernelBytesPerAnswer);
    }

    // Datagrams of a discovery answer's size that fail the magic check, so the search
    // drops them unqueued; the event loop does not run while they are sent. They go in
    // small bursts, so the loopback device, which every test shares, never queues many.
    const int sender = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(sender, 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    to.sin_port = htons(search->LocalPort());
    const uint8_t datagram[200] = {'X'};
    auto send = [&](int count) {
        for (int i = 0; i < count; ++i) {
            ASSERT_EQ(sendto(sender, datagram, sizeof datagram, 0, reinterpret_cast<const sockaddr*>(&to), sizeof to),
                      ssize_t(sizeof datagram));
            if (i % 50 == 49)
                usleep(500);
        }
    };
    send(kBoardsPerDestination);
    if (root) {
        EXPECT_EQ(search->DroppedDatagrams(), 0u) << "the answers of a thousand boards fit";
    }

    // With the buffer shrunk to the least the kernel allows, a few more overflow it.
    const int least = 1;
    ASSERT_EQ(setsockopt(search->Descriptor(), SOL_SOCKET, SO_RCVBUF, &least, sizeof least), 0);
    constexpr int kBeyond = 200;
    send(kBeyond);
    close(sender);
    const uint64_t dropped = search->DroppedDatagrams();
    if (root)
        EXPECT_EQ(dropped, uint64_t(kBeyond)) << "every one that did not fit is counted";
    else
        EXPECT_GE(dropped, uint64_t(kBeyond));

    PumpUntil([] { return false; }, 1);  // the search reads what the kernel kept
    EXPECT_EQ(search->DroppedDatagrams(), dropped) << "reading drops nothing more";
    search->FinishAnswers();
    search->WaitForWorker();
    EXPECT_EQ(search->DroppedDatagrams(), dropped) << "the count outlives the socket";
    EXPECT_EQ(StoredCount(), 0u);
}

}  // namespace
