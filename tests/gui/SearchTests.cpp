// Search orchestration in the real main window: the broadcast destinations, the no-device
// message on the injected clock, and the port examination against simulated devices on
// pseudo-terminals behind a moved sysfs root and COM links of the test's own, with the
// window busy (painting, taking no command) while a port is examined.
#include <QApplication>
#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

#include <arpa/inet.h>

#include <QElapsedTimer>

#include <cstring>
#include <thread>
#include <vector>

#include "ExpectedMessageBoxes.h"
#include "HeldClock.h"
#include "PortSimulators.h"
#include "QtPrinters.h"
#include "ScriptedReadingsDevice.h"
#include "ShellFixture.h"
#include "app/CommandIds.h"
#include "app/LeftView.h"
#include "app/NetConfigView.h"
#include "app/UpdateDeviceListEvent.h"
#include "model/MainWindowLink.h"
#include "model/PrinterList.h"
#include "platform/Clock.h"
#include "protocol/NCFLib.h"

using namespace kestrone;
using namespace kestrone::testing;
using testsupport::HeldClock;

namespace {

// Runs searches in the real main window and compares the global g_printerList with the list view
// and the status panes. The tests here that use this fixture start the window, send commands such
// as ID_REFRESH and replace dialogs with lambdas. A port examination goes on after its command
// returns, so they let it finish through WaitForPorts before judging results. Where a time limit
// matters, a HeldClock moves by hand while real waits let Qt's timers notice. Simulated ports are
// served before Start, because the first refresh already examines USB. The broadcast address test
// needs no window.
class Search : public ShellTest {
protected:
    Search() { NCFSetTraceSink(nullptr, nullptr); }  // the library's trace of every port exchange
    // The list is global and outlives the window, so devices left in it would be counted by the
    // next test.
    void TearDown() override { g_printerList.RemoveAll(0xF); }

    // Runs the event loop while it waits, so the window can handle the end of the examination. The
    // 30 s are real time, even in a test that holds the clock.
    void WaitForPorts() { QTRY_VERIFY_WITH_TIMEOUT(!Frame().IsExaminingPorts(), 30000); }
    QString Pane(int pane) const { return Frame().StatusPane(pane)->text(); }
    // The row must exist, since topLevelItem gives null for a missing one; callers assert the row
    // count first.
    QStringList Row(int row) const
    {
        QStringList texts;
        for (int column = 0; column < CNetConfigView::kColumnCount; ++column)
            texts << Frame().ListView()->topLevelItem(row)->text(column);
        return texts;
    }

    PortSimulators m_ports;
};

}  // namespace

