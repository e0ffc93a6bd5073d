// The main window: its menu from the string file, the language switch, the enabling rules,
// the accelerators, the web-page and manual commands, the window's shape, the firewall
// warning, the conflict watch and the registration with the layers below.
#include <QApplication>
#include <QDialog>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QScrollBar>
#include <QStyle>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <iterator>
#include <thread>
#include <vector>

#include "ExpectedMessageBoxes.h"
#include "QtPrinters.h"
#include "ShellFixture.h"
#include "app/CommandIds.h"
#include "app/InstanceChannel.h"
#include "app/LeftView.h"
#include "app/MyToolBar.h"
#include "app/NetConfigView.h"
#include "app/UtilSplitterWidth.h"
#include "model/MainWindowLink.h"
#include "model/PrinterList.h"
#include "platform/InstanceLock.h"
#include "toolkit/BusyInputBlock.h"
#include "toolkit/ControlIds.h"

using namespace kestrone;
using namespace kestrone::testing;

namespace {

// The tests drive the real window by menu commands, clicks and keys, and compare its texts with
// entries of the string files. m_desktop takes the place of the desktop around the program: it
// notes opened addresses and feeds in other windows and the firewall state. Stop() ends the
// program within a test, for checks on what it saves or unregisters.
class MainFrame : public ShellTest {
protected:
    // A device in the store on the wired path, shown by a refresh, its row selected or not.
    void AddWiredDevice(uint32_t address, bool select)
    {
        STPRINTER_INFO info;
        std::memcpy(&info.NicInfo.dwIPAddress, &address, sizeof address);
        // Gives each device its own MAC from the current count: the first ends in 1, the second in
        // 2.
        info.NicInfo.abMACAddress[5] = uint8_t(g_printerList.GetPrinterCount(PATH_WIRED_LAN) + 1);
        g_printerList.AddPrinter(info, PATH_WIRED_LAN);
        // The row exists only after the refresh, and a refresh that adds a row clears the
        // selection, so selecting has to come last. The new device is the last row as long as the
        // list is in store order.
        Frame().RefreshList(PATH_WIRED_LAN);
        CNetConfigView* list = Frame().ListView();
        QTreeWidgetItem* row = list->topLevelItem(list->RowCount() - 1);
        if (select) {
            list->setCurrentItem(row);
            row->setSelected(true);
        }
    }

    QStringList RowTexts() const
    {
        QStringList texts;
        CNetConfigView* list = Frame().ListView();
        for (int row = 0; row < list->RowCount(); ++row)
            texts << list->topLevelItem(row)->text(0);
        return texts;
    }

    QString Pane(int pane) const { return Frame().StatusPane(pane)->text(); }

