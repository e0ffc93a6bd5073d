// The sheet of a device on a local port: a simulated device behind a pseudo-terminal that a
// COM name link of the test's own, or a fixture USB listing, leads to. The record knows the
// device only by its COM name or interface name.
#include <QLabel>
#include <QLineEdit>

#include <gtest/gtest.h>

#include <map>
#include <optional>

#include "DeviceSim/SimPtyServer.h"
#include "FixtureTree.h"
#include "PortsLayerAtTree.h"
#include "SheetFixture.h"
#include "editor/PrinterProp.h"
#include "editor/PrinterServerProp.h"
#include "ports/ComPortNaming.h"
#include "ports/DosDevices.h"
#include "ports/PortRoots.h"

using namespace sheettest;

namespace {

class SheetPort : public SheetFixture {
protected:
    void SetUp() override
    {
        SheetFixture::SetUp();
        portsLayer.emplace(tree);
    }
    void TearDown() override
    {
        for (auto& pty : ptys)
            pty->Stop();
        portsLayer.reset();
        SheetFixture::TearDown();
    }
    // A device behind a pseudo-terminal linked at `link` in the tree.
    sim::SimPtyServer& StartPty(const sim::DeviceConfig& config, const std::string& link)
    {
        auto device = std::make_unique<sim::SimDevice>(config);
        ptys.push_back(std::make_unique<sim::SimPtyServer>(std::move(device), tree.path() + "/" + link));
        std::string error;
        EXPECT_TRUE(ptys.back()->Start(error)) << error;
        return *ptys.back();
    }
    // The record the port search makes of a device on `portName`.
    static STPRINTER_INFO PortRecord(const sim::DeviceConfig& config, const QString& portName, bool wireless)
    {
        STPRINTER_INFO r;
        std::memcpy(r.NicInfo.abMACAddress, config.mac, 6);
        r.NicInfo.dwIPAddress = 0xFFFFFFFF;
        r.NicInfo.bWireless = wireless;
        r.nInfoKind = INFO_KIND_IFB;
        r.strPortName = portName;
        return r;
    }

    // One USB printer-class interface in the fixture listing, reached at dev/usb/lp0.
    void ListUsbInterface()
    {
        tree.WriteFile("sys/bus/usb/devices/1-1/product", "NORVA QL-V58 Wireless LAN\n");
        tree.WriteFile("sys/bus/usb/devices/1-1:1.0/bInterfaceClass", "07\n");
        tree.WriteFile("sys/bus/usb/devices/1-1:1.0/usbmisc/lp0/uevent", "MAJOR=180\nMINOR=0\nDEVNAME=usb/lp0\n");
    }

    testsupport::FixtureTree tree;
    std::optional<testsupport::PortsLayerAtTree> portsLayer;
    std::vector<std::unique_ptr<sim::SimPtyServer>> ptys;
};

// How many requests with `function` the device behind `pty` received.
size_t RequestsFor(sim::SimPtyServer& pty, uint32_t function)
{
    size_t n = 0;
    for (const auto& e : pty.log().Entries())
        n += sim::ParseRequest(e.datagram.data(), e.datagram.size()).function == function;
    return n;
}

sim::DeviceConfig PortDevice(int index, bool wireless = true)
{
    auto d = testsupport::Device(index);
    d.name = "port" + std::to_string(index);
    d.model = "QL-V58W";
    d.wireless = wireless;
    d.settings.location = "Till " + std::to_string(index);
    d.settings.admin = "Admin " + std::to_string(index);
    return d;
}

}  // namespace

