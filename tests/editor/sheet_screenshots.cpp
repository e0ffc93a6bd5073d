// Pictures of every page of the settings sheet for a wired, a wireless (register set A and
// set B) and a USB device, in English, German and Russian, into /tmp/sheet-shots/ (or the
// folder in KESTRONE_SHEET_SHOTS), for a person to look at. Each sheet is shown at its own
// size, which must fit the 640 x 480 of the main window. Not run by CTest.
#include <QApplication>
#include <QDir>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <map>

#include "DeviceSim/SimPtyServer.h"
#include "FixtureTree.h"
#include "SheetFixture.h"
#include "ports/ComPortNaming.h"
#include "ports/PortRoots.h"

using namespace sheettest;

namespace {

// Opens the real settings sheet once for each pair of language and device and saves every page as
// a PNG, checking only the sheet's size and that each file was written. SetUp lays out a false
// sysfs and device folder for the USB device, and the test starts the simulated devices, the USB
// one behind a pseudo-terminal. For each pair Select sets the record, then Photograph opens the
// sheet and a timer in it turns the pages. TearDown puts the port roots back, since they outlive
// the fixture.
class SheetShots : public SheetFixture {
protected:
    void SetUp() override
    {
        SheetFixture::SetUp();
        ports::SetSysfsRoot(tree.path() + "/sys");
        ports::SetDeviceRoot(tree.path() + "/dev");
        tree.WriteFile("sys/bus/usb/devices/1-1/product", "NORVA QL-V58 Wireless LAN\n");
        tree.WriteFile("sys/bus/usb/devices/1-1:1.0/bInterfaceClass", "07\n");
        // DEVNAME is relative to the device root, so it leads to dev/usb/lp0, which the test links
        // to the pseudo-terminal.
        tree.WriteFile("sys/bus/usb/devices/1-1:1.0/usbmisc/lp0/uevent", "MAJOR=180\nMINOR=0\nDEVNAME=usb/lp0\n");
        const char* folder = std::getenv("KESTRONE_SHEET_SHOTS");
        shots = QString::fromLocal8Bit(folder ? folder : "/tmp/sheet-shots");
        QDir().mkpath(shots);
    }
    void TearDown() override
    {
        // pty is still null when the test stopped before creating it.
        if (pty)
            pty->Stop();
        ports::SetSysfsRoot("");
        ports::SetDeviceRoot("");
        SheetFixture::TearDown();
    }
    // Pictures of each page of the sheet of the store's device, in `language`.
    void Photograph(const QString& language, const QString& device)
    {
        CStringTable table;
        // A failed ASSERT leaves only this call; the test goes on with the next language or
        // device.
        ASSERT_EQ(table.Load(QStringLiteral(KESTRONE_SOURCE_RESOURCES "/%1/String.ini").arg(language)),
                  CStringTable::kLoaded);
        bool shown = false;
        QTimer poll;
        poll.setInterval(5);
        // The timer starts before the sheet is opened and passes over other modal widgets and a
        // sheet not yet initialized.
        QObject::connect(&poll, &QTimer::timeout, [&] {
            auto* sheet = qobject_cast<CNetConfigSheet*>(QApplication::activeModalWidget());
            if (shown || !sheet || !sheet->m_bInitialized)
                return;
            // Marked and stopped first, because processEvents below could deliver another timeout
            // and enter this lambda again.
            shown = true;
            poll.stop();
            EXPECT_LE(sheet->width(), 640) << language.toStdString() << " " << device.toStdString();
            EXPECT_LE(sheet->height(), 480) << language.toStdString() << " " << device.toStdString();
            for (int i = 0; i < sheet->GetPageCount(); ++i) {
                sheet->SetActivePage(i);
                // Lets the pending layout and paint events of the new page run before it is
                // grabbed.
                QApplication::processEvents();
                // Pages count from 1 in the name, as in EN-wireless-setA-page1.png.
                const QString file = QStringLiteral("%1/%2-%3-page%4.png").arg(shots, language, device).arg(i + 1);
                EXPECT_TRUE(sheet->grab().save(file)) << file.toStdString();
            }
            sheet->done(QDialog::Rejected);
        });
        poll.start();
        editor::SETTINGS_SHEET_CONTEXT context;
        context.table = &table;
        context.store = &g_printerList;
        context.comSettings = &com;
        bool ended = false;
        context.finished = [&ended] { ended = true; };
        editor::OpenSettingsSheet(context, 0);
        // The lambdas hold references to locals of this call, so it waits for finished before it
        // returns.
        EXPECT_TRUE(QTest::qWaitFor([&] { return ended; }, sheettest::kOpeningWaitMs));
        // An opening can end without a sheet ever being seen, which ended alone would not tell.
        EXPECT_TRUE(shown) << language.toStdString() << " " << device.toStdString();
    }