    // The store is global, so devices left in it would appear in the next test's window.
    void TearDown() override { g_printerList.RemoveAll(0xF); }
};

TEST_F(MainFrame, MenuComesFromTheStringFileWithTheLanguageChecked)
{
    ASSERT_TRUE(Start());
    EXPECT_EQ(Frame().windowTitle(), "Kestrone Ver.3.30");
    QMenuBar* bar = Frame().menuBar();
    QStringList titles;
    for (QAction* title : bar->actions())
        titles << title->text();
    EXPECT_EQ(titles, (QStringList{"&Device", "&View", "&Tools", "&Help"}));
    EXPECT_EQ(Frame().MenuCommand(ID_REFRESH)->text(), "&Refresh\tF5");
    // Command 15 is a submenu title, and the IP search item must belong to that submenu and not to
    // the menu above it.
    EXPECT_EQ(Frame().MenuCommand(ID_TOOL_IP)->parent(), Frame().MenuCommand(15)->menu());
    // The range covers the eleven language commands. Exactly one of them, English, may be checked.
    for (int command = 32791; command <= 32801; ++command)
        EXPECT_EQ(Frame().MenuCommand(command)->isChecked(), command == 32792) << command;
}

TEST_F(MainFrame, LanguageSwitchRetitlesEverythingMovesTheCheckAndKeepsTheList)
{
    ASSERT_TRUE(Start());
    // Two rows with the second one selected, so a kept selection reads 1 and cannot be confused
    // with a list that fell back to its first row.
    AddWiredDevice(0x1401a8c0, false);
    AddWiredDevice(0x1501a8c0, true);
    const QStringList rows = RowTexts();

    struct Step {
        int command;
        int language;
        const char* folder;
    };
    // German comes twice in a row to show that choosing the current language again changes
    // nothing. The language index is not the command minus a constant: 32795 gives 5 and 32792
    // gives 2, but 32799 gives 11 and not 9.
    for (const Step& step : {Step{32795, 5, "DE"}, Step{32795, 5, "DE"}, Step{32799, 11, "RU"}, Step{32792, 2, "EN"}}) {
        SCOPED_TRACE(step.folder);
        QMenu* view = ClickMenuTitle(11);
        // Making the language entry active opens its submenu. The item's rectangle is only useful
        // once that submenu is on screen, hence the wait before the click.
        view->setActiveAction(Frame().MenuCommand(kestrone::ID_LANGUAGE_MENU));
        QMenu* languages = Frame().MenuCommand(kestrone::ID_LANGUAGE_MENU)->menu();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(languages));
        QAction* item = Frame().MenuCommand(step.command);
        QTest::mouseClick(languages, Qt::LeftButton, {}, languages->actionGeometry(item).center());

        // The expected texts come from a separate table loaded straight from the language's own
        // file, so the window is not checked against its own state. Load() returns 0 on success.
        CStringTable table;
        ASSERT_EQ(table.Load(QString::fromStdString(m_program.ResourcesPath() + "/" + step.folder + "/String.ini")), 0);
        EXPECT_EQ(Frame().LanguageIndex(), step.language);
        EXPECT_EQ(Frame().windowTitle(), table.GetString(128));
        EXPECT_EQ(Frame().menuBar()->actions().value(0)->text(), table.GetDlgString("IDC_NETCONFIG_MAIN", 10));
        for (int command = 32791; command <= 32801; ++command)
            EXPECT_EQ(Frame().MenuCommand(command)->isChecked(), command == step.command) << command;
        EXPECT_EQ(Frame().ListView()->headerItem()->text(0), table.GetString(10100));
        EXPECT_EQ(Frame().LeftView()->Root()->text(0), table.GetString(10200));
        EXPECT_EQ(Frame().ToolBar()->CommandAction(ID_REFRESH)->text(), table.GetDlgString("IDD_TOOLBAR", 32778));
        EXPECT_EQ(Pane(2), table.GetString(40000));
        // Only the header and the labels are rewritten. The rows are compared with those read
        // before the first switch, so a change in any step would show.
        EXPECT_EQ(RowTexts(), rows) << "the list stays";
        EXPECT_EQ(Frame().ListView()->SelectedRow(), 1) << "and so does its selection";
        EXPECT_TRUE(App().ManualPath().endsWith(QStringLiteral("/%1/manual.pdf").arg(step.folder)));
    }
}

TEST_F(MainFrame, MenuItemsShowTheirPromptsAndLeavingThemTheIdlePrompt)
{
    ASSERT_TRUE(Start());
    QMenu* device = ClickMenuTitle(10);
    QAction* configuration = Frame().MenuCommand(ID_DEVICE_CONFIGURATION);
    // Hovering highlights the item, and the prompt of the highlighted item goes to status pane 0.
    // The move may take effect a little later, so the pane is polled.
    QTest::mouseMove(device, device->actionGeometry(configuration).center());
    QTRY_COMPARE(Pane(0), English(32771));
    QAction* exit = Frame().MenuCommand(ID_APP_EXIT);
    QTest::mouseMove(device, device->actionGeometry(exit).center());
    QTRY_COMPARE(Pane(0), English(57665));
    // With the menu closed no item is highlighted any more, and pane 0 has to return to the idle
    // prompt, entry 57345.
    device->close();
    QTRY_COMPARE(Pane(0), English(57345));
}

TEST_F(MainFrame, QtsOwnTextsFollowTheLanguage)
{
    ASSERT_TRUE(Start());
    // A lambda, so the text is looked up afresh on every call with the translators installed at
    // that moment. A string stored once would stay English.
    auto cancel = [] { return QCoreApplication::translate("QPlatformTheme", "Cancel"); };
    EXPECT_EQ(cancel(), "Cancel");
    Frame().MenuCommand(32795)->trigger();
    EXPECT_EQ(cancel(), "Abbrechen") << "the standard buttons in German";
    Frame().MenuCommand(32799)->trigger();
    EXPECT_EQ(cancel(), QString::fromUtf8("Отмена"));
    Frame().MenuCommand(32792)->trigger();
    EXPECT_EQ(cancel(), "Cancel");
}

