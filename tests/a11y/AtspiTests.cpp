// The windows as a screen reader reads them: through AT-SPI, on a private X server with a session
// bus of the test's own (the window tests' main, built for X), by atspi_read.py, which asks the
// program's accessibility tree what Orca would ask. Every focusable control that is shown has a
// name and a role, in English and in German; the device list and the path tree have their names;
// the list's cells read the devices' values, also while devices arrive under the reader. And the
// frames that dialogs and message boxes ask the window manager for carry no minimise or maximise
// button.
#include <QAccessible>
#include <QApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <arpa/inet.h>

#include <cstring>

#include "FitWindows.h"
#include "QtWarnings.h"
#include "ShellFixture.h"
#include "WindowDriving.h"
#include "app/LeftView.h"
#include "app/NetConfigView.h"
#include "model/PrinterList.h"
#include "toolkit/MessageBox.h"
#include "toolkit/StringTable.h"

// Last: Xlib's macros (None, Bool, Status) would break the headers above.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

using namespace kestrone::testing;

namespace {

constexpr int kReaderSeconds = 120;

// What the reader found in one window; `found` false when no shown window had the title.
struct Reading {
    bool found = false;
    QJsonArray controls;
    QJsonObject table;
};

// Runs the reader on the window titled `title` of this process while this process goes on
// answering it from its event loop.
Reading ReadWindow(const QString& title, const QString& table = {}, int walks = 1)
{
    QStringList args{QStringLiteral(KESTRONE_ATSPI_READER), QString::number(QCoreApplication::applicationPid()), title};
    if (!table.isEmpty())
        args << QStringLiteral("--table") << table << QStringLiteral("--walks") << QString::number(walks);
    QProcess reader;
    reader.start(QStringLiteral(KESTRONE_SYSTEM_PYTHON), args);
    QElapsedTimer clock;
    clock.start();
    while (reader.state() != QProcess::NotRunning && clock.elapsed() < kReaderSeconds * 1000)
        QTest::qWait(10);
    Reading reading;
    if (reader.state() != QProcess::NotRunning) {
        reader.kill();
        reader.waitForFinished();
        ADD_FAILURE() << "the reader did not finish";
        return reading;
    }
    const QByteArray errors = reader.readAllStandardError();
    EXPECT_EQ(reader.exitCode(), 0) << errors.toStdString();
    const QJsonObject result = QJsonDocument::fromJson(reader.readAllStandardOutput()).object();
    reading.found = result.value(QStringLiteral("found")).toBool();
    reading.controls = result.value(QStringLiteral("controls")).toArray();
    reading.table = result.value(QStringLiteral("table")).toObject();
    return reading;
}

// Every focusable control shown has a name and a role.
void ExpectNamesAndRoles(const Reading& reading, const std::string& window)
{
    ASSERT_TRUE(reading.found) << window << " is not on the accessibility bus";
    EXPECT_FALSE(reading.controls.isEmpty() && window != "IDD_TRANSMITTING") << window << ": no control read";
    for (const QJsonValue& each : reading.controls) {
        const QJsonObject control = each.toObject();
        const std::string path = control.value(QStringLiteral("path")).toString().toStdString();
        EXPECT_FALSE(control.value(QStringLiteral("name")).toString().trimmed().isEmpty()) << "no name: " << path;
        const QString role = control.value(QStringLiteral("role")).toString();
        EXPECT_FALSE(role.isEmpty() || role == QLatin1String("unknown") || role == QLatin1String("invalid") ||
                     role == QLatin1String("filler"))
            << "no role: " << path;
    }
}

class ScreenReader : public ::testing::TestWithParam<const char*> {};

STPRINTER_INFO Board(const char* address, uint8_t macLast, const char* model)
{
    STPRINTER_INFO r;
    r.NicInfo.abMACAddress[0] = 0x00;
    r.NicInfo.abMACAddress[1] = 0x80;
    r.NicInfo.abMACAddress[2] = 0x92;
    r.NicInfo.abMACAddress[5] = macLast;
    r.NicInfo.dwIPAddress = inet_addr(address);
    r.NicInfo.dwReserved = 0xFFFFFFFF;
    std::strcpy(r.NicInfo.szModelName, "QL-N10");
    r.nInfoKind = INFO_KIND_IFB;
    r.IfbStatus.abStatus[1] = 3;
    std::strcpy(r.IfbStatus.szPrinterModel, model);
    r.wFlags = PIF_REACHABLE;
    return r;
}

struct ShownDevice {
    const char* address;
    uint8_t macLast;
    const char* model;
};
const ShownDevice kDevices[] = {
    {"192.168.1.20", 0x01, "QX-200"}, {"192.168.1.21", 0x02, "QX-210"}, {"10.0.0.7", 0x03, "QM-30"},
    {"10.0.0.8", 0x04, "QX-220"},     {"10.0.0.9", 0x05, "QX-230"},
};

class MainWindowReading : public ShellTest {
protected:
    void TearDown() override { g_printerList.RemoveAll(0xF); }

