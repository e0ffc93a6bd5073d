// discovery-bench-engine N LIVE WAIT_S TIMEOUT_S DESTINATION...: the search engine's pace.
// Runs one search per destination, as the main window does, until the store holds N
// devices, each stored only after its follow-up queries, or WAIT_S seconds have passed.
// LIVE of the N answer their follow-ups (BenchBoards.h tells them by MAC); TIMEOUT_S is
// the window's search timeout for each follow-up exchange. Prints the figures of
// BenchBoards.h for this whole process, the engine's. Exit 0 when all N were stored.
//
// It broadcasts: run it only inside the network lab.
#include <arpa/inet.h>
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <vector>

#include <QCoreApplication>
#include <QTimer>

#include "BenchBoards.h"
#include "LabOnly.h"
#include "discovery/SearchPrnPos.h"
#include "model/MainWindowLink.h"
#include "model/PrinterList.h"

namespace {

using Clock = std::chrono::steady_clock;

// The window that shows the searches' store: it gives the timeout and, on the thread that posts,
// notes the moments the searches' store first holds every live board and all N.
class BenchWindow : public IMainWindowLink {
public:
    BenchWindow(CPrinterList& store, size_t wanted, size_t live, int timeoutSeconds)
        : m_store(store), m_wanted(wanted), m_live(live), m_timeout(timeoutSeconds)
    {
        store.SetWindowLink(this);
    }
    ~BenchWindow() override { m_store.SetWindowLink(nullptr); }

    QString GetString(int) const override { return {}; }
    int GetSearchTimeout() const override { return m_timeout; }
    void PostUpdateDeviceList(int) override
    {
        std::lock_guard<std::mutex> hold(m_lock);
        // The store appends: only the records added since the last post are new.
        const int count = m_store.GetPrinterCount(PATH_WIRED_LAN);
        for (; m_seen < count; ++m_seen) {
            STPRINTER_INFO r;
            m_store.GetPrinter(m_seen, PATH_WIRED_LAN, &r);
            m_storedLive += IsLiveBoard(r.NicInfo.abMACAddress) ? 1 : 0;
        }
        if (!m_liveDone && m_storedLive >= m_live) {
            m_liveDone = true;
            m_liveAt = Clock::now();
            getrusage(RUSAGE_SELF, &m_usageAtLive);
        }
        if (!m_done && size_t(count) >= m_wanted) {
            m_done = true;
            m_doneAt = Clock::now();
            getrusage(RUSAGE_SELF, &m_usageAtDone);
            QMetaObject::invokeMethod(QCoreApplication::instance(), &QCoreApplication::quit, Qt::QueuedConnection);
        }
    }

    // Read once the workers have ended.
    bool liveDone() const { return m_liveDone; }
    bool done() const { return m_done; }
    Clock::time_point liveAt() const { return m_liveAt; }
    Clock::time_point doneAt() const { return m_doneAt; }
    const rusage& usageAtLive() const { return m_usageAtLive; }
    const rusage& usageAtDone() const { return m_usageAtDone; }

private:
    CPrinterList& m_store;
    const size_t m_wanted, m_live;
    const int m_timeout;
    std::mutex m_lock;  // guards everything below
    int m_seen = 0;
    size_t m_storedLive = 0;
    bool m_liveDone = false, m_done = false;
    Clock::time_point m_liveAt, m_doneAt;
    rusage m_usageAtLive{}, m_usageAtDone{};
};

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 6) {
        fprintf(stderr, "usage: discovery-bench-engine N LIVE WAIT_S TIMEOUT_S DESTINATION...\n");
        return 2;
    }
    if (!InsideLabNamespace(argv[0]))
        return 2;
    QCoreApplication application(argc, argv);
    const size_t wanted = size_t(atoi(argv[1]));
    const int waitSeconds = atoi(argv[3]);
    CPrinterList store;
    BenchWindow window(store, wanted, size_t(atoi(argv[2])), atoi(argv[4]));

    const Clock::time_point start = Clock::now();
    std::vector<std::unique_ptr<CSearchPrnPos>> searches;
    for (int i = 5; i < argc; ++i) {
        auto search = std::make_unique<CSearchPrnPos>(store);
        if (!search->StartSearch(inet_addr(argv[i]))) {
            fprintf(stderr, "discovery-bench-engine: cannot search through %s\n", argv[i]);
            return 1;
        }
        searches.push_back(std::move(search));
    }
    QTimer::singleShot(waitSeconds * 1000, &application, &QCoreApplication::quit);
    application.exec();
    for (const auto& search : searches)
        search->StopWorker();
    uint64_t dropped = 0;
    for (const auto& search : searches)
        dropped += search->DroppedDatagrams();
    searches.clear();

    const size_t stored = size_t(store.GetPrinterCount(PATH_WIRED_LAN) + store.GetPrinterCount(PATH_WIRELESS_LAN));
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const double liveMs = window.liveDone() ? Ms(window.liveAt() - start) : -1;
    const double allMs = window.done() ? Ms(window.doneAt() - start) : -1;
    const double waitWall = window.done() && window.liveDone() ? (allMs - liveMs) / 1000 : 0;
    const double waitCpu =
        waitWall > 0 ? (CpuSeconds(window.usageAtDone()) - CpuSeconds(window.usageAtLive())) / waitWall : 0;
    PrintFigures(stored, liveMs, allMs, usage, waitCpu, dropped);
    return stored >= wanted ? 0 : 1;
}