TEST_F(MainFrame, StringFileWithoutTheMenuSectionGivesEmptyItemsThatWork)
{
    // Leaves the window title as the only entry, so the menu texts have nothing to come from. It
    // must be written before Start() reads the file.
    m_program.WriteStringFile("EN", "[String Table]\n128=\"Kestrone Ver.3.30\"\n");
    ASSERT_TRUE(Start());
    QMenuBar* bar = Frame().menuBar();
    ASSERT_EQ(bar->actions().size(), 4);
    for (QAction* title : bar->actions())
        EXPECT_TRUE(title->text().isEmpty());
    EXPECT_TRUE(Frame().MenuCommand(ID_APP_ABOUT)->text().isEmpty());
    ASSERT_NE(Frame().MenuCommand(32795), nullptr);
    // Commands are found by their number and not by their text, so an item with an empty text can
    // still be triggered.
    Frame().MenuCommand(32795)->trigger();
    EXPECT_EQ(Frame().LanguageIndex(), 5) << "an empty language item still switches";
    // The German file is untouched, so the switch also brings the menu titles back.
    EXPECT_EQ(Frame().menuBar()->actions().value(1)->text(), "&Ansicht") << "now from the German file";
}

TEST_F(MainFrame, StringFileMissingEntriesAndSectionsStillGivesAWorkingWindow)
{
    // Three kinds of damage: an empty file, one with only a toolbar section, and bytes that are no
    // text at all.
    for (const char* content : {"", "[IDD_TOOLBAR]\n32778=\"Refresh\"\n", "\xff\xfe\x00garbage\n=\n[\n"}) {
        SCOPED_TRACE(content);
        ProgramFolder program;
        // The third content has a zero as its third byte, where strlen() would stop after two, so
        // its length is given as a number.
        program.WriteStringFile("EN", std::string(content, content[0] == '\xff' ? 13 : std::strlen(content)));
        // Each round runs a program of its own instead of the fixture's, with InitInstance() and
        // ExitInstance() called by hand. The folder is declared before the program and therefore
        // outlives it.
        CNetConfigApp app(program.ExecutablePath(), m_desktop.Services());
        ASSERT_TRUE(app.InitInstance());
        CMainFrame& frame = *app.MainFrame();
        EXPECT_TRUE(frame.windowTitle().isEmpty());
        EXPECT_TRUE(frame.StatusPane(0)->text().isEmpty());
        EXPECT_EQ(frame.menuBar()->actions().size(), 4);
        // Runs a command that works on the list and the store, to show that the window is usable
        // and not merely open.
        frame.OnCommand(ID_REFRESH);
        app.ExitInstance();
    }
}

// One row of the enabling rules: the searched paths and the selection go in, the state of four
// commands comes out.
struct EnablingCase {
    int searchPaths;
    bool rowSelected;
    bool configuration, browser, ipSearch, serialSearch;
    const char* why;
};

// The paths are bits: 1 wired, 2 wireless, 4 USB, 8 serial. The IP search needs one of the two
// lowest bits and the serial search needs bit 8. So 0xC, which is 4 + 8, gives serial search
// without IP search. The two device commands depend on the selection alone.
const EnablingCase kEnabling[] = {
    {0x7, false, false, false, true, false, "default paths, no row: the device commands are grey"},
    {0x7, true, true, true, true, false, "a selected row enables them"},
    {0xC, false, false, false, false, true, "only USB and serial: no IP search"},
    {0x3, true, true, true, true, false, "no serial path: no serial search"},
    {0x2, false, false, false, true, false, "wireless alone is a network path"},
    {0x8, true, true, true, false, true, "serial alone"},
};

