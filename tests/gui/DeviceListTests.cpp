// The device list and the path tree of the real main window: the cell texts, the refresh
// rules (changed cells only, rebuild in store order, the selection and the focus), the path
// switch with its status pane, the tree of a path set, what a tree selection posts, the
// header sort with its three comparisons, and Enter and double click on a row.
#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <arpa/inet.h>

#include <cstring>

#include "QtPrinters.h"
#include "ShellFixture.h"
#include "app/LeftView.h"
#include "app/ListSorting.h"
#include "app/NetConfigView.h"
#include "app/UpdateDeviceListEvent.h"
#include "model/PrinterList.h"

using namespace kestrone;
using namespace kestrone::testing;

namespace {

// One test device in short form: Record() turns it into a store record and Add() puts it in the
// store. Members left out of a braced list take the defaults here, so a case with only an address
// and a MAC is an unmarked device without board status or model.
struct Device {
    const char* address;
    uint8_t mac[6];
    int status = -1;  // board status byte 1; -1: a record without board status
    const char* model = "";
    // Not part of the record: Record() ignores it, and Add() applies it once the device is in the
    // store.
    bool marked = false;
};

// A status of 0 is a real one, so only a negative value skips the board part. Skipping it also
// drops the model, which is copied in the same branch.
STPRINTER_INFO Record(const Device& d)
{
    STPRINTER_INFO info;
    info.NicInfo.dwIPAddress = inet_addr(d.address);
    std::memcpy(info.NicInfo.abMACAddress, d.mac, 6);
    if (d.status >= 0) {
        info.nInfoKind = INFO_KIND_IFB;
        info.IfbStatus.abStatus[1] = uint8_t(d.status);
        // Copies at most one character less than the field holds, so its last byte is not written.
        // strncpy fills the rest of that length with zeros after a shorter text.
        std::strncpy(info.IfbStatus.szPrinterModel, d.model, sizeof info.IfbStatus.szPrinterModel - 1);
    }
    return info;
}

// Counts the list updates posted to the main window.
class PostedUpdates : public QObject {
public:
    // As an event filter on the frame it sees each event before the frame does. Qt drops the
    // filter when this object is destroyed, so a local in a test body needs no removal.
    explicit PostedUpdates(QObject* frame) { frame->installEventFilter(this); }
    std::vector<int> paths;

protected:
    // Returning false lets the frame go on to handle the update. Paths are noted on delivery, not
    // on posting, so a test has to process events before it reads them.
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == CUpdateDeviceListEvent::EventType())
            paths.push_back(static_cast<CUpdateDeviceListEvent*>(event)->Path());
        return false;
    }
};

// The tests fill the global store through Add() and then bring the window up to date with
// RefreshList(), RebuildPathTree() or a click in the tree. Rows are read back in display order,
// and StoreIndex() leads from a row to its record once a sort has moved it.
class DeviceList : public ShellTest {
protected:
    // The store is global and outlives the window, so without this the devices of one test would
    // show up in the next. The mask 0xF has one bit for each of the four paths.
    void TearDown() override { g_printerList.RemoveAll(0xF); }

