// KestroneCfg, the window program.
#include <QApplication>

#include <cstdio>
#include <cstring>

#include "KestroneVersion.h"
#include "MainFrame.h"
#include "NetConfigApp.h"
#include "OpenSettingsSheet.h"
#include "SearchDialogs.h"

namespace {

// The Tools commands open the search option dialogs over the frame's values.
void ConnectSearchDialogs(CMainFrame& frame)
{
    // The hooks keep the table's address, not its texts, so a dialog opened after a language
    // change reads the table as it is then.
    const CStringTable* table = &frame.GetStringTable();
    CMainFrame::DialogHooks& hooks = frame.Dialogs();
    hooks.timeout = [table](QWidget* parent, int& timeout) { return searchdialogs::EditTimeout(parent, table, timeout); };
    hooks.searchPaths = [table](QWidget* parent, int& paths, int unavailable) {
        return searchdialogs::EditSearchPaths(parent, table, paths, unavailable);
    };
    hooks.ipSearch = [table](QWidget* parent, QList<SEARCH_ADDRESS>& list, bool& listSearch, bool& changed) {
        return searchdialogs::EditIpSearch(parent, table, list, listSearch, changed);
    };
    hooks.serialSearch = [table](QWidget* parent, COM_SETTINGS& com) {
        return searchdialogs::EditSerialSearch(parent, table, com);
    };
}

}  // namespace

int main(int argc, char** argv)
{
    // Answered before the application object exists, so it needs no display.
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
        std::printf("KestroneCfg %s\n", kestrone::kVersion);
        return 0;
    }
    QApplication application(argc, argv);
    // Declared after the QApplication, so it is destroyed first; widgets must not outlive the
    // application object.
    CNetConfigApp app;
    const bool running = app.InitInstance();
    // The hooks can be set this late because the frame looks them up when a command needs them,
    // not while it is created.
    if (running && app.MainFrame()) {
        ConnectSearchDialogs(*app.MainFrame());
        editor::ConnectSettingsSheet(*app.MainFrame());
    }
    // When InitInstance returns false there is no event loop and the exit status is 0;
    // ExitInstance runs in both cases.
    const int status = running ? application.exec() : 0;
    app.ExitInstance();
    return status;
}
