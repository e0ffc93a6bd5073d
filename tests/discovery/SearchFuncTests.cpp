// The follow-up work for one discovery answer, against simulated devices on loopback.
// The destination that "found" a device is its own loopback address here: what the lab
// does with real broadcasts, these tests do by unicast, so nothing leaves the host.
#include <gtest/gtest.h>

#include <cstring>

#include "SearchTestSupport.h"
#include "discovery/SearchFunc.h"
#include "discovery/SearchPrnPos.h"

using namespace searchtest;
using testsupport::ToNetwork;

namespace {

// Function codes, paired with the request letter in the expected lists: the same code can go out
// as "Q" to the device itself or as "P" through the destination that found it.
constexpr uint32_t kNic = 0x00000000, kIfbInfo = 0x03000000, kIfbStatus = 0x03000001, kPrinterInfo = 0x02000001;

class SearchFunc : public SearchTest {};

// One device setup and what ProcessReply must make of it. The members after listed have defaults
// because the loop skips their checks for a device that is not listed.
struct ProcessRow {
    const char* why;
    std::function<void(sim::DeviceConfig&)> setup;
    // Compared as a whole list, so an extra retry, a missing request or a changed order fails the
    // row.
    Sent sent;  // follow-up requests the device receives, in order
    bool listed;
    int path = PATH_WIRED_LAN;
    int kind = INFO_KIND_IFB;
    // Compared for equality, not bit by bit: a row must name PIF_REACHABLE itself, and 0 stands
    // for a device whose unicast check went unanswered.
    uint16_t flags = 0;
    const char* status = "";
    const char* model = "";
};

// Each row starts one simulated device, hands ProcessReply a ready-made discovery answer and then
// compares three things: the requests the device logged, the record in the store and the number of
// window notifications.
TEST_F(SearchFunc, ProcessReplyAsksWhatTheDeviceOffersAndStoresIt)
{
    // The inner lambda captures by value because it runs long after level has returned; references
    // to l and caps would dangle by then.
    auto level = [](uint8_t l, uint32_t caps) {
        return [=](sim::DeviceConfig& d) {
            d.softwareLevel = l;
            d.capabilities = caps;
        };
    };
    // Wraps another setup, so the same device can be tried with and without an answer to unicast.
    // The wrapped setup runs first and the fault is added on top.
    auto elsewhere = [](std::function<void(sim::DeviceConfig&)> more) {
        return [=](sim::DeviceConfig& d) {
            more(d);
            d.faults.broadcastOnly = true;  // answers only "P": the unicast check goes unanswered
        };
    };
    // The name set here only decides whether the older board is accepted. The stored model text
    // comes from the follow-up query, which is why the QL-N100 row still expects QX-200.
    auto older = [](const char* model) {
        return [=](sim::DeviceConfig& d) {
            d.extended = false;
            d.model = model;
        };
    };
    // Capability 0x4 leads to the board status and 0x2 to the printer information; with both set
    // (0x6) only the board is asked. The levels sit next to their limits: 0x33 is 51, one short of
    // the 52 the short query needs, and 0x30 is 48, one short of the 49 for printer information.
    // When the short query fails twice, the long one follows, but only for a device reached by
    // unicast.
    const ProcessRow rows[] = {
        {"current board: short status query",
         level(0x37, 0x4),
         {{'Q', kNic}, {'Q', kIfbStatus}},
         true,
         PATH_WIRED_LAN,
         INFO_KIND_IFB,
         PIF_REACHABLE,
         "1",
         "QX-200"},
        {"level 0x33 skips the short query and is flagged",
         level(0x33, 0x6),
         {{'Q', kNic}, {'Q', kIfbInfo}},
         true,
         PATH_WIRED_LAN,
         INFO_KIND_IFB,
         PIF_REACHABLE | PIF_NO_EXT_INFO,
         "1",
         "QX-200"},
        {"short query refused twice: the long one",
         [](sim::DeviceConfig& d) { d.settings.board.statusResult = 0x8000; },
         {{'Q', kNic}, {'Q', kIfbStatus}, {'Q', kIfbStatus}, {'Q', kIfbInfo}},
         true,
         PATH_WIRED_LAN,
         INFO_KIND_IFB,
         PIF_REACHABLE,
         "1",
         "QX-200"},
        {"older board named QL: long query",
         older("QL-N100"),
         {{'Q', kNic}, {'Q', kIfbInfo}},
         true,
         PATH_WIRED_LAN,
         INFO_KIND_IFB,
         PIF_REACHABLE | PIF_NO_EXT_INFO,
         "1",
         "QX-200"},
        {"older board named ql: not listed", older("ql-n100"), {{'Q', kNic}}, false},
        {"hardware generation 1 of a wired board",
         [](sim::DeviceConfig& d) { d.hardwareVersion = 0x0105; },
         {{'Q', kNic}, {'Q', kIfbStatus}},
         true,
         PATH_WIRED_LAN,
         INFO_KIND_IFB,
         PIF_REACHABLE | PIF_OLD_WIRED,
         "1",
         "QX-200"},
        {"wireless board goes to the wireless path",
         [](sim::DeviceConfig& d) {
             // Same hardware version as in the row before, so the missing PIF_OLD_WIRED shows that
             // the flag depends on the board being wired and not on the version alone.
             d.wireless = true;
             d.hardwareVersion = 0x0105;
         },
         {{'Q', kNic}, {'Q', kIfbStatus}},
         true,
         PATH_WIRELESS_LAN,
         INFO_KIND_IFB,
         PIF_REACHABLE,
         "1",
         "QX-200"},
        {"board name of entry 10702 in another case",
         [](sim::DeviceConfig& d) { d.settings.board.name = "BOARD-a"; },
         {{'Q', kNic}, {'Q', kIfbStatus}},
         true,
         PATH_WIRED_LAN,
         INFO_KIND_IFB,
         PIF_REACHABLE | PIF_NAME_MATCH_A,
         "1",
         "QX-200"},
        {"printer information",
         level(0x37, 0x2),
         {{'Q', kNic}, {'Q', kPrinterInfo}},
         true,
         PATH_WIRED_LAN,
         INFO_KIND_MODEL,
         PIF_REACHABLE,
         "n/a",
         "QX-200"},
        {"printer information of a model not starting QX",
         [](sim::DeviceConfig& d) {
             // The model is known only from the reply, so the printer information query is still
             // expected in the list although the device is then dropped.
             d.capabilities = 0x2;
             d.settings.board.printerModel = "QM-90";
         },
         {{'Q', kNic}, {'Q', kPrinterInfo}},
         false},
        {"printer information below level 49 is not asked", level(0x30, 0x2), {{'Q', kNic}}, false},
        {"neither capability", level(0x37, 0x1), {{'Q', kNic}}, false},
        {"elsewhere: short query as P",
         elsewhere(level(0x37, 0x4)),
         {{'Q', kNic}, {'P', kIfbStatus}},
         true,
         PATH_WIRED_LAN,
         INFO_KIND_IFB,
         0,
         "1",
         "QX-200"},
        {"elsewhere without the short query: blank status, nothing asked",
         elsewhere(level(0x33, 0x4)),
         {{'Q', kNic}},
         true,
         PATH_WIRED_LAN,
         INFO_KIND_IFB,
         PIF_NO_EXT_INFO,
         "n/a",
         ""},
        {"elsewhere, older board: blank status",
         elsewhere(older("QL-N100")),
         {{'Q', kNic}},
         true,
         PATH_WIRED_LAN,
         INFO_KIND_IFB,
         PIF_NO_EXT_INFO,
         "n/a",
         ""},
        {"elsewhere: printer information as P",
         elsewhere(level(0x37, 0x2)),
         {{'Q', kNic}, {'P', kPrinterInfo}},
         true,
         PATH_WIRED_LAN,
         INFO_KIND_MODEL,
         0,
         "n/a",
         "QX-200"},
    };
    int index = 0;
    for (const ProcessRow& row : rows) {
        SCOPED_TRACE(row.why);
        sim::DeviceConfig d = Board(index++);
        // The setup has to come before StartDevices, which is given a copy of d; a later change
        // would not reach the running device.
        row.setup(d);
        StartDevices({d});
        const uint32_t target = ToNetwork(d.address);
        // The devices of earlier rows must be gone, or the count of stored records below would
        // include them.
        store.RemoveAll(15);
        // The counter runs on through all rows, so only the difference belongs to this one.
        const int postsBefore = window.posts();

        // The follow-ups are finished when this call returns, so the log and the store can be read
        // at once without waiting.
        CSearchFunc(store, nullptr).ProcessReply(AnswerOf(d, target));

        EXPECT_EQ(RequestsOf(d.name), row.sent);
        const auto wired = Stored(PATH_WIRED_LAN), wireless = Stored(PATH_WIRELESS_LAN);
        // Both paths are counted together here: a record on the wrong path passes this check and
        // fails the later one, which says so in its message.
        ASSERT_EQ(wired.size() + wireless.size(), row.listed ? 1u : 0u);
        EXPECT_EQ(window.posts() - postsBefore, row.listed ? 1 : 0);
        // Placed before the continue so that the device of an unlisted row is stopped as well.
        server().Stop();
        if (!row.listed)
            continue;
        const auto& stored = row.path == PATH_WIRED_LAN ? wired : wireless;
        ASSERT_EQ(stored.size(), 1u) << "on the wrong path";
        const STPRINTER_INFO& r = stored[0];
        EXPECT_EQ(r.nInfoKind, row.kind);
        EXPECT_EQ(r.wFlags, row.flags);
        EXPECT_EQ(r.NicInfo.dwIPAddress, target);
        // This field keeps the destination that found the device. It equals the device's address
        // only because these tests search by unicast; with a broadcast the two differ.
        EXPECT_EQ(r.NicInfo.dwReserved, target);
        EXPECT_EQ(std::memcmp(r.NicInfo.abMACAddress, d.mac, 6), 0);
        EXPECT_EQ(r.NicInfo.wHardwareVersion, d.hardwareVersion);
        EXPECT_EQ(store.StatusText(r), row.status);
        EXPECT_EQ(CPrinterList::GetModelText(r), row.model);
    }
}

TEST_F(SearchFunc, PrinterInformationBlocks)
{
    // The length field L is two more than the size of the first block: four bytes give L = 6, and
    // the L = 1 row comes to 1 - 2 = -1, which must be refused. An absent block is sent as L = 0,
    // not 2.
    struct Row {
        const char* why;
        sim::Bytes firstBlock;
        int32_t lengthField;  // -1: the block's length + 2
        std::string model;
        bool ok;
        uint16_t firstLength, modelOffset;
    } rows[] = {
        {"no first block: L = 0, the model text at the start", {}, -1, "QX-260-A1", true, 0, 0},
        {"a first block of four bytes", {1, 2, 3, 4}, -1, "QX-260", true, 4, 4},
        {"L = 1 gives a first block of -1 bytes", {}, 1, "QX-260", false, 0, 0},
        {"L beyond the datagram", {}, 600, "QX-260", false, 0, 0},
        {"blocks that do not fit the record", sim::Bytes(400, 0xAA), -1, std::string(120, 'X'), false, 0, 0},
    };
    int index = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        sim::DeviceConfig d = Board(index++);
        d.capabilities = 0x2;
        d.settings.board.printerModel = row.model;
        d.settings.printerInfo.firstBlock = row.firstBlock;
        d.settings.printerInfo.lengthField = row.lengthField;
        d.settings.printerInfo.infoByte = 0x12;
        // The two bytes differ, so a word read in the wrong byte order would come out as 0x5634
        // and fail.
        d.settings.printerInfo.infoWord = 0x3456;
        StartDevices({d});
        SEARCH_REPLY rec = AnswerOf(d, ToNetwork(d.address));

        CSearchFunc func(store, nullptr);
        ASSERT_EQ(func.QueryModelInfo(rec, true), row.ok);
        server().Stop();
        const MODEL_INFO& m = rec.modelInfo;
        // What a failed query leaves in modelInfo is not part of the contract tested here.
        if (!row.ok)
            continue;
        EXPECT_EQ(std::memcmp(m.abMACAddress, d.mac, 6), 0);
        EXPECT_EQ(m.bInfoByte, 0x12);
        EXPECT_EQ(m.wInfoWord, 0x3456);
        // The stored block length is L as received, 6 for the block of four bytes, while
        // wFirstLength holds the 4 that remain.
        EXPECT_EQ(m.wBlockLength, row.firstBlock.empty() ? 0 : row.firstBlock.size() + 2);
        EXPECT_EQ(m.wFirstLength, row.firstLength);
        EXPECT_EQ(m.wModelOffset, row.modelOffset);
        // The empty case is cut off first because data() of an empty vector may be null, which
        // memcmp must not be given even for a length of zero.
        EXPECT_TRUE(row.firstBlock.empty() || std::memcmp(m.abData, row.firstBlock.data(), row.firstBlock.size()) == 0);
        EXPECT_STREQ(reinterpret_cast<const char*>(m.abData + m.wModelOffset), row.model.c_str());
    }
}