    void Add(const Device& d, int path = PATH_WIRED_LAN)
    {
        g_printerList.AddPrinter(Record(d), path);
        // The mark goes by index, and count - 1 is the record just added, as the store appends.
        if (d.marked)
            g_printerList.MarkPrinter(g_printerList.GetPrinterCount(path) - 1, path);
    }
    CNetConfigView& List() const { return *Frame().ListView(); }
    QStringList Column(int column) const
    {
        QStringList texts;
        for (int row = 0; row < List().RowCount(); ++row)
            texts << List().topLevelItem(row)->text(column);
        return texts;
    }
    // Reads the cells of a display row, which is the store index only while the list is unsorted.
    // The row must exist, since the item is used without a null check.
    QStringList Row(int row) const
    {
        QStringList texts;
        for (int column = 0; column < CNetConfigView::kColumnCount; ++column)
            texts << List().topLevelItem(row)->text(column);
        return texts;
    }
    // visualItemRect() is in viewport coordinates, so the click goes to the viewport and not to
    // the list widget. A real click also goes through the list's own selection handling, which a
    // direct setSelected() would bypass.
    void Select(int row)
    {
        QTreeWidgetItem* item = List().topLevelItem(row);
        QTest::mouseClick(List().viewport(), Qt::LeftButton, {}, List().visualItemRect(item).center());
    }
    // Aims at the middle of the section: position plus half the width. Near an edge the press
    // could grab the resize handle instead of sorting.
    void ClickHeader(int column)
    {
        QHeaderView* header = List().header();
        const QPoint at(header->sectionViewportPosition(column) + header->sectionSize(column) / 2,
                        header->height() / 2);
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, at);
    }
    // The path items are children of the root, so the search has to be recursive. With several
    // equal texts the first match is returned, and with none value(0) gives a null pointer.
    QTreeWidgetItem* TreeItem(const QString& text) const
    {
        const QList<QTreeWidgetItem*> found =
            Frame().LeftView()->findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
        return found.value(0);
    }
    // A selection in the tree only posts an update for the frame. The events are processed before
    // returning, so callers can check the new path, pane and rows at once.
    void ClickTree(QTreeWidgetItem* item)
    {
        CLeftView* tree = Frame().LeftView();
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(item).center());
        QApplication::processEvents();  // the posted update
    }
    QString Pane(int pane) const { return Frame().StatusPane(pane)->text(); }
};

}  // namespace

TEST_F(DeviceList, CellsShowAddressMacStatusAndModelAsTheStoreHasThem)
{
    ASSERT_TRUE(Start());
    struct Case {
        Device device;
        QStringList row;
        const char* why;
    };
    const Case cases[] = {
        {{"192.168.1.20", {0x02, 0x1a, 0x3c, 0x4d, 0x5e, 0x6f}, 7, "QX-210"},
         {"192.168.1.20", "021A3C4D5E6F", "7", "QX-210"},
         "octets in order, MAC in upper case without separators, the board status number and model"},
        {{"10.0.0.1", {0x00, 0x80, 0x92, 0x0a, 0x0b, 0x0c}},
         {"10.0.0.1", "0080920A0B0C", English(10301), ""},
         "no board status: entry 10301 and no model"},
        {{"10.0.0.2", {0x00, 0x80, 0x92, 0x0a, 0x0b, 0x0d}, 0, "QM-5", true},
         {English(10300), "0080920A0B0D", "0", "QM-5"},
         "a marked record shows entry 10300 in place of its address"},
    };
    // All devices go in before the single refresh, so row i belongs to case i and the loop below
    // can compare by index.
    for (const Case& c : cases)
        Add(c.device);
    Frame().RefreshList(PATH_WIRED_LAN);
    // Fatal on purpose: with fewer rows, topLevelItem() would return null in the loop below.
    ASSERT_EQ(List().RowCount(), int(std::size(cases)));
    for (int row = 0; row < int(std::size(cases)); ++row) {
        EXPECT_EQ(Row(row), cases[row].row) << cases[row].why;
        EXPECT_EQ(List().StoreIndex(row), row) << "rows in store order";
        EXPECT_FALSE(List().topLevelItem(row)->icon(0).isNull()) << "the device icon";
    }
    EXPECT_EQ(Frame().ImageList().size(), 6) << "root, four paths, device row";
}