TEST_F(MainFrame, CommandsFollowTheirEnablingRulesInTheMenuAndOnTheToolBar)
{
    ASSERT_TRUE(Start());
    for (const EnablingCase& c : kEnabling) {
        SCOPED_TRACE(c.why);
        Frame().Settings().m_nSearchPaths = c.searchPaths;
        // Takes the previous round's selection away together with its rows. The store is not
        // emptied, so the refresh in AddWiredDevice() brings the earlier devices back, and the
        // third round shows three rows with the new one last.
        Frame().ListView()->DeleteAllItems();
        AddWiredDevice(0x1401a8c0, c.rowSelected);
        ClickMenuTitle(10)->close();  // opening a menu updates its items
        EXPECT_EQ(Frame().MenuCommand(ID_DEVICE_CONFIGURATION)->isEnabled(), c.configuration);
        EXPECT_EQ(Frame().MenuCommand(ID_DEVICE_LAUNCHBROWSER)->isEnabled(), c.browser);
        EXPECT_EQ(Frame().MenuCommand(ID_TOOL_IP)->isEnabled(), c.ipSearch);
        EXPECT_EQ(Frame().MenuCommand(ID_TOOL_COM)->isEnabled(), c.serialSearch);
        EXPECT_TRUE(Frame().MenuCommand(ID_REFRESH)->isEnabled());
        // The toolbar has to follow the same rules as the menu, so its buttons are checked against
        // the same columns of the table.
        EXPECT_EQ(Frame().ToolBar()->CommandButton(ID_DEVICE_CONFIGURATION)->isEnabled(), c.configuration);
        EXPECT_EQ(Frame().ToolBar()->CommandButton(ID_DEVICE_LAUNCHBROWSER)->isEnabled(), c.browser);
        EXPECT_TRUE(Frame().ToolBar()->CommandButton(ID_REFRESH)->isEnabled());
    }
}

// The path set and the path shown before go in; the tree's children, its selected item and the
// text of pane 1 come out.
struct TreeCase {
    int searchPaths;
    int shownPath;
    std::vector<int> items;  // entries of the children, in order
    int selected;            // entry of the selected item
    int pane;                // entry in status pane 1
    const char* why;
};

// The tree lists wired, wireless, USB, serial, which is not the order of their entry numbers:
// 10203 comes before 10201. In the third row path 0 (wired) is missing from 0x6, so the selection
// falls to wireless, the first path present. With no path at all the root is selected.
const TreeCase kTrees[] = {
    {0x7, 0, {10203, 10201, 10202}, 10203, 40005, "default paths: wired LAN first"},
    {0x6, 2, {10201, 10202}, 10202, 40002, "wireless and USB with USB shown before: USB"},
    {0x6, 0, {10201, 10202}, 10201, 40003, "the shown path is gone: the first present path"},
    {0xF, 3, {10203, 10201, 10202, 10204}, 10204, 40006, "every path, serial shown"},
    {0x0, 1, {}, 10200, 40004, "no path: only the root"},
};

TEST_F(MainFrame, PathTreeShowsTheSearchedPathsAndSelectsTheShownOne)
{
    ASSERT_TRUE(Start());
    for (const TreeCase& c : kTrees) {
        SCOPED_TRACE(c.why);
        Frame().Settings().m_nSearchPaths = c.searchPaths;
        g_printerList.m_nSelPathType = c.shownPath;
        Frame().RebuildPathTree();
        QTreeWidgetItem* root = Frame().LeftView()->Root();
        // Fatal, because the root is used in all the checks that follow.
        ASSERT_NE(root, nullptr);
        EXPECT_EQ(root->text(0), English(10200));
        // Turns the children back into entry numbers by their texts, so that a failure prints
        // numbers. The outer loop runs over the tree, so the result keeps the tree's order
        // whatever the order of the inner list. A child with an unknown text is left out and makes
        // the result too short.
        std::vector<int> items;
        for (int i = 0; i < root->childCount(); ++i)
            for (int entry : {10203, 10201, 10202, 10204})
                if (root->child(i)->text(0) == English(entry))
                    items.push_back(entry);
        EXPECT_EQ(items, c.items);
        EXPECT_EQ(Frame().LeftView()->currentItem()->text(0), English(c.selected));
        EXPECT_EQ(Pane(1), English(c.pane));
    }
}

TEST_F(MainFrame, ChoosingAPathInTheTreeShowsItsListAndTheRootChangesNothing)
{
    ASSERT_TRUE(Start());
    CLeftView* tree = Frame().LeftView();
    // The default set is wired, wireless and USB, so the third child is USB. The text check that
    // follows guards this assumption.
    QTreeWidgetItem* usb = tree->Root()->child(2);
    ASSERT_EQ(usb->text(0), English(10202));
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(usb).center());
    // The switch arrives as a posted event, so the path is polled. It is an atomic, hence the
    // load() and the cast to give both sides the same type.
    QTRY_COMPARE(g_printerList.m_nSelPathType.load(), int(PATH_USB));
    EXPECT_EQ(Pane(1), English(40002));
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(tree->Root()).center());
    // Gives an update wrongly posted by the root the chance to arrive before the path is checked
    // again.
    QApplication::processEvents();
    EXPECT_EQ(g_printerList.m_nSelPathType.load(), int(PATH_USB)) << "the root posts nothing";
    EXPECT_EQ(Pane(1), English(40002));
}

