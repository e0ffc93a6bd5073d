// The USB listing over fixture sysfs trees, and the port list both kinds share.
#include <gtest/gtest.h>

#include <string>

#include "FixtureTree.h"
#include "ports/PortRoots.h"
#include "protocol/NCFLib.h"
#include "protocol/NcfPorts.h"

using namespace testsupport;

namespace {

class UsbListing : public ::testing::Test {
protected:
    void SetUp() override
    {
        NCFSetTraceSink(nullptr, nullptr);
        ports::SetSysfsRoot(tree.path() + "/sys");
        ports::SetDeviceRoot(tree.path() + "/dev");
        ports::SetDosDeviceFolder(tree.Folder("dosdevices"));
    }
    void TearDown() override
    {
        ports::SetSysfsRoot("");
        ports::SetDeviceRoot("");
        ports::SetDosDeviceFolder("");
    }
    void Device(const std::string& name, const std::string& product)
    {
        tree.WriteFile("sys/bus/usb/devices/" + name + "/product", product + "\n");
    }
    // An interface of `device`; `lp` names its printer node, "" for none.
    void Interface(const std::string& device, const std::string& number, const char* interfaceClass,
                   const std::string& lp = "")
    {
        const std::string dir = "sys/bus/usb/devices/" + device + ":" + number;
        tree.WriteFile(dir + "/bInterfaceClass", std::string(interfaceClass) + "\n");
        if (!lp.empty())
            tree.WriteFile(dir + "/usbmisc/" + lp + "/uevent", "MAJOR=180\nMINOR=0\nDEVNAME=usb/" + lp + "\n");
    }
    std::pair<std::string, std::string> Entry(int index)
    {
        wchar_t name[NCF_PORT_NAME_LENGTH], path[NCF_PORT_PATH_LENGTH];
        if (NCFGetPortEntry(index, name, path) != NCF_OK)
            return {};
        return {std::string(name, name + wcslen(name)), std::string(path, path + wcslen(path))};
    }

    FixtureTree tree;
};

}  // namespace

TEST_F(UsbListing, QualifyingInterfacesKeepTheirIndexAmongAllPrinterInterfaces)
{
    Device("1-1", "NORVA QL-V58 Wireless LAN");  // words around the mark
    Interface("1-1", "1.0", "07", "lp0");
    Interface("1-1", "1.1", "03");     // not a printer interface: not counted
    Device("1-2", "Receipt Printer");  // counted, not listed
    Interface("1-2", "1.0", "07", "lp1");
    Device("1-3", "QL-V58");  // counted, but no printer node is bound
    Interface("1-3", "1.0", "07");
    Device("1-10", "QL-V58");  // after 1-3: numbers compare as numbers
    Interface("1-10", "1.0", "07", "lp3");

    EXPECT_EQ(NCFListPort("USB"), 2);
    EXPECT_EQ(Entry(0), std::make_pair(std::string("USB0"), tree.path() + "/dev/usb/lp0"));
    EXPECT_EQ(Entry(1), std::make_pair(std::string("USB3"), tree.path() + "/dev/usb/lp3"));
    wchar_t name[NCF_PORT_NAME_LENGTH], path[NCF_PORT_PATH_LENGTH];
    EXPECT_EQ(NCFGetPortEntry(2, name, path), NCF_ERR_PORT_INDEX);
    EXPECT_EQ(NCFGetPortEntry(-1, name, path), NCF_ERR_PORT_INDEX);
}

TEST_F(UsbListing, EachListingReplacesTheLastAndUnknownKindsChangeNothing)
{
    Device("1-1", "QL-V58");
    Interface("1-1", "1.0", "07", "lp0");
    ASSERT_EQ(NCFListPort("USB"), 1);
    EXPECT_EQ(NCFListPort("com"), NCF_ERR_INVALID);
    EXPECT_EQ(NCFListPort(nullptr), NCF_ERR_INVALID);
    EXPECT_EQ(Entry(0).first, "USB0");

    // No serial port in the fixture: the serial listing empties the list.
    EXPECT_EQ(NCFListPort("COM"), 0);
    wchar_t name[NCF_PORT_NAME_LENGTH], path[NCF_PORT_PATH_LENGTH];
    EXPECT_EQ(NCFGetPortEntry(0, name, path), NCF_ERR_PORT_INDEX);
    EXPECT_EQ(NCFListPort("USB1"), 1);  // only the first three characters count
}

TEST_F(UsbListing, ComputerWithoutUsbListsNothing) { EXPECT_EQ(NCFListPort("USB"), 0); }