// Being taken and succeeding are separate results: a device error word makes the board information
// query ignore the datagram, while the status query takes it as its reply and then reports
// failure.
TEST_F(SearchFunc, ExchangeTakesOnlyTheReplyToItsRequest)
{
    struct Row {
        const char* why;
        std::function<void(sim::DeviceConfig&)> fault;
        bool longQuery;  // the board information query, else the short status query
        bool byMac;      // sent as "P" with the MAC filter
        bool taken;      // a datagram was accepted as the reply
        bool ok;         // and the query succeeded
    } rows[] = {
        {"foreign datagrams first, then the reply", [](auto& d) { d.faults.foreignCount = 3; }, false, false, true,
         true},
        {"upper-case reply letter", [](auto& d) { d.faults.upperLetter = true; }, false, false, false, false},
        {"another lower-case letter", [](auto& d) { d.faults.wrongLetter = true; }, false, false, false, false},
        {"another function code", [](auto& d) { d.faults.wrongCode = true; }, false, false, false, false},
        {"board information with a device error word", [](auto& d) { d.faults.resultWord = 0xFF01; }, true, false,
         false, false},
        {"the same word on the status query is a reply, but no success", [](auto& d) { d.faults.resultWord = 0xFF01; },
         false, false, true, false},
        {"a reply too short for the MAC filter", [](auto& d) { d.faults.shortLength = 18; }, false, true, false, false},
        {"the MAC filter passes the device's own reply", [](auto&) {}, false, true, true, true},
    };
    int index = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        // The discovery answer is built from the configuration without the fault, so the fault
        // acts only on the exchange under test.
        const sim::DeviceConfig plain = Board(index++);
        sim::DeviceConfig d = plain;
        row.fault(d);
        StartDevices({d});
        SEARCH_REPLY rec = AnswerOf(plain, ToNetwork(d.address));
        CSearchFunc func(store, nullptr);
        // The flag of both queries means unicast: true sends "Q", false sends "P" and filters
        // replies by MAC. byMac therefore goes in negated, and it has no effect on a long query.
        const bool ok = row.longQuery ? func.QueryIfbStatusLong(rec, true) : func.QueryIfbStatusShort(rec, !row.byMac);
        EXPECT_EQ(ok, row.ok);
        // func is new for each row, so no sender from an earlier exchange can make this comparison
        // true by chance.
        EXPECT_EQ(func.LastReplyFrom() == rec.dwFrom, row.taken);
        server().Stop();
    }
}

