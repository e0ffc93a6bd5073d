// window-search-bench N: what a search costs the main window. Runs the window program's start
// (CNetConfigApp::InitInstance) offscreen with folders of its own, searches the wired path with
// subnet 2 in the IP search list, waits until the first search is done, then gives F5 and
// measures until the list has N rows. Prints one line of figures:
//
//   rows_ms      F5 to the N-th row of the list
//   stored_ms    F5 to the N-th device in the store (the search engine's share)
//   f5_ms        how long the F5 command itself took (the old searches ended, the new ones
//                started)
//   stall_ms     the longest stall of the user-interface thread after that: how late a 1 ms
//                timer's tick came, at most
//   refreshes    RefreshList runs from F5 to the N-th row; longest_ms the longest of them
//   peak_kb      peak resident memory (VmHWM) of the process at the end
//
// It broadcasts: it runs only inside the network lab (window_search_bench.sh).
#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <arpa/inet.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "LabOnly.h"
#include "PeakResident.h"
#include "WindowFolders.h"
#include "app/CommandIds.h"
#include "app/MainFrame.h"
#include "app/NetConfigApp.h"
#include "app/NetConfigView.h"
#include "model/PrinterList.h"
#include "protocol/NCFLib.h"

namespace {

constexpr int kTickMs = 1;
constexpr int kWaitMs = 120'000;
constexpr int kQuietMs = 1'500;  // no new row for this long: the first search is done

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: window-search-bench N\n");
        return 2;
    }
    if (!InsideLabNamespace(argv[0]))
        return 2;
    const int wanted = std::atoi(argv[1]);
    char pattern[] = "/tmp/kwinbench.XXXXXX";
    if (!mkdtemp(pattern))
        return 1;
    const std::string folder = pattern;
    UseFoldersOfOurOwn(folder);
    NCFSetTraceSink(nullptr, nullptr);

    int status = 1;
    {
        QApplication application(argc, argv);
        CNetConfigApp app(KESTRONE_PROGRAM_PATH);
        if (!app.InitInstance()) {
            std::fprintf(stderr, "window-search-bench: the program did not start\n");
            return 1;
        }
        CMainFrame& frame = *app.MainFrame();
        CUserSettings& settings = frame.Settings();
        settings.m_nSearchPaths = CUserSettings::kPathWiredLan;
        settings.m_bListSearch = true;
        settings.m_addressList = {SEARCH_ADDRESS{inet_addr("198.18.2.0"), inet_addr("255.255.255.0")}};
        CNetConfigView& list = *frame.ListView();

        QElapsedTimer clock;
        clock.start();
        qint64 lastRowMs = 0, f5Ms = -1, f5CallNs = 0, rowsMs = -1, storedMs = -1, lastTickNs = 0, stallNs = 0;
        int refreshesBefore = 0;
        int64_t longestBefore = 0;
        bool tickAfterRows = false;  // the stall is watched up to the first tick after the N-th row
        auto observe = [&] {
            if (f5Ms < 0)
                return;
            if (storedMs < 0 && g_printerList.GetPrinterCount(PATH_WIRED_LAN) >= wanted)
                storedMs = clock.elapsed() - f5Ms;
            if (rowsMs < 0 && list.RowCount() >= wanted)
                rowsMs = clock.elapsed() - f5Ms;
        };
        QObject::connect(list.model(), &QAbstractItemModel::rowsInserted, [&] {
            lastRowMs = clock.elapsed();
            observe();
        });
        QTimer ticks;
        ticks.setTimerType(Qt::PreciseTimer);
        QObject::connect(&ticks, &QTimer::timeout, [&] {
            const qint64 now = clock.nsecsElapsed();
            observe();
            if (f5Ms >= 0 && !tickAfterRows) {
                // Posted events (the list updates, paints) go before timers: a late tick is
                // a thread that was busy, with one long job or many short ones.
                stallNs = std::max(stallNs, now - lastTickNs - kTickMs * 1'000'000);
                tickAfterRows = rowsMs >= 0;
            }
            lastTickNs = now;
            if (f5Ms < 0 && clock.elapsed() - lastRowMs > kQuietMs) {
                // The first search is over: F5, as the user gives it.
                refreshesBefore = frame.RefreshListFigures().nRuns;
                longestBefore = frame.RefreshListFigures().nLongestNs;
                f5Ms = clock.elapsed();
                const qint64 before = clock.nsecsElapsed();
                frame.OnCommand(kestrone::ID_REFRESH);
                f5CallNs = clock.nsecsElapsed() - before;
                lastTickNs = clock.nsecsElapsed();
                return;
            }
            if (tickAfterRows || clock.elapsed() > kWaitMs)
                application.quit();
        });
        ticks.start(kTickMs);
        application.exec();
        ticks.stop();
        const CMainFrame::RefreshFigures& figures = frame.RefreshListFigures();
        std::printf("rows=%d rows_ms=%lld stored_ms=%lld f5_ms=%.2f stall_ms=%.2f refreshes=%d longest_ms=%.2f "
                    "longest_before_ms=%.2f peak_kb=%ld\n",
                    list.RowCount(), rowsMs, storedMs, double(f5CallNs) / 1e6, double(stallNs) / 1e6,
                    figures.nRuns - refreshesBefore, double(figures.nLongestNs) / 1e6, double(longestBefore) / 1e6,
                    PeakResidentKiB());
        std::fflush(stdout);
        status = rowsMs >= 0 ? 0 : 1;
        app.ExitInstance();
    }
    std::filesystem::remove_all(folder);
    return status;
}