TEST_F(MainFrame, F5RefreshesAndTabMovesBetweenThePanes)
{
    ASSERT_TRUE(Start());
    // Keyboard focus belongs to the active window, and the hasFocus() checks below depend on it.
    Frame().activateWindow();
    AddWiredDevice(0x1401a8c0, true);
    QTest::keyClick(&Frame(), Qt::Key_F5);
    EXPECT_EQ(Frame().ListView()->RowCount(), 0) << "a refresh empties the list";
    EXPECT_EQ(g_printerList.GetPrinterCount(PATH_WIRED_LAN), 0) << "and the store";

    // Starts from a known pane. Each key then goes to whichever widget has the focus, as it would
    // for a user, so the test follows the real tab order.
    Frame().LeftView()->setFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_TRUE(Frame().ListView()->hasFocus());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_TRUE(Frame().LeftView()->hasFocus()) << "two panes: Tab goes round";
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_TRUE(Frame().ListView()->hasFocus());
}

TEST_F(MainFrame, WebPageAsksFirstAndOpensTheDevicesAddress)
{
    ASSERT_TRUE(Start());
    AddWiredDevice(0x1401a8c0, true);  // 192.168.1.20 in network order
    {
        // The expectation has to be in place before the click, because the question is asked while
        // the command is being handled.
        ExpectedMessageBoxes boxes;
        boxes.Expect(English(20039), MessageIcon::Question, MessageButtons::OkCancel, MessageAnswer::Cancel);
        QTest::mouseClick(Frame().ToolBar()->CommandButton(ID_DEVICE_LAUNCHBROWSER), Qt::LeftButton);
    }
    EXPECT_TRUE(m_desktop.opened.empty()) << "Cancel opens nothing";
    {
        ExpectedMessageBoxes boxes;
        boxes.Expect(English(20039), MessageIcon::Question, MessageButtons::OkCancel, MessageAnswer::Ok);
        Frame().MenuCommand(ID_DEVICE_LAUNCHBROWSER)->trigger();
    }
    ASSERT_EQ(m_desktop.opened.size(), 1u);
    EXPECT_EQ(m_desktop.opened[0], QUrl("http://192.168.1.20/"));
    // From here on the desktop refuses to open anything. The question is still asked first, and
    // after OK a second box names the address in place of %s.
    m_desktop.openSucceeds = false;
    {
        ExpectedMessageBoxes boxes;
        boxes.Expect(English(20039), MessageIcon::Question, MessageButtons::OkCancel, MessageAnswer::Ok);
        boxes.Expect(English(20017).replace("%s", "http://192.168.1.20/"), MessageIcon::Exclamation);
        Frame().MenuCommand(ID_DEVICE_LAUNCHBROWSER)->trigger();
    }
}

TEST_F(MainFrame, ManualOpensTheCurrentLanguagesFileOrSaysWhereItIs)
{
    ASSERT_TRUE(Start());
    // Changes the language first, so that a manual path fixed at start, in the EN folder, would be
    // noticed.
    Frame().MenuCommand(32795)->trigger();
    Frame().MenuCommand(ID_HELP_MANUAL)->trigger();
    ASSERT_EQ(m_desktop.opened.size(), 1u);
    EXPECT_EQ(m_desktop.opened[0],
              QUrl::fromLocalFile(QString::fromStdString(m_program.ResourcesPath() + "/DE/manual.pdf")));

    // No program took it (no PDF viewer, no xdg-open): a message names the file.
    Frame().MenuCommand(32792)->trigger();
    m_desktop.openSucceeds = false;
    ExpectedMessageBoxes boxes;
    boxes.Expect(English(20060).replace("%s", QString::fromStdString(m_program.ResourcesPath() + "/EN/manual.pdf")),
                 MessageIcon::Exclamation);
    Frame().MenuCommand(ID_HELP_MANUAL)->trigger();
}