// One CSearchFunc keeps its socket from one exchange to the next: a reply that comes too late
// for one device's query (after the 1 s timeout) arrives during the next device's exchange,
// before that device's own reply, and must not be taken for it.
TEST_F(SearchFunc, ALateReplyOfTheDeviceAskedBeforeIsNotTakenForTheNext)
{
    sim::DeviceConfig late = Board(0), next = Board(1);
    // Counted from the first query: it gives up at 1.0 s and the second device is asked; the late
    // reply arrives at 1.5 s, and the right one at 1.0 + 0.8 = 1.8 s, still before the second
    // timeout at 2.0 s.
    late.faults.delayMs = 1500;
    next.faults.delayMs = 800;
    StartDevices({late, next});
    SEARCH_REPLY lateRec = AnswerOf(late, ToNetwork(late.address));
    SEARCH_REPLY nextRec = AnswerOf(next, ToNetwork(next.address));
    // Both queries must go through this one object; a second one would have its own socket and
    // never see the late reply.
    CSearchFunc func(store, nullptr);
    EXPECT_FALSE(func.QueryIfbStatusShort(lateRec, true)) << "its reply comes after the timeout";
    EXPECT_TRUE(func.QueryIfbStatusShort(nextRec, true));
    EXPECT_EQ(func.LastReplyFrom(), nextRec.dwFrom);
    EXPECT_STREQ(nextRec.ifbStatus.szPrinterModel, next.settings.board.printerModel.c_str());
    server().Stop();
}

