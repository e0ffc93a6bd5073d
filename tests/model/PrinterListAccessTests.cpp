// Reading, marking and emptying the store, and the texts it derives from a record.
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "FakeMainWindowLink.h"
#include "PrinterRecords.h"

using namespace modeltest;

namespace {

// Exercises the printer store from the caller's side: records are added to one of its paths, then
// read back as copies, marked or removed by path. The later tests turn to the texts taken from a
// record, where the record's kind decides which part of it is read, and to the names that a store
// gets from its window. Stores are local to a test or even to a single case, so nothing carries
// over.
TEST(PrinterListAccess, InvalidReadsLeaveTheOutputUntouched)
{
    CPrinterList store;
    store.AddPrinter(Record(1, 5), 0);
    const struct {
        const char* why;
        int index, path;
    } cases[] = {
        {"index = count", 1, 0},
        {"negative index", -1, 0},
        {"empty path", 0, 1},
        {"path type 4", 0, 4},
    };
    for (const auto& c : cases) {
        // Filled afresh for each case with a MAC and a flag that the stored record does not have,
        // so any write to the output shows up.
        STPRINTER_INFO out = Record(9, 9, PIF_MARKED);
        store.GetPrinter(c.index, c.path, &out);
        EXPECT_EQ(MacOf(out), 9) << c.why;
        EXPECT_EQ(out.wFlags, PIF_MARKED) << c.why;
    }
    EXPECT_EQ(store.GetPrinterCount(4), 0);
    EXPECT_EQ(store.GetPrinterCount(-1), 0);
    store.GetPrinter(0, 0, nullptr);  // no output record: nothing happens
}

TEST(PrinterListAccess, CopiesStayValidAfterTheStoreChanges)
{
    CPrinterList store;
    STPRINTER_INFO rec = Record(1, 5);
    rec.strPortName = "/dev/usb/lp0";
    store.AddPrinter(rec, 2);
    STPRINTER_INFO copy;
    store.GetPrinter(0, 2, &copy);
    // Marking and emptying come after the read on purpose: the copy must keep its port name and
    // must not gain the mark.
    store.MarkPrinter(0, 2);
    store.RemoveAll(15);
    EXPECT_EQ(copy.strPortName, "/dev/usb/lp0");
    EXPECT_EQ(copy.wFlags, PIF_REACHABLE);
}

TEST(PrinterListAccess, MarkSetsOnlyTheNamedRecord)
{
    CPrinterList store;
    store.AddPrinter(Record(1, 5), 0);
    store.AddPrinter(Record(2, 6), 0);
    // The index comes first and the path second. The mark is added to the flags already there, so
    // the record stays reachable.
    store.MarkPrinter(1, 0);
    store.MarkPrinter(2, 0);  // index = count
    store.MarkPrinter(0, 4);  // invalid path
    STPRINTER_INFO a, b;
    store.GetPrinter(0, 0, &a);
    store.GetPrinter(1, 0, &b);
    EXPECT_EQ(a.wFlags, PIF_REACHABLE);
    EXPECT_EQ(b.wFlags, PIF_REACHABLE | PIF_MARKED);
}

TEST(PrinterListAccess, RemoveAllEmptiesThePathsOfTheMask)
{
    // Bit n of the mask stands for path n: 6 is binary 0110, which empties paths 1 and 2 and
    // leaves one record each in paths 0 and 3.
    const struct {
        const char* why;
        unsigned mask;
        int left[PATH_TYPE_COUNT];
    } cases[] = {
        {"bit 0 is the wired path only", 1, {0, 1, 1, 1}},
        {"15 empties all four", 15, {0, 0, 0, 0}},
        {"wireless and USB", 6, {1, 0, 0, 1}},
        {"serial", 8, {1, 1, 1, 0}},
        {"no bit", 0, {1, 1, 1, 1}},
        {"bits above the four paths", 0xF0, {1, 1, 1, 1}},
    };
    for (const auto& c : cases) {
        CPrinterList store;
        for (int path = 0; path < PATH_TYPE_COUNT; ++path)
            store.AddPrinter(Record(path + 1, path + 1), path);
        store.RemoveAll(c.mask);
        for (int path = 0; path < PATH_TYPE_COUNT; ++path)
            EXPECT_EQ(store.GetPrinterCount(path), c.left[path]) << c.why << " (path " << path << ")";
    }
}

// Builds a model record from raw bytes. The copy is cut at the size of the data field, but the
// offset is stored as given, so that cases can point at or beyond the end of the data.
STPRINTER_INFO ModelRecord(const std::string& data, uint16_t offset)
{
    STPRINTER_INFO rec;
    rec.nInfoKind = INFO_KIND_MODEL;
    memcpy(rec.ModelInfo.abData, data.data(), std::min(data.size(), sizeof rec.ModelInfo.abData));
    rec.ModelInfo.wModelOffset = offset;
    return rec;
}

TEST(PrinterListTexts, ModelText)
{
    std::string full(MODEL_INFO_DATA, 'Q');  // no terminator anywhere
    STPRINTER_INFO board = Record(1, 5);
    memset(board.IfbStatus.szPrinterModel, 'M', sizeof board.IfbStatus.szPrinterModel);
    STPRINTER_INFO none = Record(1, 5);
    none.nInfoKind = INFO_KIND_NONE;

    // Strings with a zero inside are built with an explicit length, as a plain literal would end
    // there. In the first case offset 3 skips three bytes, the text QX-200 follows, and the zero
    // after it keeps "junk" out. With the full buffer, an offset 3 below its size leaves exactly
    // three characters.
    const struct {
        const char* why;
        STPRINTER_INFO rec;
        QString expect;
    } cases[] = {
        {"kind 2: the text at the model offset", ModelRecord(std::string("\x01\x02\x03QX-200\0junk", 14), 3), "QX-200"},
        {"kind 2 with offset 0", ModelRecord(std::string("QX-1\0", 5), 0), "QX-1"},
        {"kind 2: an unterminated text stops at the end of the data", ModelRecord(full, MODEL_INFO_DATA - 3), "QQQ"},
        {"kind 2: an offset at the end of the data gives no text", ModelRecord(full, MODEL_INFO_DATA), ""},
        {"kind 2: an offset past the data gives no text", ModelRecord(full, 0xFFFF), ""},
        {"kind 4: the printer model of the board status", Record(1, 5), "RECEIPT-80"},
        {"kind 4: an unterminated model stops at the end of its field", board, QString(129, 'M')},
        {"kind 0: no text", none, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CPrinterList::GetModelText(c.rec), c.expect) << c.why;
}

TEST(PrinterListTexts, StatusText)
{
    // The kind is set apart from the status byte, so the last two cases can hold a usable 5 and
    // still have to give the caller's fallback text.
    auto withStatus = [](int32_t kind, uint8_t byte1) {
        STPRINTER_INFO rec = Record(1, 5);
        rec.nInfoKind = kind;
        rec.IfbStatus.abStatus[1] = byte1;
        return rec;
    };
    const struct {
        const char* why;
        STPRINTER_INFO rec;
        QString expect;
    } cases[] = {
        {"kind 4, byte 1 = 0", withStatus(INFO_KIND_IFB, 0), "0"},
        {"kind 4, byte 1 = 200", withStatus(INFO_KIND_IFB, 200), "200"},
        {"kind 4, byte 1 = 0xFF means no value", withStatus(INFO_KIND_IFB, 0xFF), "---"},
        {"kind 2 carries no status", withStatus(INFO_KIND_MODEL, 5), "---"},
        {"kind 0 carries no status", withStatus(INFO_KIND_NONE, 5), "---"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CPrinterList::GetStatusText(c.rec, "---"), c.expect) << c.why;
}

TEST(PrinterListTexts, WithoutAWindowTextsAreEmptyAndNoNameMatches)
{
    CPrinterList store;
    ASSERT_EQ(store.WindowLink(), nullptr);
    STPRINTER_INFO rec = Record(1, 5, PIF_REACHABLE, "");
    rec.IfbStatus.abStatus[1] = 0xFF;
    EXPECT_EQ(store.WindowString(STR_NO_STATUS), "");

    // An empty board name must not match the empty text of a missing entry.
    store.AddPrinter(rec, 0);
    // If two empty texts counted as equal, the stored record would carry a name-match flag here
    // besides PIF_REACHABLE.
    STPRINTER_INFO got;
    store.GetPrinter(0, 0, &got);
    EXPECT_EQ(got.wFlags, PIF_REACHABLE);
    EXPECT_FALSE(IfbNameMatches(rec.IfbStatus, store.WindowString(STR_IFB_NAME_A)));

    // Only the first name is in the table. "BOARD-a" matches "Board-A" because letter case is
    // ignored, while the lookup of the second name gives an empty text, which matches nothing.
    FakeMainWindowLink window{{{STR_IFB_NAME_A, "Board-A"}}};
    store.SetWindowLink(&window);
    strcpy(rec.IfbStatus.szInterfaceName, "BOARD-a");
    EXPECT_TRUE(IfbNameMatches(rec.IfbStatus, store.WindowString(STR_IFB_NAME_A)));
    EXPECT_FALSE(IfbNameMatches(rec.IfbStatus, store.WindowString(STR_IFB_NAME_B)));
}

TEST(PrinterListTexts, EachStoreAsksOnlyTheWindowThatShowsIt)
{
    // Both windows answer the same string number with different names, and both stores get the
    // same record. A link shared between the stores would give them the same flag, and one of the
    // two checks would fail.
    FakeMainWindowLink first{{{STR_IFB_NAME_B, "Board-B"}}};
    FakeMainWindowLink second{{{STR_IFB_NAME_B, "Other"}}};
    CPrinterList one, two;
    one.SetWindowLink(&first);
    two.SetWindowLink(&second);
    STPRINTER_INFO rec = Record(1, 5, PIF_REACHABLE, "");
    strcpy(rec.IfbStatus.szInterfaceName, "board-b");
    one.AddPrinter(rec, 0);
    two.AddPrinter(rec, 0);
    STPRINTER_INFO got;
    one.GetPrinter(0, 0, &got);
    EXPECT_TRUE(got.wFlags & PIF_NAME_MATCH_B) << "the first store's window names the board";
    two.GetPrinter(0, 0, &got);
    EXPECT_FALSE(got.wFlags & PIF_NAME_MATCH_B) << "the second store's window names another";
}

}  // namespace