TEST_F(MainFrame, WindowShapeMinimumSizeAndColumnWidths)
{
    ASSERT_TRUE(Start());
    EXPECT_EQ(Frame().size(), Frame().SizeForTexts()) << "opened at the size its texts need";
    EXPECT_EQ(Frame().minimumSize(), QSize(640, 480));
    Frame().resize(300, 200);
    EXPECT_EQ(Frame().size(), QSize(640, 480)) << "smaller is refused";

    // The width of a scroll bar depends on the style, so it is asked from the list's own style and
    // not written as a number.
    const int scrollBar = Frame().ListView()->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr,
                                                                   Frame().ListView()->verticalScrollBar());
    // Of 1000 pixels the first three columns take 30, 25 and 16 percent: 300, 250 and 160. The
    // last gets the remaining 290 less the scroll bar, so the columns still fit when the bar
    // appears.
    Frame().SetColumnWidths(1000);
    const QHeaderView* header = Frame().ListView()->header();
    EXPECT_EQ(header->sectionSize(0), 300);
    EXPECT_EQ(header->sectionSize(1), 250);
    EXPECT_EQ(header->sectionSize(2), 160);
    EXPECT_EQ(header->sectionSize(3), 290 - scrollBar);
}

// The window's size and the tree pane's width are kept from one run to the next, within the
// minimum size and the screen.
TEST_F(MainFrame, WindowSizeAndSplitterAreKeptBetweenRuns)
{
    ASSERT_TRUE(Start());
    const QSize screen = Frame().screen()->availableGeometry().size();
    Frame().resize(700, 520);
    DragSplitter(Frame().Splitter(), 60);
    const int left = Frame().Splitter()->LeftWidth();
    // If the drag had no effect, the first run below would pass with the initial width and prove
    // nothing about saving.
    ASSERT_NE(left, CUtilSplitterWidth::kInitialLeftWidth);
    // The settings file is written when the program stops, so it can only be read after this.
    Stop();
    std::ifstream file(m_program.SettingsFile());
    const std::string saved((std::istreambuf_iterator<char>(file)), {});
    EXPECT_TRUE(saved.ends_with("[Window]\nWidth=700\nHeight=520\nSplitter=" + std::to_string(left) + "\n"))
        << "new keys after every older one:\n"
        << saved;

    // A null window means that the run uses the file as the program left it. The other two runs
    // write their own section, one with values below the limits and one beyond the screen.
    struct Run {
        const char* why;
        const char* window;  // the [Window] section the run finds
        QSize size;
        int left;
    } runs[] = {
        {"as left", nullptr, QSize(700, 520), left},
        {"never below the minimum", "Width=100\nHeight=90\nSplitter=20\n", QSize(640, 480),
         CUtilSplitterWidth::kMinPaneWidth},
        {"never beyond the screen", "Width=99999\nHeight=99999\nSplitter=210\n", screen, 210},
    };
    for (const Run& run : runs) {
        SCOPED_TRACE(run.why);
        // Truncates the file, since each Stop() writes the program's own values into it again. The
        // language is given too, so that these runs start in English.
        if (run.window)
            std::ofstream(m_program.SettingsFile(), std::ios::trunc) << "[View]\nLang=0409\n[Window]\n" << run.window;
        // A stopped program is not started again: each run gets a new one that reads the settings
        // afresh from the same folder.
        m_app = std::make_unique<CNetConfigApp>(m_program.ExecutablePath(), m_desktop.Services());
        ASSERT_TRUE(Start());
        EXPECT_EQ(Frame().size(), run.size);
        EXPECT_EQ(Frame().Splitter()->LeftWidth(), run.left);
        Stop();
    }
}

TEST_F(MainFrame, ColumnsAtCreationFollowTheListWidth)
{
    ASSERT_TRUE(Start());
    const QHeaderView* header = Frame().ListView()->header();
    // The sum of all four columns may not exceed the visible width, or the list would need a
    // horizontal scroll bar.
    const int width = header->sectionSize(0) + header->sectionSize(1) + header->sectionSize(2) + header->sectionSize(3);
    EXPECT_GT(header->sectionSize(0), 100);
    EXPECT_LE(width, Frame().ListView()->ClientWidth()) << "no horizontal scroll bar in a new window";
}