TEST_F(DeviceList, RefreshesRewriteOnlyChangedCellsKeepTheSelectionAndANewDeviceClearsIt)
{
    ASSERT_TRUE(Start());
    Add({"192.168.1.20", {0, 0x80, 0x92, 0, 0, 1}, 1, "QX-210"});
    Add({"192.168.1.21", {0, 0x80, 0x92, 0, 0, 2}, 1, "QX-210"});
    Frame().RefreshList(PATH_WIRED_LAN);
    // Focus and selection are two states here: a fresh list has its current index on row 0 while
    // SelectedRow() is still -1.
    EXPECT_EQ(List().currentIndex().row(), 0) << "the first row has the focus";
    EXPECT_EQ(List().SelectedRow(), -1) << "and is not selected";

    Select(1);
    ASSERT_EQ(List().SelectedRow(), 1);
    // Connected after the first fill and the click, so it counts rewrites by later refreshes only.
    // The count is not reset: it is 0 after two idle refreshes and 1 after the mark.
    QSignalSpy rewritten(List().model(), &QAbstractItemModel::dataChanged);
    Frame().RefreshList(PATH_WIRED_LAN);
    Frame().RefreshList(PATH_WIRED_LAN);
    EXPECT_EQ(rewritten.count(), 0) << "nothing changed, nothing is rewritten";
    EXPECT_EQ(List().SelectedRow(), 1) << "two refreshes keep the selection";

    g_printerList.MarkPrinter(0, PATH_WIRED_LAN);
    Frame().RefreshList(PATH_WIRED_LAN);
    EXPECT_EQ(rewritten.count(), 1) << "only the marked address cell";
    EXPECT_EQ(Column(0), (QStringList{English(10300), "192.168.1.21"}));
    EXPECT_EQ(List().SelectedRow(), 1);

    // The count goes from 2 to 3. This is the case that rebuilds the rows, which drops the
    // selection and puts the focus back on row 0.
    Add({"192.168.1.22", {0, 0x80, 0x92, 0, 0, 3}});
    Frame().RefreshList(PATH_WIRED_LAN);
    EXPECT_EQ(Column(0), (QStringList{English(10300), "192.168.1.21", "192.168.1.22"}));
    EXPECT_EQ(List().SelectedRow(), -1) << "a third device rebuilds the list";
    EXPECT_EQ(List().currentIndex().row(), 0);
}

TEST_F(DeviceList, SwitchingFromWiredToUsbShowsTheUsbDevicesAndTheirPathName)
{
    ASSERT_TRUE(Start());
    // Two wired devices against one on USB: a wired row left behind by the switch would show up as
    // an extra entry in the column.
    Add({"192.168.1.20", {0, 0x80, 0x92, 0, 0, 1}});
    Add({"192.168.1.21", {0, 0x80, 0x92, 0, 0, 2}});
    Add({"10.1.1.1", {0, 0x80, 0x92, 0, 1, 1}}, PATH_USB);
    Frame().RefreshList(PATH_WIRED_LAN);
    EXPECT_EQ(Pane(1), English(40005));
    ASSERT_EQ(List().RowCount(), 2);

    ClickTree(TreeItem(English(10202)));
    EXPECT_EQ(g_printerList.m_nSelPathType, PATH_USB);
    EXPECT_EQ(Pane(1), English(40002));
    EXPECT_EQ(Column(0), QStringList{"10.1.1.1"}) << "the wired rows are gone";
}

TEST_F(DeviceList, TreeOfThePathSetSelectsTheSavedPathAndOnlyPathItemsPost)
{
    ASSERT_TRUE(Start());
    Add({"10.1.1.1", {0, 0x80, 0x92, 0, 1, 1}}, PATH_USB);
    Frame().Settings().m_nSearchPaths = 0x6;  // wireless and USB
    g_printerList.m_nSelPathType = PATH_USB;  // as saved from before
    // Installed before the rebuild, because the rebuild itself selects an item and that selection
    // posts the first update.
    PostedUpdates posted(&Frame());
    Frame().RebuildPathTree();
    // Delivers the update posted by the rebuild. No RefreshList() is called in this test, so the
    // USB row checked below gets into the list through that update.
    QApplication::processEvents();

    QTreeWidgetItem* root = Frame().LeftView()->Root();
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->text(0), English(10200));
    ASSERT_EQ(root->childCount(), 2);
    EXPECT_EQ(root->child(0)->text(0), English(10201));
    EXPECT_EQ(root->child(1)->text(0), English(10202));
    EXPECT_EQ(Frame().LeftView()->currentItem(), root->child(1)) << "the saved path, present in the set";
    EXPECT_EQ(Pane(1), English(40002));
    EXPECT_EQ(posted.paths, std::vector<int>{PATH_USB});
    EXPECT_EQ(Column(0), QStringList{"10.1.1.1"});

    // Emptied so that the next two checks see only what the clicks post. The root adds nothing,
    // which leaves the wireless path as the single entry after the second click.
    posted.paths.clear();
    ClickTree(root);
    EXPECT_TRUE(posted.paths.empty()) << "the root posts nothing";
    EXPECT_EQ(g_printerList.m_nSelPathType, PATH_USB);
    EXPECT_EQ(List().RowCount(), 1) << "the list keeps its path";

    ClickTree(root->child(0));
    EXPECT_EQ(posted.paths, std::vector<int>{PATH_WIRELESS_LAN});
    EXPECT_EQ(Pane(1), English(40003));
}

