// KestroneCfg, the window program.
#include <QApplication>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "KestroneVersion.h"
#include "app/MainFrame.h"
#include "app/NetConfigApp.h"
#include "app/SettingsSheetWiring.h"
#include "app/WindowProgramOptions.h"
#include "app/WindowProgramTrace.h"
#include "platform/TerminalText.h"
#include "searchoptions/SearchDialogs.h"

namespace {

// The Tools commands open the search option dialogs over the frame's values.
void ConnectSearchDialogs(CMainFrame& frame)
{
    // The hooks keep this pointer rather than a copy, so the table must stay in place for as long
    // as a hook can be called.
    const CStringTable* table = &frame.GetStringTable();
    CMainFrame::DialogHooks& hooks = frame.Dialogs();
    hooks.timeout = [table](QWidget* parent, int& timeout) {
        return searchdialogs::EditTimeout(parent, table, timeout);
    };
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

// Ends with 2 for a usage error, 1 when the trace file cannot be opened, 0 after help, version or
// a start that InitInstance declines, and otherwise with the event loop's status.
int main(int argc, char** argv)
{
    // Answered before the application object exists, so none of it needs a display.
    WindowProgramOptions options = ParseWindowProgramOptions(argc, argv);
    switch (options.action) {
    case WindowProgramOptions::Action::Help: std::fputs(WindowProgramHelp().c_str(), stdout); return 0;
    case WindowProgramOptions::Action::Version: std::printf("KestroneCfg %s\n", kestrone::kVersion); return 0;
    case WindowProgramOptions::Action::UsageError:
        std::fprintf(stderr, "KestroneCfg: %s\n%s\nTry 'KestroneCfg --help' for more information.\n",
                     options.error.c_str(), WindowProgramUsage().c_str());
        return 2;
    case WindowProgramOptions::Action::Run: break;
    }
    // Declared before the application objects, so it is destroyed after them and outlives whatever
    // their destructors do.
    CWindowProgramTrace trace;
    if (std::string error; !trace.Start(options.traceFile, std::getenv("KESTRONE_TRACE"), error)) {
        std::fprintf(stderr, "KestroneCfg: cannot open the trace file '%s': %s\n",
                     platform::TerminalText(options.traceFile).c_str(), error.c_str());
        return 1;
    }
    // Counted before the closing null is added, as argc does not include it: two arguments give 2,
    // with three entries in the vector. QApplication keeps references to the count and the array,
    // so both must outlive it and the vector must not grow afterwards.
    int qtArgc = int(options.qtArguments.size());
    options.qtArguments.push_back(nullptr);
    QApplication application(qtArgc, options.qtArguments.data());
    CNetConfigApp app;
    const bool running = app.InitInstance();
    // The hooks are set before the event loop starts, so they are in place when the first menu
    // command is handled.
    if (running && app.MainFrame()) {
        ConnectSearchDialogs(*app.MainFrame());
        ConnectSettingsSheet(*app.MainFrame());
    }
    // When InitInstance returns false the loop is not entered, but ExitInstance still runs, while
    // the QApplication exists.
    const int status = running ? application.exec() : 0;
    app.ExitInstance();
    return status;
}