TEST_F(MainFrame, FirewallWarningIsShownOnceWhileTheWindowOpens)
{
    // Both the firewall state and the expected box are set up before Start(), because the warning
    // belongs to the opening of the window.
    m_desktop.firewall.bWarningDue = true;
    m_desktop.firewall.strFirewall = "nftables";
    ExpectedMessageBoxes boxes;
    boxes.Expect(English(20040), MessageIcon::Exclamation);
    ASSERT_TRUE(Start());
    QTRY_VERIFY(boxes.AllShown());
    // Counts how often the firewall was looked at, so that a second probe is noticed even when it
    // shows no box.
    EXPECT_EQ(m_desktop.firewallProbes.load(), 1);
}

TEST_F(MainFrame, ConflictingProgramIsReportedOncePerAppearance)
{
    ASSERT_TRUE(Start());
    // Starts minimized so that the check below can tell whether the report brings the window back.
    Frame().showMinimized();
    ExpectedMessageBoxes boxes;
    boxes.Expect(English(20035), MessageIcon::Information);
    // Makes a window with the title in entry 129 appear on the desktop, which is what the watch
    // looks for.
    m_desktop.windows[English(129)] = 0x600001;
    QTRY_VERIFY_WITH_TIMEOUT(boxes.AllShown(), 5000);
    EXPECT_FALSE(Frame().isMinimized()) << "the main window comes back to show the message";
    QTest::qWait(2500);  // another watch finds the same window: no second message
    EXPECT_EQ(boxes.Shown().size(), 1u);
}

// A box about another copy must not open in the middle of a modal window or while the frame
// waits for a device (the settings sheet's reads hold it busy): the watch waits, and the
// appearance is reported once the window has closed or the wait has ended.
TEST_F(MainFrame, ConflictingProgramWaitsForModalWindowsAndDeviceWaits)
{
    struct Row {
        const char* why;
        bool modalDialog;
    };
    const Row rows[] = {{"a modal dialog is up", true}, {"the frame waits for a device read", false}};
    // Raised by one for each row, so the second round sees a window with a new handle and not the
    // one already reported.
    platform::WindowHandle window = 0x600001;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        ASSERT_TRUE(Start());
        ExpectedMessageBoxes boxes;
        boxes.Expect(English(20035), MessageIcon::Information);
        auto dialog = std::make_unique<QDialog>(&Frame());
        std::unique_ptr<CBusyInputBlock> busy;
        if (row.modalDialog) {
            dialog->setWindowModality(Qt::ApplicationModal);
            dialog->show();
        } else {
            // Holds the frame busy for as long as the object lives, in the way a device read does.
            busy = std::make_unique<CBusyInputBlock>(&Frame());
        }
        m_desktop.windows[English(129)] = ++window;
        // Two timer periods and half a second more, so the watch has come round while the frame
        // was blocked. A shorter wait could pass without the watch having looked at all.
        QTest::qWait(2 * CMainFrame::kConflictTimerMs + 500);
        EXPECT_TRUE(boxes.Shown().empty()) << "no box while " << row.why;
        // Ends whichever block this row used; resetting the empty pointer does nothing. The dialog
        // is a child of the frame, so it also has to be gone before Stop() ends the program.
        dialog.reset();
        busy.reset();
        QTRY_VERIFY_WITH_TIMEOUT(boxes.AllShown(), 5000);
        m_desktop.windows.erase(English(129));  // else the next start finds the other copy
        Stop();
    }
}