// A device that answers everything 1.5 s late (the timeout is 1 s): its reply to the first
// try of the status query arrives while the second try waits, and would pass every check
// of that try; the second try's own reply comes after its budget. So both tries fail and
// the device, unreachable, gets the blank status, whether the follow-ups run one exchange
// after the other or in a search's worker.
TEST_F(SearchFunc, ALateReplyToTheFirstTryIsNotTakenForTheSecond)
{
    const struct {
        const char* why;
        bool search;
    } rows[] = {{"one exchange after the other", false}, {"in a search's worker", true}};
    int index = 0;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.why);
        sim::DeviceConfig d = Board(index++);
        // With 1 s for each exchange, the check runs from 0 to 1 s and its reply comes at 1.5 s,
        // during the first status try. That try's reply comes at 2.5 s, during the second try,
        // whose own reply at 3.5 s is too late.
        d.faults.delayMs = 1500;
        StartDevices({d});
        store.RemoveAll(15);
        const uint32_t target = ToNetwork(d.address);
        if (row.search) {
            // The discovery answer is itself 1.5 s late and the three failing exchanges follow it,
            // so the record appears only after about 4.5 s and the wait has to outlast that. The
            // search is destroyed at the end of this block, before the store is read.
            CSearchPrnPos search(store);
            ASSERT_TRUE(search.StartSearch(target));
            ASSERT_TRUE(PumpUntil([&] { return Stored(PATH_WIRED_LAN).size() == 1; }, 8));
        } else {
            CSearchFunc(store, nullptr).ProcessReply(AnswerOf(d, target));
        }
        const std::vector<STPRINTER_INFO> stored = Stored(PATH_WIRED_LAN);
        ASSERT_EQ(stored.size(), 1u);
        EXPECT_EQ(stored[0].wFlags, 0) << "the check's reply came too late as well";
        EXPECT_EQ(store.StatusText(stored[0]), "n/a");
        EXPECT_EQ(CPrinterList::GetModelText(stored[0]), "");
        // No long query follows the two failed tries, unlike for a reachable device, because it
        // cannot be sent as "P".
        const Sent asked = {{'Q', kNic}, {'P', kIfbStatus}, {'P', kIfbStatus}};
        // Only a real search sends a discovery query, which comes first in the log; the direct run
        // starts from a made-up answer, so its log holds nothing but follow-ups.
        Sent followUps = RequestsOf(d.name);
        if (row.search)
            followUps.erase(followUps.begin());  // the discovery query
        EXPECT_EQ(followUps, asked);
        server().Stop();
    }
}

}  // namespace
