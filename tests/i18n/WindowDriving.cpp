/*
 * Sends mouse events to the main window's menus and handles the modal windows they open.
 * ClickMenuCommand finds each action through the frame, opens the menu, goes down through
 * OpenSubmenu and clicks the command in the innermost popup; a popup must be exposed before it is
 * clicked. A modal dialog runs its own event loop inside that last click, so WhenModalOpens has to
 * be called first: its timer then fires within the dialog's loop. Failures are recorded in the
 * test and also returned as false or null.
 */
#include "WindowDriving.h"

#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

#include "app/CommandIds.h"
#include "app/MainFrame.h"
#include "toolkit/StringTable.h"

namespace kestrone::testing {
namespace {

constexpr int kViewMenu = 11;
constexpr int kModalPollMs = 10;
constexpr int kModalWaitMs = 5000;

QMenu* OpenSubmenu(CMainFrame& frame, QMenu* popup, int key)
{
    QAction* item = frame.MenuCommand(key);
    if (!item || !item->menu()) {
        ADD_FAILURE() << "no submenu " << key;
        return nullptr;
    }
    // The item's rectangle is in the popup's coordinates, so both events go to the popup and not
    // to the frame.
    QTest::mouseMove(popup, popup->actionGeometry(item).center());
    QTest::mouseClick(popup, Qt::LeftButton, {}, popup->actionGeometry(item).center());
    QMenu* submenu = item->menu();
    if (!QTest::qWaitForWindowExposed(submenu)) {
        ADD_FAILURE() << "submenu " << key << " did not open";
        return nullptr;
    }
    return submenu;
}

}  // namespace

bool ClickMenuCommand(CMainFrame& frame, int menuKey, std::initializer_list<int> path, int command)
{
    QApplication::processEvents();  // a menu bar built anew is laid out first
    // A menu takes the pointer's moves only once it has left the place where the menu opened:
    // the pointer starts away from every item, wherever an earlier test left it.
    QTest::mouseMove(&frame, QPoint(frame.width() / 2, frame.height() - 1));
    QMenuBar* bar = frame.menuBar();
    QAction* title = frame.MenuCommand(menuKey);
    if (!title || !title->menu()) {
        ADD_FAILURE() << "no menu " << menuKey;
        return false;
    }
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(title).center());
    QMenu* popup = title->menu();
    if (!QTest::qWaitForWindowExposed(popup)) {
        ADD_FAILURE() << "menu " << menuKey << " did not open";
        return false;
    }
    // Each step replaces `popup` with the submenu just opened, so the final click goes to the
    // innermost one; an empty path leaves the menu itself.
    for (int key : path)
        if (!(popup = OpenSubmenu(frame, popup, key)))
            return false;
    QAction* item = frame.MenuCommand(command);
    if (!item) {
        ADD_FAILURE() << "no menu item " << command;
        return false;
    }
    // True means that the click was sent, not that the command succeeded.
    QTest::mouseClick(popup, Qt::LeftButton, {}, popup->actionGeometry(item).center());
    return true;
}

bool ChooseLanguage(CMainFrame& frame, int languageCommand)
{
    return ClickMenuCommand(frame, kViewMenu, {ID_LANGUAGE_MENU}, languageCommand);
}

void WhenModalOpens(std::function<void(QWidget& dialog)> handle)
{
    auto* timer = new QTimer;
    // Shared because the lambda's captures are const: a plain int captured by value could not be
    // counted up.
    auto waited = std::make_shared<int>(0);
    QObject::connect(timer, &QTimer::timeout, [timer, waited, handle = std::move(handle)] {
        QWidget* dialog = QApplication::activeModalWidget();
        if (!dialog) {
            // Counts ticks and not clock time: at 10 ms each, the 501st tick without a dialog
            // passes 5000 and fails the test.
            if ((*waited += kModalPollMs) > kModalWaitMs) {
                ADD_FAILURE() << "no modal window opened";
                timer->deleteLater();
            }
            return;
        }
        // Stopped before `handle` runs, since an event loop inside it would let the timer fire
        // again and handle the dialog twice.
        timer->stop();
        timer->deleteLater();
        handle(*dialog);
    });
    timer->start(kModalPollMs);
}

CStringTable LoadLanguage(const std::string& resources, const char* folder)
{
    CStringTable table;
    // A failed load is recorded but does not stop the caller, which still gets the table.
    EXPECT_EQ(table.Load(QString::fromStdString(resources + "/" + folder + "/String.ini")), CStringTable::kLoaded)
        << folder;
    return table;
}

}  // namespace kestrone::testing
