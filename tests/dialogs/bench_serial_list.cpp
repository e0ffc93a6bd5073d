// How long the serial search dialog takes to open when the computer has many serial ports:
// its port list asks the presence of COM1-COM256. Over fixture trees in which all 256 are
// present, as 256 pseudo-terminals of their own or as 256 links to a character device that
// the fixture's sysfs calls a uart, and one in which none is. Figures are printed, never
// judged.
//   dialogs-bench-serial-list [--runs N]
#include <QApplication>
#include <QComboBox>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "PtyPeer.h"
#include "SerialPortFixture.h"
#include "TempFolder.h"
#include "ports/ComPortNaming.h"
#include "searchoptions/SearchCom.h"
#include "toolkit/ComPortTexts.h"
#include "toolkit/StringTable.h"

namespace {

using Clock = std::chrono::steady_clock;

double Milliseconds(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

struct Figures {
    double median, worst;
};

template <class F>
Figures Measure(int runs, F&& run)
{
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        const auto start = Clock::now();
        run();
        times.push_back(Milliseconds(Clock::now() - start));
    }
    std::sort(times.begin(), times.end());
    return {times[times.size() / 2], times.back()};
}

void Report(const char* what, int ports, Figures f)
{
    std::printf("  %-30s %3d ports present: median %8.3f ms, worst %8.3f ms\n", what, ports, f.median, f.worst);
}

enum class Nodes { Uarts, PseudoTerminals };

void Bench(const CStringTable& table, int present, Nodes nodes, int runs)
{
    std::printf("%s\n", present == 0            ? "no serial port"
                        : nodes == Nodes::Uarts ? "uart nodes (sysfs)"
                                                : "pseudo-terminals");
    testsupport::SerialPortFixture fixture;
    std::vector<std::unique_ptr<testsupport::PtyPeer>> terminals;
    for (int n = 1; n <= present; ++n) {
        if (nodes == Nodes::Uarts) {
            fixture.AddPort(n);
            continue;
        }
        terminals.push_back(std::make_unique<testsupport::PtyPeer>());
        fixture.AddPortAt(n, terminals.back()->path());
    }

    const ports::ComPortNames comNames = kestrone::ComPortNamesFrom(table);
    Report("presence of COM1-COM256", present, Measure(runs, [&comNames] {
               int found = 0;
               for (int n = 1; n <= 256; ++n)
                   found += IsComPortPresent(n, comNames);
               if (found < 0)
                   std::puts("");
           }));
    int listed = 0;
    Report("serial search dialog opening", present, Measure(runs, [&] {
               CSearchCom dialog(&table);
               dialog.Load({3, 0, 0, 0});
               dialog.show();
               listed = dialog.findChild<QComboBox*>("ctl1099")->count();
               dialog.hide();
           }));
    if (listed != present)
        std::printf("  (the port list held %d ports)\n", listed);
}

}  // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // The offscreen platform warns about every window it shows; only the figures matter here.
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& message) {
        if (type != QtDebugMsg && type != QtWarningMsg && type != QtInfoMsg)
            std::fprintf(stderr, "%s\n", qPrintable(message));
    });
    QApplication app(argc, argv);
    int runs = 50;
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], "--runs") == 0)
            runs = std::max(1, std::atoi(argv[i + 1]));

    testsupport::TempFolder folder;
    CStringTable table;
    table.Load(QString::fromStdString(
        folder.Write("String.ini", "[String Table]\n10700=\"COM%d\"\n10701=\"KestroneCOM%d\"\n")));
    Bench(table, 256, Nodes::PseudoTerminals, runs);
    Bench(table, 256, Nodes::Uarts, runs);
    Bench(table, 0, Nodes::Uarts, runs);
    return 0;
}