TEST(SearchDestinations, LimitedBroadcastFirstThenEachSubnetsDirectedBroadcastOnce)
{
    auto subnet = [](const char* address, const char* mask) {
        return SEARCH_ADDRESS{inet_addr(address), inet_addr(mask)};
    };
    // inet_ntoa reuses one static buffer, so each text is copied into a QString before the next
    // call. The addresses are already in network byte order, as inet_addr made them.
    auto dotted = [](const std::vector<uint32_t>& destinations) {
        QStringList texts;
        for (uint32_t d : destinations)
            texts << QString::fromLatin1(inet_ntoa(in_addr{d}));
        return texts;
    };
    struct Case {
        QList<SEARCH_ADDRESS> list;
        bool listSearch;
        QStringList destinations;
        const char* why;
    };
    const Case cases[] = {
        {{subnet("192.168.1.0", "255.255.255.0"), subnet("192.168.1.128", "255.255.255.0")},
         true,
         {"255.255.255.255", "192.168.1.255"},
         "two entries with the same broadcast address give it once"},
        {{subnet("192.168.1.0", "255.255.255.0")}, false, {"255.255.255.255"}, "the list search off"},
        {{subnet("10.1.2.3", "255.255.0.0"), subnet("198.18.2.0", "255.255.255.0"), subnet("1.2.3.4", "0.0.0.0")},
         true,
         {"255.255.255.255", "10.1.255.255", "198.18.2.255"},
         "address AND mask OR NOT mask; a zero mask gives the limited broadcast again"},
        {{}, true, {"255.255.255.255"}, "an empty list"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(dotted(CMainFrame::BuildSearchDestinations(c.list, c.listSearch)), c.destinations) << c.why;
}

// With a timeout of 6 the message is due 6 * 1500 = 9000 ms after the third refresh: nothing may
// come at 8999 ms, and the box must come 1 ms later.
TEST_F(Search, NoDeviceMessageComesOnceTimeoutTimes1500MsAfterTheThirdEmptyRefresh)
{
    HeldClock clock;
    ASSERT_TRUE(Start());  // the first refresh finds nothing
    Frame().Settings().m_nTimeout = 6;
    Frame().OnCommand(ID_REFRESH);
    // Far beyond the 9 s limit, so a message wrongly armed by the second refresh would be due
    // during the wait below.
    clock.Advance(60'000);
    QTest::qWait(300);              // a tick of timer 2 would have come: nothing is armed yet
    Frame().OnCommand(ID_REFRESH);  // the third empty refresh arms it
    clock.Advance(8'999);
    QTest::qWait(300);  // strict message boxes: a box here fails the test
    {
        // The expectation lives only in this block. Once it ends, any further box is again an
        // unexpected one and fails the test.
        ExpectedMessageBoxes boxes;
        boxes.Expect(English(20036), MessageIcon::Information);
        clock.Advance(1);
        QTRY_VERIFY(boxes.AllShown());
    }
    // These are the fourth and fifth refreshes, each followed by more than the full waiting time.
    for (int refresh = 0; refresh < 2; ++refresh) {
        Frame().OnCommand(ID_REFRESH);
        clock.Advance(60'000);
    }
    QTest::qWait(300);  // never again in this run
}

TEST_F(Search, ANetworkDeviceBeforeTheThirdRefreshOrNoNetworkPathMeansNoMessage)
{
    HeldClock clock;
    ASSERT_TRUE(Start());
    STPRINTER_INFO info;
    info.NicInfo.abMACAddress[5] = 1;
    g_printerList.AddPrinter(info, PATH_WIRED_LAN);  // as if the search had found it
    // Start made the first refresh, so the second pass of this loop is the third refresh, the one
    // that would arm the message.
    for (int refresh = 0; refresh < 3; ++refresh) {
        Frame().OnCommand(ID_REFRESH);
        clock.Advance(60'000);
    }
    QTest::qWait(300);

    Stop();
    // A new application object begins a new run, with its own first refresh, for the case without
    // a network path.
    m_app = std::make_unique<CNetConfigApp>(m_program.ExecutablePath(), m_desktop.Services());
    ASSERT_TRUE(Start());
    // Set only after Start, so the first refresh still used the default paths; the third one,
    // which matters, searches USB alone.
    Frame().Settings().m_nSearchPaths = CUserSettings::kPathUsb;
    for (int refresh = 0; refresh < 4; ++refresh) {
        Frame().OnCommand(ID_REFRESH);
        clock.Advance(60'000);
    }
    QTest::qWait(300);
}

TEST_F(Search, UsbAndSerialDevicesAppearOnTheirPathsAndTheLibraryLimitsComeBack)
{
    // The second argument shows up as the last byte of the address in the list: 0x01 here gives
    // 0080925A5B01 below, and 0x02 gives 0080925A5B02.
    ASSERT_TRUE(m_ports.ServeUsb(std::make_unique<sim::SimDevice>(PortDeviceConfig("10.0.0.7", 0x01))));
    ASSERT_TRUE(m_ports.ServeSerial(3, std::make_unique<sim::SimDevice>(PortDeviceConfig("10.0.0.8", 0x02))));
    ASSERT_TRUE(Start());
    WaitForPorts();  // the first refresh examines USB too (the default path set)
    Frame().Settings().m_nSearchPaths = CUserSettings::kPathUsb | CUserSettings::kPathSerial;
    // The first value is the port number and must match the 3 given to ServeSerial; the device is
    // then listed as COM3.
    Frame().Settings().m_comSettings = COM_SETTINGS{3, 5, 0, 0};
    Frame().RebuildPathTree();
    // Two distinct non-zero marks, so that limits left behind by the search, or swapped when put
    // back, would be noticed. They are library-wide and are set to 0 again after the check.
    NCFSetMaxTimeout(4);
    NCFSetMaxRetry(3);

    Frame().OnCommand(ID_REFRESH);
    WaitForPorts();
    EXPECT_EQ(NCFGetMaxTimeout(), 4) << "the search's limits are put back";
    EXPECT_EQ(NCFGetMaxRetry(), 3);
    NCFSetMaxTimeout(0);
    NCFSetMaxRetry(0);
    EXPECT_EQ(Pane(2), English(40000));

    ASSERT_EQ(g_printerList.GetPrinterCount(PATH_USB), 1);
    ASSERT_EQ(g_printerList.GetPrinterCount(PATH_SERIAL), 1);
    STPRINTER_INFO usb, serial;
    g_printerList.GetPrinter(0, PATH_USB, &usb);
    g_printerList.GetPrinter(0, PATH_SERIAL, &serial);
    EXPECT_EQ(usb.strPortName, "USB0");
    EXPECT_EQ(serial.strPortName, "COM3");
    EXPECT_EQ(usb.nInfoKind, INFO_KIND_IFB);
    EXPECT_TRUE(usb.wFlags & PIF_REACHABLE);

    ClickPath(PATH_USB);
    ASSERT_EQ(Frame().ListView()->RowCount(), 1);
    EXPECT_EQ(Row(0).value(1), "0080925A5B01");
    EXPECT_EQ(Pane(1), English(40002));
    ClickPath(PATH_SERIAL);
    ASSERT_EQ(Frame().ListView()->RowCount(), 1);
    EXPECT_EQ(Row(0).value(1), "0080925A5B02");
    EXPECT_EQ(Pane(1), English(40006));

    // A serial option change examines the serial port again and leaves the USB list alone.
    Frame().Dialogs().serialSearch = [](QWidget*, COM_SETTINGS& com) {
        com.nBaudIndex = 2;
        return true;
    };
    // Servers are numbered in the order they were served: 0 is USB, 1 is serial. The log lengths
    // taken here show afterwards which port was talked to.
    const int usbReads = int(m_ports.Server(0).log().Entries().size());
    const int serialReads = int(m_ports.Server(1).log().Entries().size());
    Frame().OnCommand(ID_TOOL_COM);
    WaitForPorts();
    EXPECT_EQ(Frame().Settings().m_comSettings.nBaudIndex, 2);
    EXPECT_EQ(g_printerList.GetPrinterCount(PATH_USB), 1);
    EXPECT_EQ(g_printerList.GetPrinterCount(PATH_SERIAL), 1);
    EXPECT_EQ(int(m_ports.Server(0).log().Entries().size()), usbReads) << "the USB port is not examined";
    EXPECT_GT(int(m_ports.Server(1).log().Entries().size()), serialReads) << "the serial port is";

    // Closing while a port is examined waits for the examination.
    Frame().Dialogs().serialSearch = [](QWidget*, COM_SETTINGS& com) {
        com.nBaudIndex = 3;
        return true;
    };
    Frame().OnCommand(ID_TOOL_COM);
    // Asserted because the close below proves something only while the examination is still
    // running.
    ASSERT_TRUE(Frame().IsExaminingPorts());
    Frame().close();
    EXPECT_TRUE(Frame().isVisible()) << "not while the port is examined";
    QTRY_VERIFY_WITH_TIMEOUT(!Frame().isVisible(), 30000);
    EXPECT_FALSE(Frame().IsExaminingPorts());
    EXPECT_EQ(g_printerList.GetPrinterCount(PATH_SERIAL), 1) << "the examination was finished";
}

// A device whose address never settles keeps the examination going for as long as the held clock
// stands still, which leaves time to try keys, commands, clicks, updates and painting on the busy
// window.
TEST_F(Search, WindowStaysBusyWithoutTakingCommandsAndAnUnsettledDeviceIsGivenUpAfter10s)
{
    HeldClock clock;
    // Its address is still being assigned: every TCP/IP reading gives another one.
    auto drifting = std::make_unique<testsupport::ScriptedReadingsDevice>(
        PortDeviceConfig("10.0.0.9", 0x03), [](int reading) { return 0x0A000009u + uint32_t(reading); });
    // Taken before the move, since m_ports owns the device from then on and the test still needs
    // its reading count.
    testsupport::ScriptedReadingsDevice* device = drifting.get();
    ASSERT_TRUE(m_ports.ServeUsb(std::move(drifting)));
    ASSERT_TRUE(Start());  // the first refresh examines the drifting device
    ASSERT_TRUE(Frame().IsExaminingPorts());
    QTRY_VERIFY(device->Readings() > 10);

    EXPECT_EQ(Frame().cursor().shape(), Qt::BusyCursor);
    EXPECT_EQ(Pane(2), English(40001));
    STPRINTER_INFO info;
    info.NicInfo.dwIPAddress = inet_addr("192.168.7.7");
    // This device serves as a probe: a refresh would empty the wired list, as the last lines of
    // the test show, so its survival means that none ran.
    g_printerList.AddPrinter(info, PATH_WIRED_LAN);
    QTest::keyClick(&Frame(), Qt::Key_F5);
    Frame().OnCommand(ID_REFRESH);
    QApplication::processEvents();
    EXPECT_EQ(g_printerList.GetPrinterCount(PATH_WIRED_LAN), 1) << "no refresh ran meanwhile";
    ClickPath(PATH_USB);
    EXPECT_EQ(g_printerList.m_nSelPathType, PATH_WIRED_LAN) << "the tree takes no click meanwhile";
    // Qt takes ownership of a posted event and deletes it after delivery, so it has to be made
    // with new.
    QCoreApplication::postEvent(&Frame(), new CUpdateDeviceListEvent(PATH_WIRED_LAN));
    QTRY_COMPARE(Frame().ListView()->RowCount(), 1);  // the network searches' updates still show
    // Rendering the window to a pixmap shows that it can still paint during the examination.
    EXPECT_FALSE(Frame().grab().isNull());

    clock.Advance(9'999);
    QTest::qWait(50);
    EXPECT_TRUE(Frame().IsExaminingPorts()) << "settling goes on until 10 s have passed";
    clock.Advance(1);
    WaitForPorts();
    EXPECT_EQ(g_printerList.GetPrinterCount(PATH_USB), 0) << "readings that never agree give no device";
    EXPECT_NE(Frame().cursor().shape(), Qt::BusyCursor);
    EXPECT_EQ(Pane(2), English(40000));
    // Leaves USB out, so this refresh does not start on the drifting device again.
    Frame().Settings().m_nSearchPaths = CUserSettings::kPathWiredLan;
    Frame().OnCommand(ID_REFRESH);
    EXPECT_EQ(g_printerList.GetPrinterCount(PATH_WIRED_LAN), 0) << "commands are taken again";
}

TEST_F(Search, EveryDeviceWorkersStoreReachesTheListThoughWaitingUpdatesAreNotRepeated)
{
    ASSERT_TRUE(Start());
    constexpr int kWorkers = 4;
    constexpr int kEach = 60;
    std::vector<std::thread> workers;
    // w is captured by value because the loop goes on changing it while the threads run.
    for (int w = 0; w < kWorkers; ++w)
        workers.emplace_back([w] {
            for (int i = 0; i < kEach; ++i) {
                STPRINTER_INFO info;
                // Worker and index fill the last two address bytes, which makes all 4 * 60 = 240
                // devices distinct.
                info.NicInfo.abMACAddress[4] = uint8_t(w);
                info.NicInfo.abMACAddress[5] = uint8_t(i);
                g_printerList.AddPrinter(info, PATH_WIRED_LAN);
                // Posted after the device is stored. The other way round, the last update could be
                // handled before its device was in the list, and the row would stay missing.
                g_printerList.WindowLink()->PostUpdateDeviceList(PATH_WIRED_LAN);
                if (i % 7 == 0)
                    std::this_thread::yield();
            }
        });
    // The user-interface thread handles updates while the workers still post.
    QElapsedTimer running;
    running.start();
    while (running.elapsed() < 50)
        QApplication::processEvents();
    for (std::thread& worker : workers)
        worker.join();
    // After the joins everything is stored, but updates may still wait in the event queue, so the
    // count is retried while events run.
    QTRY_COMPARE(Frame().ListView()->RowCount(), kWorkers * kEach);
    for (int row = 0; row < Frame().ListView()->RowCount(); ++row)
        ASSERT_EQ(Frame().ListView()->StoreIndex(row), row) << "store order";
    // 240 updates were requested. Fewer list rebuilds than that show that a request made while one
    // is waiting adds no other.
    EXPECT_LT(Frame().RefreshListFigures().nRuns, kWorkers * kEach) << "waiting updates are not repeated";
}

TEST_F(Search, IpOptionChangeRestartsTheNetworkSearchAndLeavesAnotherPathsListAlone)
{
    ASSERT_TRUE(Start());
    STPRINTER_INFO network, usb;
    network.NicInfo.abMACAddress[5] = 1;
    usb.NicInfo.abMACAddress[5] = 2;
    g_printerList.AddPrinter(network, PATH_WIRED_LAN);
    g_printerList.AddPrinter(network, PATH_WIRELESS_LAN);
    g_printerList.AddPrinter(usb, PATH_USB);
    ClickPath(PATH_USB);
    ASSERT_EQ(Frame().ListView()->RowCount(), 1);
    // Kept for its identity: a rebuilt list would hold a new item with the same texts, which only
    // comparing pointers can tell apart.
    QTreeWidgetItem* shownRow = Frame().ListView()->topLevelItem(0);
    Frame().ListView()->setCurrentItem(shownRow);
    const int rebuilt = Frame().RefreshListFigures().nRuns;

    struct Case {
        bool changed;
        int networkDevicesAfter;
        const char* why;
    };
    // The order matters, because the second case empties the network paths. The first must still
    // find both entries, one wired and one wireless, hence 2.
    for (const Case& c : {Case{false, 2, "an unchanged list changes nothing"},
                          Case{true, 0, "a changed list empties the network paths and searches again"}}) {
        SCOPED_TRACE(c.why);
        // Stands in for the dialog and answers as if OK was pressed. Both cases hand back the same
        // list, so the changed flag alone decides whether the network paths are emptied.
        Frame().Dialogs().ipSearch = [&c](QWidget*, QList<SEARCH_ADDRESS>& list, bool& listSearch, bool& changed) {
            list = {SEARCH_ADDRESS{inet_addr("192.168.5.0"), inet_addr("255.255.255.0")}};
            listSearch = true;
            changed = c.changed;
            return true;
        };
        Frame().OnCommand(ID_TOOL_IP);
        EXPECT_TRUE(Frame().Settings().m_bListSearch) << "OK takes the list search flag";
        EXPECT_EQ(g_printerList.GetPrinterCount(PATH_WIRED_LAN) + g_printerList.GetPrinterCount(PATH_WIRELESS_LAN),
                  c.networkDevicesAfter);
        EXPECT_EQ(g_printerList.GetPrinterCount(PATH_USB), 1);
        EXPECT_EQ(Frame().ListView()->RowCount(), 1) << "the USB list stays";
        EXPECT_EQ(Frame().ListView()->topLevelItem(0), shownRow) << "the same row, not one made again";
        EXPECT_EQ(Frame().ListView()->currentItem(), shownRow) << "still chosen";
        EXPECT_EQ(Frame().RefreshListFigures().nRuns, rebuilt) << "the list was not built again";
        // The idle text right after the command shows that no port examination was started.
        EXPECT_EQ(Pane(2), English(40000));
    }
}
