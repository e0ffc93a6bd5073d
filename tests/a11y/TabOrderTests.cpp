// Tab follows reading order in every dialog and settings page, the export file dialog among them: a window opens with the focus on
// its first field (the tabs, in the settings sheet), Tab walks its fields as a person reads them
// and then OK and Cancel, and comes round to where it started; Shift+Tab walks the same way
// back. The walk is made with real key events on whatever holds the focus.
#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "DialogTestSupport.h"
#include "FitWindows.h"
#include "ShellFixture.h"
#include "WindowDriving.h"
#include "app/ExportDevices.h"
#include "toolkit/ControlIds.h"
#include "toolkit/StringTable.h"

using namespace kestrone::testing;

namespace {

// A stop of the walk: "tabs" for a sheet's tab bar, else the id of the control (or of the
// control it belongs to: an address control's field), else the object name.
std::string Stop(QWidget* w)
{
    if (!w)
        return "(nothing)";
    if (qobject_cast<QTabBar*>(w))
        return "tabs";
    for (QWidget* p = w; p; p = p->parentWidget()) {
        if (const int id = kestrone::ControlId(p); id >= 0)
            return std::to_string(id);
        if (p->isWindow())
            break;
    }
    if (!w->objectName().isEmpty())
        return w->objectName().toStdString();
    if (auto* button = qobject_cast<QPushButton*>(w))
        return "button " + button->text().remove(QLatin1Char('&')).toStdString();
    return std::string("unnamed ") + w->metaObject()->className();
}

// The stops from the window's first focus on, pressing `key` until the walk comes back to
// where it started (or gives up after `limit` presses).
std::vector<std::string> Walk(QWidget& window, Qt::KeyboardModifiers modifiers, int limit = 60)
{
    QWidget* const start = QApplication::focusWidget();
    std::vector<std::string> stops{Stop(start)};
    if (!start)
        return stops;
    for (int i = 0; i < limit; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, modifiers);
        if (QApplication::focusWidget() == start)
            return stops;
        stops.push_back(Stop(QApplication::focusWidget()));
    }
    ADD_FAILURE() << "Tab never came back to the first stop of " << window.objectName().toStdString();
    return stops;
}

// Reading order per window: its fields, then OK and Cancel. A group of radio buttons is one
// stop, at its first button; disabled controls are no stops.
const std::map<std::string, std::vector<std::string>> kReadingOrder = {
    {"IDD_ABOUTBOX", {"1"}},
    {"IDD_TIMEOUT", {"1000", "1", "2"}},
    // The list switch, the address and mask to add with their Add button, the list; Remove is
    // disabled while no row is selected.
    {"IDD_SEARCH", {"1077", "1002", "1003", "1061", "1004", "1", "2"}},
    {"IDD_SEARCH_METHOD", {"1097", "1098", "1099", "1", "2"}},  // serial (1100) is unavailable
    {"IDD_SEARCH_COM", {"1099", "1100", "1101", "1102", "1", "2"}},
    {"IDD_PASSWORD", {"1075", "1064", "1", "2"}},
    {"IDD_CHANGE_PASSWORD", {"1076", "1045", "1046", "1", "2"}},
    {"IDD_TRANSMITTING", {"(nothing)"}},  // a progress window without controls
    {"IDD_PRINTER_DLG", {"tabs", "1073", "1035", "1", "2"}},
    {"IDD_PRINTER_SERVER_DLG", {"tabs", "1074", "1009", "1116", "1", "2"}},
    {"IDD_TCPIP_DLG", {"tabs", "1011", "1051", "1042", "1", "2"}},
    // Mode, Details, SSID (the channel is for ad hoc only), security, the key in use and its
    // length, the hexadecimal switch, the keys row by row (the pre-shared key is for WPA only).
    {"IDD_WIRELESS_DLG",
     {"tabs", "1028", "1060", "1030", "1031", "1026", "1027", "1101", "1018", "1020", "1019", "1021", "1", "2"}},
    {"IDD_WIRELESS_DETAIL_DLG", {"1056", "1053", "1127", "1001", "1057", "1128", "1129", "1002", "1058", "1", "2"}},
};