// Where no window can be looked up by its title (Wayland), a sibling tool that starts shows
// itself by trying the lock this program holds for it; a second copy's raise request over the
// channel brings its activation token along.
TEST_F(MainFrame, WithoutWindowTitlesTheSiblingsLocksAndTheChannelTellOfOtherStarts)
{
    m_desktop.windowsByTitle = false;
    // Built again after the flag has changed, so that the program is created with services that
    // cannot look up titles.
    m_app = std::make_unique<CNetConfigApp>(m_program.ExecutablePath(), m_desktop.Services());
    ASSERT_TRUE(Start());
    Frame().showMinimized();
    {
        ExpectedMessageBoxes boxes;
        boxes.Expect(English(20035), MessageIcon::Information);
        platform::InstanceLock sibling;
        // The refusal is the point: the running program already holds this lock, and the failed
        // attempt is what tells it that the sibling has started.
        EXPECT_EQ(sibling.Acquire("Toleko"), platform::InstanceLockResult::AlreadyHeld) << "the sibling is refused";
        QTRY_VERIFY_WITH_TIMEOUT(boxes.AllShown(), 5000);
        EXPECT_FALSE(Frame().isMinimized()) << "the main window comes back to show the message";
        QTest::qWait(2500);  // another watch: the same start gives no second message
        EXPECT_EQ(boxes.Shown().size(), 1u);
    }

    std::atomic<bool> done = false;
    bool acknowledged = false;
    // The request waits for an answer that the main window gives from its event loop. It therefore
    // runs in a second thread while the polling below keeps the events of this one going.
    std::thread second([&] {
        acknowledged = CInstanceChannel::RequestRaise(App().ProgramName(), QStringLiteral("token-of-the-second"));
        done = true;
    });
    QTRY_VERIFY_WITH_TIMEOUT(done.load(), 5000);
    // The flag is set after the result, and the thread is joined before the result is read, so a
    // plain bool is enough for it.
    second.join();
    EXPECT_TRUE(acknowledged);
    QTRY_COMPARE(m_desktop.usedTokens, QStringList{"token-of-the-second"});
}

TEST_F(MainFrame, RegisteredWithTheLayersBelowWhileItLives)
{
    ASSERT_TRUE(Start());
    ASSERT_NE(g_printerList.WindowLink(), nullptr);
    EXPECT_EQ(g_printerList.WindowString(20035), English(20035));
    // The default search timeout, as the settings are not touched in this test.
    EXPECT_EQ(g_printerList.WindowLink()->GetSearchTimeout(), 6);
    Frame().MenuCommand(32795)->trigger();
    CStringTable german;
    german.Load(QString::fromStdString(m_program.ResourcesPath() + "/DE/String.ini"));
    EXPECT_EQ(g_printerList.WindowString(20035), german.GetString(20035)) << "the engine reads the current language";

    // Posts the way the layers below do, through the link and not through the tree. The path and
    // pane 1 must follow all the same, with the text now in German.
    g_printerList.WindowLink()->PostUpdateDeviceList(PATH_USB);
    QTRY_COMPARE(g_printerList.m_nSelPathType.load(), int(PATH_USB));
    EXPECT_EQ(Pane(1), german.GetString(40002));

    Stop();
    // The link must be cleared when the window goes, or the layers below would keep a pointer to a
    // destroyed window.
    EXPECT_EQ(g_printerList.WindowLink(), nullptr);
}

TEST_F(MainFrame, WorkersReadTheTableWhileTheLanguageChanges)
{
    ASSERT_TRUE(Start());
    std::atomic<bool> stop{false};
    std::atomic<int> emptyReads{0};
    std::vector<std::thread> workers;
    for (int i = 0; i < 4; ++i)
        workers.emplace_back([&] {
            // Each worker reads without a pause until told to stop. Entry 20035 is expected to
            // have a text in every language used here, so an empty read means that the table was
            // caught in the middle of a change.
            while (!stop.load())
                if (g_printerList.WindowString(20035).isEmpty())
                    ++emptyReads;
        });
    // Ten rounds of four languages make 40 switches while the four workers read. Triggering stays
    // on the main thread, where the window lives.
    for (int round = 0; round < 10; ++round)
        for (int command : {32795, 32799, 32791, 32792})
            Frame().MenuCommand(command)->trigger();
    // Must come before the joins, since the workers leave their loops only on this flag.
    stop = true;
    for (std::thread& worker : workers)
        worker.join();
    EXPECT_EQ(emptyReads.load(), 0) << "a reader never sees a table half replaced";
}

TEST_F(MainFrame, SettingsAreSavedOnceAtExitWithTheLanguageChosen)
{
    ASSERT_TRUE(Start());
    Frame().MenuCommand(32793)->trigger();
    // The stream is not good because the file does not exist yet: the language has been changed,
    // but a new program folder has no settings file until the program exits.
    std::ifstream before(m_program.SettingsFile());
    EXPECT_FALSE(before.good()) << "nothing is written while the program runs";
    Stop();
    std::ifstream after(m_program.SettingsFile());
    const std::string content((std::istreambuf_iterator<char>(after)), std::istreambuf_iterator<char>());
    EXPECT_NE(content.find("Lang=040C"), std::string::npos) << content;
}

}  // namespace
