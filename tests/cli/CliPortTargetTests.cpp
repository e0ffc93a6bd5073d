// kestrone info and set over local ports: a serial port named through the COM links and a
// USB interface found by the listing, both leading to the simulator's pseudo-terminal.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <sstream>

#include "Cli/Cli.h"
#include "DeviceSim/SimPtyServer.h"
#include "FixtureTree.h"
#include "PortHandlerControl.h"
#include "ports/CPHFunc.h"
#include "ports/PortRoots.h"
#include "protocol/NCFLib.h"

using namespace testsupport;

namespace {

// Each test gets its own folder standing in for the sysfs, device and COM link roots, and one
// simulated device served on the pseudo-terminal at pty in that folder. No port leads there at
// first: a test adds its own link, so the same simulator is reached as a serial port or as a USB
// printer node.
class CliPortTarget : public ::testing::Test {
protected:
    void SetUp() override
    {
        ports::SetSysfsRoot(tree.path() + "/sys");
        ports::SetDeviceRoot(tree.path() + "/dev");
        ports::SetDosDeviceFolder(tree.Folder("dosdevices"));
        sim::DeviceConfig c;
        c.name = "port";
        c.model = "QL-V58W";
        c.wireless = true;
        c.settings.location = "Back office";
        c.settings.wireless.ssid = "till-net";
        server = std::make_unique<sim::SimPtyServer>(std::make_unique<sim::SimDevice>(c), tree.path() + "/pty");
        std::string error;
        // A fatal failure here skips the test body, but TearDown still runs, which is why server
        // is created before this line can return.
        ASSERT_TRUE(server->Start(error)) << error;
    }
    void TearDown() override
    {
        // The roots and the library's timeout and retry live outside the fixture object and would
        // carry over into later tests of the same process, so they are set again here.
        server->Stop();
        ports::SetSysfsRoot("");
        ports::SetDeviceRoot("");
        ports::SetDosDeviceFolder("");
        NCFSetMaxTimeout(0);
        NCFSetMaxRetry(0);
    }
    // A listed USB interface whose printer node leads to the simulator.
    void ListUsbInterface()
    {
        // The entries have to agree with each other: 1-1:1.0 is an interface of device 1-1, class
        // 07 is the USB printer class, and DEVNAME usb/lp0 is the path under the device root where
        // the link is made.
        tree.WriteFile("sys/bus/usb/devices/1-1/product", "NORVA QL-V58 Wireless LAN\n");
        tree.WriteFile("sys/bus/usb/devices/1-1:1.0/bInterfaceClass", "07\n");
        tree.WriteFile("sys/bus/usb/devices/1-1:1.0/usbmisc/lp0/uevent", "MAJOR=180\nMINOR=0\nDEVNAME=usb/lp0\n");
        tree.Link("dev/usb/lp0", tree.path() + "/pty");
    }
    int Run(std::vector<std::string> args)
    {
        // Both streams are emptied first, so a check sees the text of the latest run only.
        out.str("");
        err.str("");
        return cli::Run(args, out, err);
    }

    // Members are destroyed in reverse order, so the server goes before the folder that holds its
    // pty.
    FixtureTree tree;
    std::unique_ptr<sim::SimPtyServer> server;
    std::ostringstream out, err;
};

}  // namespace

TEST_F(CliPortTarget, SerialPortReadsTheDeviceCompletely)
{
    tree.Link("dosdevices/com3", tree.path() + "/pty");
    ASSERT_EQ(Run({"info", "com:3", "--baud", "115200", "--parity", "none", "--flow", "none", "--timeout", "2",
                   "--retry", "1"}),
              0)
        << err.str();
    for (const char* shown : {"QL-V58W", "Wireless settings", "till-net", "Link status", "Back office"})
        EXPECT_NE(out.str().find(shown), std::string::npos) << shown << " in\n" << out.str();
    EXPECT_NE(out.str().find("Address:              255.255.255.255\n"), std::string::npos)
        << "over a port the record names no address";

    // com:4 has no link and com:0 lies below the range. The last two rows use the linked com:3, so
    // that only the option can be the cause of the failure.
    struct Row {
        const char* why;
        std::vector<std::string> args;
        const char* says;
    } rows[] = {
        {"absent port", {"info", "com:4"}, "not present"},
        {"port out of range", {"info", "com:0"}, "com:1 to com:256"},
        {"bad rate", {"info", "com:3", "--baud", "1200"}, "--baud"},
        {"bad flow", {"info", "com:3", "--flow", "both"}, "--flow"},
    };
    for (const Row& row : rows) {
        EXPECT_NE(Run(row.args), 0) << row.why;
        EXPECT_NE(err.str().find(row.says), std::string::npos) << row.why << ": " << err.str();
    }
}

TEST_F(CliPortTarget, SerialPortIsWrittenThroughItsComName)
{
    tree.Link("dosdevices/com3", tree.path() + "/pty");
    tree.WriteFile("password", "access\n");
    ASSERT_EQ(chmod((tree.path() + "/password").c_str(), 0600), 0);
    ASSERT_EQ(Run({"set", "com:3", "--baud", "115200", "--parity", "none", "--flow", "none", "--location", "Till 3",
                   "--password-file", tree.path() + "/password", "--quiet"}),
              0)
        << err.str();
    // The value is read from the simulator's own state, since a quiet run says little about what
    // was written.
    EXPECT_EQ(server->device().State().settings.location, "Till 3");
}

TEST_F(CliPortTarget, UsbInterfaceIsFoundByItsListedName)
{
    ListUsbInterface();
    ASSERT_EQ(Run({"info", "usb:USB0", "--json", "--timeout", "2", "--retry", "1"}), 0) << err.str();
    EXPECT_NE(out.str().find("\"model\":\"QL-V58W\""), std::string::npos) << out.str();
    EXPECT_NE(out.str().find("\"location\":\"Back office\""), std::string::npos) << out.str();

    EXPECT_EQ(Run({"info", "usb:USB7"}), 1);
    EXPECT_NE(err.str().find("no USB interface named USB7"), std::string::npos) << err.str();
}

TEST_F(CliPortTarget, BusyUsbNodeIsReachedThroughThePortHandler)
{
    ListUsbInterface();
    PortHandlerControl handler;  // holds the node, so it cannot be opened directly
    const std::string node = tree.path() + "/dev/usb/lp0";
    ASSERT_EQ(handler.addPort("usb0", node.c_str(), node.c_str()), 0);
    g_phFunc.SetCandidates({TEST_PORT_HANDLER});
    const int status = Run({"info", "usb:USB0", "--timeout", "2", "--retry", "1"});
    // The candidates are put back before the status is asserted: ASSERT_EQ leaves the test at
    // once, and g_phFunc would keep the test's port handler for later tests.
    g_phFunc.SetCandidates(CPHFunc::DefaultCandidates());
    ASSERT_EQ(status, 0) << err.str();
    EXPECT_NE(out.str().find("till-net"), std::string::npos) << out.str();
    EXPECT_GT(handler.calls("SendReceive"), 0) << "the traffic went through the port handler";
}