    // The first `count` devices in the store, shown by the list.
    void ShowDevices(int count)
    {
        g_printerList.RemoveAll(0xF);
        for (int i = 0; i < count; ++i)
            g_printerList.AddPrinter(Board(kDevices[i].address, kDevices[i].macLast, kDevices[i].model),
                                     PATH_WIRED_LAN);
        Frame().RefreshList(PATH_WIRED_LAN);
    }
};

}  // namespace

TEST_P(ScreenReader, EveryFocusableControlOfEveryDialogAndPageHasANameAndARole)
{
    const CStringTable table = LoadLanguage(KESTRONE_RESOURCES_DIR, GetParam());
    for (const FitWindow& each : WindowsToFit()) {
        std::unique_ptr<QWidget> window = each.open(table);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get())) << each.name;
        ExpectNamesAndRoles(ReadWindow(window->windowTitle()), each.name);
    }
}

INSTANTIATE_TEST_SUITE_P(Languages, ScreenReader, ::testing::Values("EN", "DE"));

TEST_F(MainWindowReading, ListAndTreeHaveNamesAndTheListsCellsReadTheDevices)
{
    ASSERT_TRUE(Start());
    ShowDevices(3);
    const Reading reading = ReadWindow(Frame().windowTitle(), English(10105));
    ExpectNamesAndRoles(reading, "main window");
    EXPECT_EQ(Frame().ListView()->accessibleName(), English(10105));
    EXPECT_EQ(Frame().LeftView()->accessibleName(), English(10205));
    ASSERT_FALSE(reading.table.isEmpty()) << "no table named " << English(10105).toStdString();
    const QJsonArray rows = reading.table.value(QStringLiteral("rows")).toArray();
    ASSERT_EQ(rows.size(), 3);
    for (int i = 0; i < 3; ++i) {
        const QJsonArray cells = rows[i].toArray();
        ASSERT_EQ(cells.size(), CNetConfigView::kColumnCount) << i;
        EXPECT_EQ(cells[0].toString(), QLatin1String(kDevices[i].address)) << i;
        EXPECT_EQ(cells[1].toString(), QStringLiteral("00809200000%1").arg(kDevices[i].macLast)) << i;
        EXPECT_EQ(cells[2].toString(), QStringLiteral("3")) << i;
        EXPECT_EQ(cells[3].toString(), QLatin1String(kDevices[i].model)) << i;
    }
}

// Devices arrive one by one during a search while a reader walks the list: each arrival
// rebuilds the list in store order. The reader gets cells of rows that exist, and Qt never
// meets a row it cannot resolve (the view must hold the rows the model reports as soon as the
// rebuild is done, not only once it has laid them out later).
TEST_F(MainWindowReading, ReadingTheListWhileDevicesArriveFindsNoInvalidIndex)
{
    ASSERT_TRUE(Start());
    ShowDevices(0);
    QtWarnings warnings;
    constexpr int kArrivals = 40;
    int arrived = 0;
    std::vector<int> inconsistent;  // arrivals after which the list's accessible rows were not the store's
    QTimer arrivals;
    arrivals.setInterval(20);
    QObject::connect(&arrivals, &QTimer::timeout, [&] {
        if (arrived == kArrivals)
            return;
        ++arrived;
        const QByteArray address = QByteArray("10.1.0.") + QByteArray::number(arrived);
        g_printerList.AddPrinter(Board(address.constData(), uint8_t(arrived), "QX-200"), PATH_WIRED_LAN);
        Frame().RefreshList(PATH_WIRED_LAN);
        // What a reader's next question meets, before the event loop runs again: every row of
        // the store, the last one with its device's address.
        // (A reader walks children by index: the header's cells, then the rows' cells.)
        QAccessibleInterface* list = QAccessible::queryAccessibleInterface(Frame().ListView());
        QAccessibleInterface* last = list->child(CNetConfigView::kColumnCount * arrived);
        if (!last || last->text(QAccessible::Name) != QLatin1String(address) ||
            list->tableInterface()->rowCount() != arrived)
            inconsistent.push_back(arrived);
    });
    arrivals.start();
    const Reading reading = ReadWindow(Frame().windowTitle(), English(10105), 3);
    arrivals.stop();
    EXPECT_GT(arrived, 10) << "devices arrived while the list was read";
    EXPECT_TRUE(inconsistent.empty()) << inconsistent.size() << " arrivals, the first after device "
                                      << (inconsistent.empty() ? 0 : inconsistent.front());
    ASSERT_FALSE(reading.table.isEmpty());
    for (const QString& warning : QtWarnings::Taken())
        EXPECT_FALSE(warning.contains(QLatin1String("invalid index"), Qt::CaseInsensitive)) << warning.toStdString();
}