    testsupport::FixtureTree tree;
    std::unique_ptr<sim::SimPtyServer> pty;
    QString shots;
};

sim::DeviceConfig ShotDevice(int index, bool wireless, uint16_t registerSets)
{
    auto d = testsupport::Device(index);
    d.name = "shot" + std::to_string(index);
    d.model = wireless ? "QL-N300W" : "QL-N300";
    d.wireless = wireless;
    d.hardwareVersion = 0x0301;
    d.softwareVersion = 0x0212;
    d.settings.location = "Front counter, till 3";
    d.settings.admin = "Store manager";
    d.settings.ipMethod = 0x8000;
    // Together with method 0x8000 this selects Manual on the TCP/IP page while every automatic
    // method is offered.
    d.settings.ipMethodCaps = 0x801F;
    // 0x0001 gives the set A pictures and 0x0002 the set B ones.
    d.settings.wireless.registerSets = registerSets;
    d.settings.wireless.ssid = "shop-floor";
    d.settings.link.ssid = "shop-floor";
    d.settings.link.signal = 70;
    d.settings.link.noise = 100;
    return d;
}

}  // namespace

TEST_F(SheetShots, EveryPageOfEveryKindInThreeLanguages)
{
    const auto wired = ShotDevice(0, false, 0x0001);
    const auto setA = ShotDevice(1, true, 0x0001);
    const auto setB = ShotDevice(2, true, 0x0002);
    StartDevices({wired, setA, setB});
    // This device is left out of StartDevices, as it is reached through the pseudo-terminal and
    // not the network.
    const auto usb = ShotDevice(3, true, 0x0001);
    pty = std::make_unique<sim::SimPtyServer>(std::make_unique<sim::SimDevice>(usb), tree.path() + "/pty");
    std::string error;
    ASSERT_TRUE(pty->Start(error)) << error;
    tree.Link("dev/usb/lp0", pty->linkPath());

    STPRINTER_INFO usbRecord = NetworkRecord(usb);
    // NetworkRecord fills in a network address; all ones replaces it, and the port name says where
    // the device is.
    usbRecord.NicInfo.dwIPAddress = 0xFFFFFFFF;
    usbRecord.strPortName = QStringLiteral("USB0");
    const std::pair<const char*, std::pair<STPRINTER_INFO, int>> devices[] = {
        {"wired", {NetworkRecord(wired), PATH_WIRED_LAN}},
        {"wireless-setA", {NetworkRecord(setA), PATH_WIRELESS_LAN}},
        {"wireless-setB", {NetworkRecord(setB), PATH_WIRELESS_LAN}},
        {"usb", {usbRecord, PATH_USB}},
    };
    // Three languages by four devices make twelve openings.
    for (const char* language : {"EN", "DE", "RU"})
        for (const auto& [name, device] : devices) {
            // Photograph gets only the name for its files; the device it shows is the one selected
            // here.
            Select(device.first, device.second);
            Photograph(QString::fromLatin1(language), QString::fromLatin1(name));
        }
}
