// What opening the window program costs: the time from the start of a process to the first
// paint of its main window, and the peak memory of the main window once it idles, offscreen
// (QT_QPA_PLATFORM=offscreen). Each run is a process of its own, started with exec like the
// program: the parent takes the clock just before exec, the child runs the program's start-up
// (QApplication, CNetConfigApp::InitInstance: installation check, string files, instance locks,
// settings, the main window) and reports the clock at the end of the first paint, then idles
// for half a second and reports its peak resident memory (VmHWM). Figures are printed, never
// judged.
//
// The main window starts a search as soon as it opens, so the runs happen in an empty network
// namespace of their own (the parent enters one before it starts them; root, or a user
// namespace); where none can be made the benchmark says so and ends with 77.
//
//   window-start-bench [RUNS]   (default 10)
#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "EmptyNetworkNamespace.h"
#include "PeakResident.h"
#include "WindowFolders.h"
#include "app/MainFrame.h"
#include "app/NetConfigApp.h"

namespace {

constexpr int kIdleMs = 500;

double MonotonicMs()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

// Signals the end of the first paint of the watched window.
class FirstPaint : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && !m_done) {
            m_done = true;
            // The paint event is delivered to the window's widgets after this filter; the
            // reading is taken once the event loop has finished it.
            QTimer::singleShot(0, [] { std::printf("painted %.3f\n", MonotonicMs()); });
        }
        return QObject::eventFilter(watched, event);
    }

private:
    bool m_done = false;
};

int RunChild(int argc, char** argv)
{
    QApplication application(argc, argv);
    CNetConfigApp app(KESTRONE_PROGRAM_PATH);
    FirstPaint firstPaint;
    if (!app.InitInstance()) {
        std::fprintf(stderr, "window-start-bench: the program did not start\n");
        return 1;
    }
    app.MainFrame()->installEventFilter(&firstPaint);
    app.MainFrame()->update();
    QTimer::singleShot(kIdleMs, [&] {
        std::printf("peak %ld\n", PeakResidentKiB());
        std::fflush(stdout);
        application.quit();
    });
    const int status = application.exec();
    app.ExitInstance();
    return status;
}

struct Figures {
    double startToPaintMs = 0;
    long peakKiB = 0;
};

bool RunOnce(const std::string& folder, Figures& figures)
{
    int pipeFds[2];
    if (pipe(pipeFds) != 0)
        return false;
    const double start = MonotonicMs();
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(pipeFds[1], STDOUT_FILENO);
        close(pipeFds[0]);
        close(pipeFds[1]);
        UseFoldersOfOurOwn(folder);
        execl("/proc/self/exe", "window-start-bench", "--child", static_cast<char*>(nullptr));
        _exit(127);
    }
    close(pipeFds[1]);
    FILE* out = fdopen(pipeFds[0], "r");
    char line[128];
    double painted = 0;
    while (out && std::fgets(line, sizeof line, out)) {
        std::sscanf(line, "painted %lf", &painted);
        std::sscanf(line, "peak %ld", &figures.peakKiB);
    }
    if (out)
        std::fclose(out);
    int status = 0;
    waitpid(pid, &status, 0);
    figures.startToPaintMs = painted - start;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 && painted > 0 && figures.peakKiB > 0;
}

void PrintRow(const char* what, std::vector<double> values, const char* unit)
{
    std::sort(values.begin(), values.end());
    std::printf("%-36s min %8.1f  median %8.1f  max %8.1f %s\n", what, values.front(), values[values.size() / 2],
                values.back(), unit);
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc >= 2 && std::strcmp(argv[1], "--child") == 0)
        return RunChild(argc, argv);
    const int runs = argc >= 2 ? std::max(1, std::atoi(argv[1])) : 10;
    if (!kestrone::testing::EnterEmptyNetworkNamespace()) {
        std::printf("window-start-bench: skipped, an empty network namespace needs root or user namespaces\n");
        return 77;
    }
    char pattern[] = "/tmp/kestrone-window-bench-XXXXXX";
    if (!mkdtemp(pattern))
        return 1;
    const std::string folder = pattern;
    std::vector<double> times, peaks;
    for (int run = 0; run < runs; ++run) {
        Figures figures;
        const std::string runFolder = folder + "/" + std::to_string(run);
        if (!RunOnce(runFolder, figures)) {
            std::fprintf(stderr, "window-start-bench: run %d failed\n", run + 1);
            std::filesystem::remove_all(folder);
            return 1;
        }
        times.push_back(figures.startToPaintMs);
        peaks.push_back(double(figures.peakKiB) / 1024.0);
    }
    std::filesystem::remove_all(folder);
    std::printf("window start, offscreen, %d runs (targets: under 300 ms, under 60 MB)\n", runs);
    PrintRow("process start to first painted window", times, "ms");
    PrintRow("peak memory of the idle window", peaks, "MiB");
    return 0;
}
