// discovery-bench-engine N WAIT_S TIMEOUT_S DESTINATION...: the search engine's pace. Runs
// one search per destination, as the main window does, and stops when the store holds N
// devices, each stored only after its follow-up queries were answered, or after WAIT_S
// seconds. TIMEOUT_S is the window's search timeout for each follow-up exchange.
//
// Prints "stored=COUNT ms=MILLISECONDS user_s=SECONDS sys_s=SECONDS peak_kb=KILOBYTES": the
// time from the start of the searches to the Nth stored device (or to the end of the wait),
// then the CPU time and the peak resident memory of this whole process, the engine's.
// Exit 0 when all N were stored.
//
// It broadcasts: run it only inside the network lab.
#include <arpa/inet.h>
#include <sys/resource.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include <QCoreApplication>
#include <QTimer>

#include "MainWindowLink.h"
#include "PrinterList.h"
#include "SearchPrnPos.h"

#include "LabOnly.h"

namespace {

using Clock = std::chrono::steady_clock;

// Stands in for the main window: it gives the timeout and notes, on the worker that posts,
// the moment the store first holds N devices.
class BenchWindow : public IMainWindowLink {
public:
    BenchWindow(size_t wanted, int timeoutSeconds) : m_wanted(wanted), m_timeout(timeoutSeconds)
    {
        SetMainWindowLink(this);
    }
    ~BenchWindow() override { SetMainWindowLink(nullptr); }

    QString GetString(int) const override { return {}; }
    int GetSearchTimeout() const override { return m_timeout; }
    void PostUpdateDeviceList(int) override
    {
        const size_t stored = size_t(g_printerList.GetPrinterCount(PATH_WIRED_LAN) +
                                     g_printerList.GetPrinterCount(PATH_WIRELESS_LAN));
        if (stored >= m_wanted && !m_done.exchange(true)) {
            m_doneAt = Clock::now();
            QMetaObject::invokeMethod(QCoreApplication::instance(), &QCoreApplication::quit, Qt::QueuedConnection);
        }
    }
    bool done() const { return m_done.load(); }
    Clock::time_point doneAt() const { return m_doneAt; }

private:
    const size_t m_wanted;
    const int m_timeout;
    std::atomic<bool> m_done{false};
    Clock::time_point m_doneAt;  // written once, before m_done is set
};

double Seconds(const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; }

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 5) {
        fprintf(stderr, "usage: discovery-bench-engine N WAIT_S TIMEOUT_S DESTINATION...\n");
        return 2;
    }
    if (!InsideLabNamespace(argv[0]))
        return 2;
    QCoreApplication application(argc, argv);
    const size_t wanted = size_t(atoi(argv[1]));
    const int waitSeconds = atoi(argv[2]);
    BenchWindow window(wanted, atoi(argv[3]));
    g_printerList.RemoveAll(15);
    g_printerList.m_nSelPathType = PATH_WIRED_LAN;

    const Clock::time_point start = Clock::now();
    std::vector<std::unique_ptr<CSearchPrnPos>> searches;
    for (int i = 4; i < argc; ++i) {
        auto search = std::make_unique<CSearchPrnPos>();
        if (!search->StartSearch(inet_addr(argv[i]))) {
            fprintf(stderr, "discovery-bench-engine: cannot search through %s\n", argv[i]);
            return 1;
        }
        searches.push_back(std::move(search));
    }
    QTimer::singleShot(waitSeconds * 1000, &application, &QCoreApplication::quit);
    application.exec();
    const Clock::time_point end = window.done() ? window.doneAt() : Clock::now();
    searches.clear();  // waits for the workers

    const size_t stored = size_t(g_printerList.GetPrinterCount(PATH_WIRED_LAN) +
                                 g_printerList.GetPrinterCount(PATH_WIRELESS_LAN));
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    printf("stored=%zu ms=%.3f user_s=%.3f sys_s=%.3f peak_kb=%ld\n", stored,
           std::chrono::duration<double, std::milli>(end - start).count(), Seconds(usage.ru_utime),
           Seconds(usage.ru_stime), usage.ru_maxrss);
    return stored >= wanted ? 0 : 1;
}