TEST_F(SheetPort, ADeviceKnownOnlyByItsPortNameIsReadThroughIt)
{
    struct Row {
        const char* why;
        int path;
        const char* portName;
        bool wireless;
        int pages;
    };
    const Row rows[] = {
        {"a serial device by its COM name", PATH_SERIAL, "COM3", false, 3},
        {"a wireless serial device by its COM name", PATH_SERIAL, "COM5", true, 4},
        {"a wireless USB interface by its listed name", PATH_USB, "USB0", true, 4},
    };
    ListUsbInterface();
    for (int i = 0; i < int(std::size(rows)); ++i) {
        const Row& row = rows[i];
        // The interface answers status queries either way; the record decides the pages.
        const auto config = PortDevice(i, true);
        sim::SimPtyServer& pty = StartPty(config, "pty" + std::to_string(i));
        if (row.path == PATH_SERIAL)
            tree.Link("dosdevices/" + QString::fromLatin1(row.portName).toLower().toStdString(), pty.linkPath());
        else
            tree.Link("dev/usb/lp0", pty.linkPath());
        Select(PortRecord(config, QString::fromLatin1(row.portName), row.wireless), row.path);
        ASSERT_TRUE(OpenSheet([&](CNetConfigSheet& sheet) {
            EXPECT_EQ(sheet.GetPageCount(), row.pages) << row.why;
            EXPECT_EQ(sheet.Values().strPortName, QString::fromLatin1(row.portName)) << row.why;
            EXPECT_EQ(sheet.Values().pComSettings, &com) << row.why;
            EXPECT_EQ(kestrone::FindControlAs<QLineEdit>(sheet.PrinterPage(), 1073)->text(),
                      QStringLiteral("Till %1").arg(i))
                << row.why;
            EXPECT_EQ(kestrone::FindControlAs<QLineEdit>(sheet.PrintServerPage(), 1074)->text(),
                      QStringLiteral("Admin %1").arg(i))
                << row.why;
            EXPECT_NE(sheet.PrintServerPage()->ShownQualityPicture(), 0) << "a port device shows the wireless status";
            EXPECT_NE(sheet.PrintServerPage()->ShownQualityPicture(), int(CPrinterServerProp::kQualityFailed))
                << row.why << ": the status was read through the port";
        })) << row.why;
        EXPECT_EQ(NCFGetMaxTimeout(), kAnswerWaitSeconds) << row.why << ": the port read's wait is undone";
        EXPECT_EQ(NCFGetMaxRetry(), 1) << row.why;
        EXPECT_GT(pty.log().Entries().size(), 0u) << row.why;
    }
}

TEST_F(SheetPort, APortNameThatLeadsNowhereGivesTheReadMessage)
{
    const auto config = PortDevice(0);
    sim::SimPtyServer& pty = StartPty(config, "pty0");
    tree.Link("dosdevices/com3", pty.linkPath());
    for (const char* name : {"COM4", "LPT3"}) {
        Select(PortRecord(config, QString::fromLatin1(name), false), PATH_SERIAL);
        boxes.Expect(EnglishText(editor::kMsgReadFailed), MessageIcon::Stop);
        EXPECT_FALSE(OpenSheet([](CNetConfigSheet&) {})) << name;
    }
    EXPECT_TRUE(pty.log().Entries().empty()) << "the device on COM3 was never asked";
}

TEST_F(SheetPort, ASerialReadIsSentTwiceAndItsWaitUndoneAfterwards)
{
    // The device lets the first TCP/IP request of the sheet go unanswered: on a serial port
    // the read is sent a second time (after 3 s) and the sheet opens.
    auto config = PortDevice(0);
    config.faults.onlyFunction = kTcpIp;
    config.faults.silentAt = 4;  // location, administrator, identity, then the TCP/IP request
    sim::SimPtyServer& pty = StartPty(config, "pty0");
    tree.Link("dosdevices/com3", pty.linkPath());
    Select(PortRecord(config, QStringLiteral("COM3"), false), PATH_SERIAL);
    ASSERT_TRUE(OpenSheet([](CNetConfigSheet& sheet) { EXPECT_EQ(sheet.GetPageCount(), 3); }));
    const size_t tcpip = RequestsFor(pty, kTcpIp);
    EXPECT_EQ(tcpip, 2u);
    EXPECT_EQ(NCFGetMaxTimeout(), kAnswerWaitSeconds);
    EXPECT_EQ(NCFGetMaxRetry(), 1);
}

TEST_F(SheetPort, AUsbReadWaitsLongerThanASerialOneAndIsSentOnce)
{
    // The device answers the sheet's TCP/IP request after 4 s, longer than a serial read
    // waits: on USB the one request waits for it and the sheet opens.
    auto config = PortDevice(0);
    config.faults.onlyFunction = kTcpIp;
    config.faults.delayMs = 4000;
    sim::SimPtyServer& pty = StartPty(config, "pty0");
    ListUsbInterface();
    tree.Link("dev/usb/lp0", pty.linkPath());
    Select(PortRecord(config, QStringLiteral("USB0"), true), PATH_USB);
    ASSERT_TRUE(OpenSheet([](CNetConfigSheet& sheet) { EXPECT_EQ(sheet.GetPageCount(), 4); }));
    const size_t tcpip = RequestsFor(pty, kTcpIp);
    EXPECT_EQ(tcpip, 1u) << "a USB read is sent once";
    EXPECT_EQ(NCFGetMaxTimeout(), kAnswerWaitSeconds);
    EXPECT_EQ(NCFGetMaxRetry(), 1);
}