// Searches start again and again while a reader walks the list: each start empties it, as
// Refresh does, and devices arrive again. The reader's questions about rows it saw before the
// list was emptied never meet a row that Qt cannot resolve.
TEST_F(MainWindowReading, ReadingTheListWhileSearchesEmptyItFindsNoInvalidIndex)
{
    ASSERT_TRUE(Start());
    ShowDevices(3);
    QtWarnings warnings;
    int tick = 0;
    QTimer searches;
    searches.setInterval(15);
    QObject::connect(&searches, &QTimer::timeout, [&] {
        ++tick;
        if (tick % 6 == 0) {
            g_printerList.RemoveAll(0xF);
            Frame().ListView()->DeleteAllItems();
            return;
        }
        const int index = tick % 3;
        g_printerList.AddPrinter(Board(kDevices[index].address, uint8_t(tick), kDevices[index].model), PATH_WIRED_LAN);
        Frame().RefreshList(PATH_WIRED_LAN);
    });
    searches.start();
    const Reading reading = ReadWindow(Frame().windowTitle(), English(10105), 6);
    searches.stop();
    EXPECT_FALSE(reading.table.isEmpty()) << "the list was read";
    EXPECT_GT(tick, 20) << "searches started while the list was read";
    // Nor does the bridge meet a cell that is still known but no longer valid: a cell goes
    // with its row.
    for (const QString& warning : QtWarnings::Taken())
        for (const char* fault : {"invalid index", "Accessible invalid"})
            EXPECT_FALSE(warning.contains(QLatin1String(fault), Qt::CaseInsensitive)) << warning.toStdString();
}

// The buttons each dialog and message box asks the window manager for on its frame (Motif
// window-manager hints): no minimise and no maximise button, either by the decorations it asks
// for or, where it leaves those to the window manager (a frame with a title and no button at
// all, the transmit dialog), by the functions it allows.
namespace {

constexpr unsigned long kHintsFunctions = 1ul << 0, kHintsDecorations = 1ul << 1;
constexpr unsigned long kFuncAll = 1ul << 0, kFuncMinimize = 1ul << 3, kFuncMaximize = 1ul << 4;
constexpr unsigned long kDecorAll = 1ul << 0, kDecorMinimize = 1ul << 5, kDecorMaximize = 1ul << 6;

// The window's hints: flags, functions, decorations; empty when it has none.
std::vector<unsigned long> MotifHints(QWidget& window)
{
    std::vector<unsigned long> hints;
    Display* display = ::XOpenDisplay(nullptr);
    if (!display)
        return hints;
    const Atom property = ::XInternAtom(display, "_MOTIF_WM_HINTS", False);
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    if (::XGetWindowProperty(display, Window(window.winId()), property, 0, 5, False, AnyPropertyType, &type, &format,
                             &count, &after, &data) == Success &&
        data) {
        const auto* values = reinterpret_cast<const unsigned long*>(data);
        if (format == 32 && count >= 3)
            hints.assign(values, values + 3);
        ::XFree(data);
    }
    ::XCloseDisplay(display);
    return hints;
}

void ExpectNoMinimiseOrMaximiseButton(QWidget& window, const std::string& name)
{
    const std::vector<unsigned long> hints = MotifHints(window);
    ASSERT_EQ(hints.size(), 3u) << name << " leaves its frame to the window manager";
    const bool decorationsWithout =
        (hints[0] & kHintsDecorations) && !(hints[2] & (kDecorAll | kDecorMinimize | kDecorMaximize));
    const bool functionsWithout =
        (hints[0] & kHintsFunctions) && !(hints[1] & (kFuncAll | kFuncMinimize | kFuncMaximize));
    EXPECT_TRUE(decorationsWithout || (!(hints[0] & kHintsDecorations) && functionsWithout))
        << name << std::hex << ": hints 0x" << hints[0] << ", functions 0x" << hints[1] << ", decorations 0x"
        << hints[2];
}

}  // namespace

TEST(WindowFrames, DialogsAndMessageBoxesAskForNoMinimiseOrMaximiseButton)
{
    const CStringTable table = LoadLanguage(KESTRONE_RESOURCES_DIR, "EN");
    for (const FitWindow& each : WindowsToFit()) {
        std::unique_ptr<QWidget> window = each.open(table);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get())) << each.name;
        ExpectNoMinimiseOrMaximiseButton(*window, each.name);
    }
    // A real message box of the program, not the tests' answerer.
    kestrone::IMessageBoxAnswerer* strict = kestrone::SetMessageBoxAnswerer(nullptr);
    bool shown = false;
    WhenModalOpens([&](QWidget& box) {
        shown = true;
        if (QTest::qWaitForWindowExposed(&box))
            ExpectNoMinimiseOrMaximiseButton(box, "message box");
        QTest::keyClick(&box, Qt::Key_Escape);
    });
    kestrone::ShowMessageBox(nullptr, table.GetString(20039), kestrone::MessageIcon::Question,
                             kestrone::MessageButtons::OkCancel);
    kestrone::SetMessageBoxAnswerer(strict);
    EXPECT_TRUE(shown);
}