std::string Joined(const std::vector<std::string>& stops)
{
    std::string text;
    for (const std::string& s : stops)
        text += (text.empty() ? "" : " ") + s;
    return text;
}

class TabOrder : public ::testing::Test {
protected:
    const CStringTable table = LoadLanguage(KESTRONE_RESOURCES_DIR, "EN");
};

}  // namespace

TEST_F(TabOrder, EveryWindowWalksItsFieldsInReadingOrderThenOkAndCancel)
{
    for (const FitWindow& each : WindowsToFit()) {
        SCOPED_TRACE(each.name);
        const auto expected = kReadingOrder.find(each.name);
        ASSERT_NE(expected, kReadingOrder.end()) << "no reading order for " << each.name;
        std::unique_ptr<QWidget> window = each.open(table);
        testsupport::ShowActive(*window);
        QWidget* const first = QApplication::focusWidget();
        EXPECT_EQ(Joined(Walk(*window, Qt::NoModifier)), Joined(expected->second)) << "Tab";
        if (!first)
            continue;
        std::vector<std::string> back(expected->second.rbegin(), expected->second.rend() - 1);
        back.insert(back.begin(), expected->second.front());
        EXPECT_EQ(Joined(Walk(*window, Qt::ShiftModifier)), Joined(back)) << "Shift+Tab";
    }
}

// As the fault showed itself: a page chosen with Ctrl+Tab, one Tab, and typing goes into the
// page's first field, not onto OK (whose space key closed the sheet).
TEST_F(TabOrder, TypingAfterOneTabOnAChosenPageGoesIntoItsFirstField)
{
    for (const FitWindow& each : WindowsToFit()) {
        if (std::string(each.name) != "IDD_PRINTER_DLG")
            continue;
        std::unique_ptr<QWidget> sheet = each.open(table);
        testsupport::ShowActive(*sheet);
        ASSERT_EQ(Stop(QApplication::focusWidget()), "tabs");
        testsupport::PressKey(Qt::Key_Tab, Qt::ControlModifier);
        testsupport::PressKey(Qt::Key_Tab);
        testsupport::TypeKeys(QStringLiteral("Desk 2"));
        EXPECT_TRUE(sheet->isVisible()) << "typing closed the sheet";
        EXPECT_EQ(testsupport::Control<QLineEdit>(sheet.get(), 1074)->text(), QStringLiteral("Desk 2"));
    }
}

// The export file dialog is Qt's own. It opens on the file name, the field a person types into,
// and from the folder at its top Tab runs in reading order: the folder and its buttons, the
// places, the files, the name and the type, then Save and Cancel (the forward button is
// disabled until one goes back).
TEST_F(TabOrder, ExportFileDialogOpensOnTheNameAndRunsInReadingOrder)
{
    QApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
    bool shown = false;
    WhenModalOpens([&](QWidget& dialog) {
        shown = true;
        EXPECT_TRUE(QTest::qWaitForWindowActive(&dialog));
        EXPECT_EQ(Joined(Walk(dialog, Qt::NoModifier)),
                  "fileNameEdit fileTypeCombo button Save button Cancel lookInCombo backButton toParentButton "
                  "newFolderButton listModeButton detailModeButton sidebar treeView");
        static_cast<QDialog&>(dialog).reject();
    });
    kestrone::ExportDevices(nullptr, table, kestrone::ExportScope::ShownPath, QDate(2027, 1, 4));
    EXPECT_TRUE(shown);
}

// The main window: Tab and Shift+Tab move between its two panes, the path tree on the left and
// the device list on the right (the tool bar's buttons are reached with the mouse and the menu's
// commands, as a tool bar's are).
class MainWindowTabs : public ShellTest {};

TEST_F(MainWindowTabs, TabMovesBetweenThePathTreeAndTheDeviceList)
{
    ASSERT_TRUE(Start());
    testsupport::ShowActive(Frame());
    EXPECT_EQ(Joined(Walk(Frame(), Qt::NoModifier)), "leftView netConfigView");
    EXPECT_EQ(Joined(Walk(Frame(), Qt::ShiftModifier)), "leftView netConfigView");
}