TEST_F(DeviceList, WirelessItemNamedLikeTheWiredOneShowsTheWiredList)
{
    // Entries 10201 (wireless) and 10203 (wired) get the same text. The clicked item is matched to
    // a path by its text, so the two cannot be told apart. The file has to be written before
    // Start() loads it.
    std::string file = "[String Table]\n10200=\"Root\"\n10201=\"LAN\"\n10202=\"USB\"\n10203=\"LAN\"\n";
    m_program.WriteStringFile("EN", file);
    ASSERT_TRUE(Start());
    Add({"192.168.1.20", {0, 0x80, 0x92, 0, 0, 1}}, PATH_WIRED_LAN);
    Add({"192.168.2.20", {0, 0x80, 0x92, 0, 0, 2}}, PATH_WIRELESS_LAN);
    QTreeWidgetItem* root = Frame().LeftView()->Root();
    ASSERT_EQ(root->childCount(), 3);  // the default path set: wired, wireless, USB
    // Moves away from the wired path first. Without this click the path would be wired from the
    // start, and the check below would pass even if the wireless item did nothing.
    ClickTree(root->child(2));
    ClickTree(root->child(1));  // the wireless item
    EXPECT_EQ(g_printerList.m_nSelPathType, PATH_WIRED_LAN) << "the first equal text wins";
    EXPECT_EQ(Column(0), QStringList{"192.168.1.20"});
}

