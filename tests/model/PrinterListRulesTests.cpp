// The store's add, address-conflict and update rules, as tables of cases.
#include <array>
#include <vector>

#include <gtest/gtest.h>

#include "FakeMainWindowLink.h"
#include "PrinterRecords.h"

using namespace modeltest;

namespace {

// The expected wFlags are compared exactly, so a flag that a case leaves out of its expected value
// must be clear in the stored record.
constexpr uint16_t R = PIF_REACHABLE;
constexpr uint16_t X = PIF_NO_EXT_INFO;
constexpr uint16_t B = PIF_NAME_MATCH_B;

// One AddPrinter call. The path may lie outside 0-3, because one case checks that such a call
// stores nothing.
struct Step {
    int path;
    STPRINTER_INFO rec;
};

// What one stored record must look like. A blank left at false is checked too: the case fails if
// the store wiped a status it should have kept.
struct Stored {
    int mac;
    uint16_t flags;      // exact wFlags of the stored record
    bool blank = false;  // the status was replaced by the blank status
};

struct RuleCase {
    const char* why;
    std::vector<Step> steps;
    // A path with an empty list must hold no record at all, so a record stored under the wrong
    // path fails the case.
    std::array<std::vector<Stored>, PATH_TYPE_COUNT> expect;  // per path, in store order
};

// A record with a chosen value in dwReserved, the only field that tells apart two replies that are
// otherwise equal.
STPRINTER_INFO Found(int mac, int ip, uint16_t flags, uint32_t target)
{
    STPRINTER_INFO rec = Record(mac, ip, flags);
    rec.NicInfo.dwReserved = target;
    return rec;
}

void ExpectStore(const CPrinterList& store, const RuleCase& c)
{
    for (int path = 0; path < PATH_TYPE_COUNT; ++path) {
        const auto& expect = c.expect[size_t(path)];
        // A wrong count leaves this helper before any index is read, but only this helper: the
        // caller's loop still runs the remaining cases.
        ASSERT_EQ(store.GetPrinterCount(path), int(expect.size())) << c.why << " (path " << path << ")";
        for (size_t i = 0; i < expect.size(); ++i) {
            STPRINTER_INFO got;
            store.GetPrinter(int(i), path, &got);
            EXPECT_EQ(MacOf(got), expect[i].mac) << c.why << " (path " << path << ", index " << i << ")";
            EXPECT_EQ(got.wFlags, expect[i].flags) << c.why << " (path " << path << ", index " << i << ")";
            EXPECT_EQ(HasBlankStatus(got), expect[i].blank) << c.why << " (path " << path << ", index " << i << ")";
        }
    }
}

class PrinterListRules : public ::testing::Test {
protected:
    // Gives the text that the board name cases compare with. The stores are locals of the test
    // bodies, so they are gone before this object is.
    FakeMainWindowLink m_window{{{STR_IFB_NAME_B, "Board-B"}}};
};

TEST_F(PrinterListRules, AddRule)
{
    const RuleCase cases[] = {
        {"a second reply of one interface on one path is dropped, the first stays as it was",
         {{0, Found(1, 5, R, 0xFFFFFFFF)}, {0, Found(1, 6, 0, 0x0A0000FF)}},
         {{{{1, R}}, {}, {}, {}}}},
        {"the same interface on the wired and the wireless path stays in both, no conflict",
         {{0, Record(1, 5)}, {1, Record(1, 5)}},
         {{{{1, R}}, {{1, R}}, {}, {}}}},
        {"two interfaces with one address on paths 0 and 1 both lose reachability",
         {{0, Record(1, 5)}, {1, Record(2, 5)}},
         {{{{1, 0}}, {{2, 0}}, {}, {}}}},
        {"without the extended block, a conflicting record shows the blank status, the later one too",
         {{0, Record(1, 5, R | X)}, {1, Record(2, 5, R | X)}},
         {{{{1, X, true}}, {{2, X, true}}, {}, {}}}},
        {"only the record without the extended block gets the blank status",
         {{0, Record(1, 5, R)}, {0, Record(2, 5, R | X)}},
         {{{{1, 0}, {2, X, true}}, {}, {}, {}}}},
        {"a third interface with the same address clears the flag of all three",
         {{0, Record(1, 5)}, {0, Record(2, 5)}, {1, Record(3, 5)}},
         {{{{1, 0}, {2, 0}}, {{3, 0}}, {}, {}}}},
        {"different addresses are no conflict",
         {{0, Record(1, 5)}, {0, Record(2, 6)}},
         {{{{1, R}, {2, R}}, {}, {}, {}}}},
        {"a dropped duplicate takes no part in the conflict rule",
         {{0, Record(1, 5)}, {0, Record(1, 6)}, {0, Record(2, 6)}},
         {{{{1, R}, {2, R}}, {}, {}, {}}}},
        {"USB and serial records are always reachable and leave network records alone",
         {{0, Record(1, 5)}, {2, Record(2, 5, 0)}, {3, Record(3, 5, 0)}},
         {{{{1, R}}, {}, {{2, R}}, {{3, R}}}}},
        {"a network record does not conflict with a USB record of the same address",
         {{2, Record(2, 5, 0)}, {0, Record(1, 5)}},
         {{{{1, R}}, {}, {{2, R}}, {}}}},
        {"path types outside 0-3 change nothing", {{4, Record(1, 5)}, {-1, Record(2, 5)}}, {{{}, {}, {}, {}}}},
        {"a board name equal to entry 10703, in any case, sets the name flag",
         {{0, Record(1, 5, R, "board-b")}, {2, Record(2, 6, 0, "BOARD-B")}},
         {{{{1, R | B}}, {}, {{2, R | B}}, {}}}},
        {"another board name, or none, does not",
         {{0, Record(1, 5, R, "Board-B2")}, {0, Record(2, 6, R, "")}},
         {{{{1, R}, {2, R}}, {}, {}, {}}}},
    };
    // Each case gets a new store, since records left from the case before would count as
    // duplicates or conflicts. The link is set before the first add, so the name text is there
    // when the records arrive.
    for (const RuleCase& c : cases) {
        CPrinterList store;
        store.SetWindowLink(&m_window);
        for (const Step& s : c.steps)
            store.AddPrinter(s.rec, s.path);
        ExpectStore(store, c);
    }
}

// ExpectStore does not look at dwReserved, so the table above cannot show which of two replies was
// kept; this test reads the field itself.
TEST_F(PrinterListRules, DuplicateKeepsTheDestinationOfTheFirstReply)
{
    CPrinterList store;
    store.SetWindowLink(&m_window);
    store.AddPrinter(Found(1, 5, R, 0xFFFFFFFF), 0);
    store.AddPrinter(Found(1, 5, R, 0x0A0000FF), 0);
    STPRINTER_INFO got;
    store.GetPrinter(0, 0, &got);
    EXPECT_EQ(got.NicInfo.dwReserved, 0xFFFFFFFFu);
}

// One UpdatePrinter call on a store filled by adds. The expectation covers the whole store,
// because an update can also change the flags of records it does not replace.
struct UpdateCase {
    const char* why;
    std::vector<Step> before;
    int index, path;
    STPRINTER_INFO info;
    bool replaced;
    std::array<std::vector<Stored>, PATH_TYPE_COUNT> expect;
};

TEST_F(PrinterListRules, UpdateRule)
{
    // The comparison has to leave out the record being replaced: otherwise writing device 1 back
    // with its own address 5 would clear its R. In the index = count case the refused record
    // carries address 5 as well, so device 1 keeping R shows that a refused update does not run
    // the conflict rule.
    const UpdateCase cases[] = {
        {"an update that takes another device's address makes both unreachable",
         {{0, Record(1, 5)}, {1, Record(2, 6)}},
         0,
         0,
         Record(1, 6),
         true,
         {{{{1, 0}}, {{2, 0}}, {}, {}}}},
        {"the record's own address and MAC are no conflict",
         {{0, Record(1, 5)}, {0, Record(2, 6)}},
         0,
         0,
         Record(1, 5, R | PIF_MARKED),
         true,
         {{{{1, R | PIF_MARKED}, {2, R}}, {}, {}, {}}}},
        {"the caller may clear reachability of a network record",
         {{0, Record(1, 5)}},
         0,
         0,
         Record(1, 5, 0),
         true,
         {{{{1, 0}}, {}, {}, {}}}},
        {"USB records stay reachable whatever the caller gives",
         {{2, Record(1, 5, 0)}},
         0,
         2,
         Record(1, 5, 0),
         true,
         {{{}, {}, {{1, R}}, {}}}},
        {"the update does not apply the board name rule",
         {{0, Record(1, 5)}},
         0,
         0,
         Record(1, 5, R, "Board-B"),
         true,
         {{{{1, R}}, {}, {}, {}}}},
        {"a conflicting update without the extended block gets the blank status",
         {{0, Record(1, 5)}, {0, Record(2, 6)}},
         1,
         0,
         Record(2, 5, R | X),
         true,
         {{{{1, 0}, {2, X, true}}, {}, {}, {}}}},
        {"index = count replaces nothing and leaves the others reachable",
         {{0, Record(1, 5)}},
         1,
         0,
         Record(2, 5),
         false,
         {{{{1, R}}, {}, {}, {}}}},
        {"a negative index replaces nothing",
         {{0, Record(1, 5)}},
         -1,
         0,
         Record(1, 9),
         false,
         {{{{1, R}}, {}, {}, {}}}},
        {"an invalid path replaces nothing", {{0, Record(1, 5)}}, 0, 4, Record(1, 9), false, {{{{1, R}}, {}, {}, {}}}},
    };
    for (const UpdateCase& c : cases) {
        CPrinterList store;
        store.SetWindowLink(&m_window);
        for (const Step& s : c.before)
            store.AddPrinter(s.rec, s.path);
        EXPECT_EQ(store.UpdatePrinter(c.index, c.path, c.info), c.replaced) << c.why;
        // ExpectStore reads only the reason and the expected lists, so the steps stay empty.
        ExpectStore(store, {c.why, {}, c.expect});
    }
}

TEST_F(PrinterListRules, SelectedOperationsFollowTheSharedValues)
{
    CPrinterList store;
    store.SetWindowLink(&m_window);
    store.AddPrinter(Record(1, 5), 2);
    store.AddPrinter(Record(2, 6), 2);
    // Index 1 on path 2 is the second record added, device 2.
    store.m_nSelPathType = 2;
    store.m_nSelIndex = 1;

    STPRINTER_INFO got;
    store.GetSelectedPrinter(&got);
    EXPECT_EQ(MacOf(got), 2);

    // The new record comes with flags 0, but path 2 is USB, so it is stored with R; marking it
    // then gives R | PIF_MARKED.
    EXPECT_TRUE(store.UpdateSelectedPrinter(Record(3, 7, 0)));
    store.MarkSelectedPrinter();
    store.GetPrinter(1, 2, &got);
    EXPECT_EQ(MacOf(got), 3);
    EXPECT_EQ(got.wFlags, R | PIF_MARKED);

    // Two records are stored, so index 2 is one past the end.
    store.m_nSelIndex = 2;
    EXPECT_FALSE(store.UpdateSelectedPrinter(Record(4, 8)));
}

}  // namespace
