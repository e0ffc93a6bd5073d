// Driving the main window as a user does: its menus with mouse clicks, and the modal dialogs
// its commands open, handled by a timer that was started before the click.
#pragma once

#include <QString>

#include <functional>

class CMainFrame;
class CStringTable;
class QWidget;

namespace kestrone::testing {

// Opens the menu bar's popup `menuKey` (10 Device ... 14 Help), then, through the items of
// `path` (the ids of submenus), clicks the item `command`. Returns false, with a test failure,
// when an item is missing or a popup does not open. A command that opens a modal dialog
// returns only when the dialog has closed: see WhenModalOpens.
bool ClickMenuCommand(CMainFrame& frame, int menuKey, std::initializer_list<int> path, int command);

// Chooses a language (its command, 32791-32801) from View > Language.
bool ChooseLanguage(CMainFrame& frame, int languageCommand);

// Runs `handle` with the next modal window that opens (it must close it, or the test's click
// never returns); fails the test if none opens within a few seconds.
void WhenModalOpens(std::function<void(QWidget& dialog)> handle);

// The string file of a language folder of the program.
CStringTable LoadLanguage(const std::string& resources, const char* folder);

}  // namespace kestrone::testing