TEST(ListSorting, ComparisonsOfTheThreeKinds)
{
    struct Case {
        int column;
        const char* a;
        const char* b;
        int ascending;  // the comparison's sign, ascending
        const char* why;
    };
    const Case cases[] = {
        {0, "10.0.0.2", "10.0.0.10", -1, "octets compare as numbers"},
        {0, "10.0.0.10", "9.255.255.255", 1, "the first octet decides"},
        {0, "Not found", "255.255.255.254", 1, "a text that is no address is 255.255.255.255"},
        {0, "Not found", "255.255.255.255", 0, "and equals the limited broadcast"},
        {0, "10.0.0.2", "10.0.0.2", 0, "equal addresses"},
        {2, "12", "9", 1, "status numbers compare as numbers"},
        {2, "Unknown", "0", 0, "no digits count as 0"},
        {2, "42 units", "41", 1, "leading digits count"},
        {2, "-1", "Unknown", -1, "a sign is read"},
        {1, "0080920A0B0C", "0080920a0b0c", -1, "the MAC exactly, case-sensitive"},
        {3, "QX-210", "QX-210", 0, "equal model texts"},
        {3, "QM-5", "QX-1", -1, "model text by characters"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(listsorting::CompareCells(c.column, c.a, c.b, true), c.ascending);
        // Descending is the ascending result negated, so equal cells stay 0 both ways. The checks
        // are on exact values, so a comparison has to return -1, 0 or 1 and not just any number of
        // the right sign.
        EXPECT_EQ(listsorting::CompareCells(c.column, c.a, c.b, false), -c.ascending);
    }
}

TEST_F(DeviceList, HeaderClicksSortAndTheDirectionsSurviveARebuild)
{
    ASSERT_TRUE(Start());
    // The four devices get store indexes 0 to 3 in this order. By address they sort as 3, 2, 0, 1:
    // the marked device shows entry 10300, which is no address and so counts as 255.255.255.255.
    Add({"10.0.0.10", {0, 0x80, 0x92, 0, 0, 1}, 12});
    Add({"10.0.0.2", {0, 0x80, 0x92, 0, 0, 2}, 3, "", true});  // marked
    Add({"10.0.0.2", {0, 0x80, 0x92, 0, 0, 3}});               // no status: 10301
    Add({"9.1.1.1", {0, 0x80, 0x92, 0, 0, 4}, 9});
    Frame().RefreshList(PATH_WIRED_LAN);
    const QString marked = English(10300);
    EXPECT_EQ(List().SortDirections(), nullptr) << "no flags before the first click";

    ClickHeader(0);
    EXPECT_EQ(Column(0), (QStringList{"9.1.1.1", "10.0.0.2", "10.0.0.10", marked})) << "ascending, marked last";
    ClickHeader(0);
    EXPECT_EQ(Column(0), (QStringList{marked, "10.0.0.10", "10.0.0.2", "9.1.1.1"})) << "descending";

    // Each column has its own direction, so the two clicks on column 0 do not affect this one.
    // Entry 10301 has no leading digits and counts as 0, which puts it before 3, 9 and 12.
    ClickHeader(2);
    EXPECT_EQ(Column(2), (QStringList{English(10301), "3", "9", "12"})) << "the first status click ascends";
    EXPECT_EQ(List().LastSortColumn(), 2);

    Select(1);
    const int selectedStore = List().StoreIndex(List().SelectedRow());
    Frame().RefreshList(PATH_WIRED_LAN);
    EXPECT_EQ(List().StoreIndex(List().SelectedRow()), selectedStore) << "a refresh keeps sorted rows and selection";

    // The fifth device forces a rebuild, which undoes the sorted order but keeps the direction
    // flags. Column 2 was last sorted ascending, so the next click on it sorts descending.
    Add({"10.0.0.3", {0, 0x80, 0x92, 0, 0, 5}, 1});
    Frame().RefreshList(PATH_WIRED_LAN);
    EXPECT_EQ(List().StoreIndex(0), 0);
    EXPECT_EQ(List().StoreIndex(4), 4) << "a rebuild puts the rows back in store order";
    ClickHeader(2);
    EXPECT_EQ(Column(2), (QStringList{"12", "9", "3", "1", English(10301)})) << "the flag kept: now descending";
}

TEST_F(DeviceList, EnterAndDoubleClickOpenTheSelectedDevicesSheet)
{
    ASSERT_TRUE(Start());
    std::vector<int> opened;
    // Stands in for the real settings sheet and only notes the store index it is asked to open, so
    // no window opens that the test would have to close.
    Frame().Dialogs().settingsSheet = [&](QWidget*, int storeIndex) { opened.push_back(storeIndex); };
    Add({"10.0.0.1", {0, 0x80, 0x92, 0, 0, 1}});
    Add({"10.0.0.2", {0, 0x80, 0x92, 0, 0, 2}});
    Frame().RefreshList(PATH_WIRED_LAN);
    List().setFocus();

    // Row 0 has the focus after the refresh but is not selected, and Enter goes by the selection.
    QTest::keyClick(&List(), Qt::Key_Return);
    EXPECT_TRUE(opened.empty()) << "no selected row: nothing opens";
    ClickHeader(0);
    ClickHeader(0);  // descending: row 0 is store index 1
    Select(0);
    QTest::keyClick(&List(), Qt::Key_Return);
    // The Enter key of the number pad has its own key code in Qt, apart from Return, so it is
    // tried separately.
    QTest::keyClick(&List(), Qt::Key_Enter, Qt::KeypadModifier);
    Select(1);
    QTest::mouseDClick(List().viewport(), Qt::LeftButton, {}, List().visualItemRect(List().topLevelItem(1)).center());
    EXPECT_EQ(opened, (std::vector<int>{1, 1, 0})) << "each opens the selected device by its store index";
}
