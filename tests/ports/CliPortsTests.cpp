// kestrone ports over fixture trees: text and JSON output, kinds and usage errors.
#include <gtest/gtest.h>

#include <sstream>

#include "Cli/Cli.h"
#include "FixtureTree.h"
#include "PtyPeer.h"
#include "ports/PortRoots.h"

using namespace testsupport;

namespace {

// Points the three port roots at a tree with one USB printer and one serial link, so the listing
// does not depend on the machine. The roots outlast the fixture object, so TearDown sets them back
// to empty.
class CliPorts : public ::testing::Test {
protected:
    void SetUp() override
    {
        ports::SetSysfsRoot(tree.path() + "/sys");
        ports::SetDeviceRoot(tree.Folder("dev"));
        ports::SetDosDeviceFolder(tree.Folder("dosdevices"));
        tree.WriteFile("sys/bus/usb/devices/1-1/product", "QL-V58\n");
        tree.WriteFile("sys/bus/usb/devices/1-1:1.0/bInterfaceClass", "07\n");
        tree.WriteFile("sys/bus/usb/devices/1-1:1.0/usbmisc/lp0/uevent", "DEVNAME=usb/lp0\n");
        tree.Link("dosdevices/com2", serial.path());
    }
    void TearDown() override
    {
        ports::SetSysfsRoot("");
        ports::SetDeviceRoot("");
        ports::SetDosDeviceFolder("");
    }
    int Run(std::vector<std::string> args)
    {
        // Emptied first, so the checks see the output of the latest call only.
        out.str("");
        err.str("");
        return cli::Run(args, out, err);
    }

    FixtureTree tree;
    PtyPeer serial;
    std::ostringstream out, err;
};

}  // namespace

TEST_F(CliPorts, ListsBothKindsOrTheOneAskedFor)
{
    ASSERT_EQ(Run({"ports"}), 0) << err.str();
    // USB comes before COM. The USB path is the device root plus DEVNAME, usb/lp0, although the
    // tree holds no such node.
    EXPECT_EQ(out.str(), "USB0  " + tree.path() + "/dev/usb/lp0\nCOM2  " + serial.path() + "\n");
    ASSERT_EQ(Run({"ports", "com", "--json"}), 0) << err.str();
    EXPECT_EQ(out.str(), "{\"ports\":[{\"kind\":\"com\",\"name\":\"COM2\",\"path\":\"COM2\",\"device\":\"" +
                             serial.path() + "\"}]}\n");
    ASSERT_EQ(Run({"ports", "usb"}), 0);
    EXPECT_EQ(out.str(), "USB0  " + tree.path() + "/dev/usb/lp0\n");
}

TEST_F(CliPorts, UnknownKindIsAUsageError)
{
    EXPECT_EQ(Run({"ports", "lpt"}), 2);
    EXPECT_NE(err.str().find("usb, com"), std::string::npos);
    // Each kind is valid alone, but two together are refused. Run has cleared out, so the next
    // check covers this call.
    EXPECT_EQ(Run({"ports", "usb", "com"}), 2);
    EXPECT_EQ(out.str(), "");
}
