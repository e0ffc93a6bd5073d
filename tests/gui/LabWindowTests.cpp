// The real main window in the network lab's admin namespace (lab.sh runs it), offscreen: a
// search finds the simulated boards of both subnets (subnet 2 through its directed broadcast
// in the IP search list) and the stray board, which answers the limited broadcast but cannot
// be reached at its own address; simulated USB and serial devices appear on their paths. A
// picture of the list of each path is saved in $KESTRONE_SHOTS when that is set.
#include <QApplication>
#include <QDir>
#include <QTest>

#include <gtest/gtest.h>

#include <arpa/inet.h>

#include <cstdlib>
#include <map>

#include "../bench/LabOnly.h"
#include "PortSimulators.h"
#include "QtPrinters.h"
#include "ShellFixture.h"
#include "app/CommandIds.h"
#include "app/LeftView.h"
#include "app/NetConfigView.h"
#include "model/PrinterList.h"

using namespace kestrone;
using namespace kestrone::testing;

namespace {

QString Mac(const STPRINTER_INFO& info)
{
    const uint8_t* m = info.NicInfo.abMACAddress;
    return QString::asprintf("%02X%02X%02X%02X%02X%02X", m[0], m[1], m[2], m[3], m[4], m[5]);
}

// MAC -> reachable flag of every record of a path.
std::map<QString, bool> Devices(int path)
{
    std::map<QString, bool> devices;
    for (int i = 0; i < g_printerList.GetPrinterCount(path); ++i) {
        STPRINTER_INFO info;
        g_printerList.GetPrinter(i, path, &info);
        devices[Mac(info)] = (info.wFlags & PIF_REACHABLE) != 0;
    }
    return devices;
}

class LabWindow : public ShellTest {
protected:
    // The test main refuses to run outside the lab's admin namespace.
    bool NetworkIsSafe() const override { return InsideLabNamespace("gui_lab_window_tests"); }
    void TearDown() override { g_printerList.RemoveAll(0xF); }

    void ShowPath(int path)
    {
        ClickPath(path);
        ASSERT_EQ(g_printerList.m_nSelPathType, path);
        EXPECT_EQ(Frame().ListView()->RowCount(), g_printerList.GetPrinterCount(path)) << "every device has its row";
        if (const char* shots = std::getenv("KESTRONE_SHOTS")) {
            QDir().mkpath(QString::fromLocal8Bit(shots));
            const char* names[] = {"wired", "wireless", "usb", "serial"};
            Frame().grab().save(QStringLiteral("%1/list-%2.png").arg(QString::fromLocal8Bit(shots), names[path]));
        }
    }

    PortSimulators m_ports;
};

}  // namespace

TEST_F(LabWindow, F5FindsTheBoardsOfBothSubnetsTheStrayOneAndThePortDevices)
{
    ASSERT_TRUE(m_ports.ServeUsb(std::make_unique<sim::SimDevice>(PortDeviceConfig("10.0.0.7", 0x01))));
    ASSERT_TRUE(m_ports.ServeSerial(3, std::make_unique<sim::SimDevice>(PortDeviceConfig("10.0.0.8", 0x02))));
    ASSERT_TRUE(Start());
    QTRY_VERIFY_WITH_TIMEOUT(!Frame().IsExaminingPorts(), 30000);

    CUserSettings& settings = Frame().Settings();
    settings.m_nSearchPaths = 0xF;
    settings.m_bListSearch = true;
    settings.m_addressList = {SEARCH_ADDRESS{inet_addr("198.18.2.0"), inet_addr("255.255.255.0")}};
    settings.m_comSettings = COM_SETTINGS{3, 5, 0, 0};
    Frame().RebuildPathTree();
    QApplication::processEvents();
    QTest::keyClick(&Frame(), Qt::Key_F5);
    QTRY_VERIFY_WITH_TIMEOUT(!Frame().IsExaminingPorts(), 30000);

    // The devices of tests/lab/selftest-devices.ini.
    const std::map<QString, bool> wired{{"02005E10010A", true}, {"02005E10030A", false}};
    const std::map<QString, bool> wireless{{"02005E10020A", true}};
    QTRY_VERIFY_WITH_TIMEOUT(Devices(PATH_WIRED_LAN).size() == 2 && Devices(PATH_WIRELESS_LAN).size() == 1, 30000);
    EXPECT_EQ(Devices(PATH_WIRED_LAN), wired) << "the near board reachable, the stray one not";
    EXPECT_EQ(Devices(PATH_WIRELESS_LAN), wireless) << "the far board through subnet 2's directed broadcast";
    EXPECT_EQ(Devices(PATH_USB), (std::map<QString, bool>{{"0080925A5B01", true}}));
    EXPECT_EQ(Devices(PATH_SERIAL), (std::map<QString, bool>{{"0080925A5B02", true}}));

    for (int path = PATH_WIRED_LAN; path <= PATH_SERIAL; ++path) {
        SCOPED_TRACE(path);
        ShowPath(path);
    }
}
