// Serial ports by number: the COM name links, the default mapping, the spooler alias
// and the serial listing, over fixture folders and pseudo-terminals.
#include <gtest/gtest.h>

#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <optional>
#include <thread>
#include <vector>

#include "FixtureTree.h"
#include "PtyPeer.h"
#include "ports/CComPortSupport.h"
#include "ports/ComPortNaming.h"
#include "ports/PortRoots.h"
#include "protocol/NCFLib.h"
#include "protocol/NcfPorts.h"

using namespace testsupport;

namespace {

class ComPortNaming : public ::testing::Test {
protected:
    void SetUp() override
    {
        NCFSetTraceSink(nullptr, nullptr);
        folder = tree.Folder("config/dosdevices");
        dev = tree.Folder("dev");
        ports::SetDosDeviceFolder(folder);
        ports::SetDeviceRoot(dev);
        ports::SetSysfsRoot(tree.Folder("sys"));
    }
    void TearDown() override
    {
        ports::SetDosDeviceFolder("");
        ports::SetDeviceRoot("");
        ports::SetSysfsRoot("");
    }
    std::string MakeFifo(const std::string& name)
    {
        const std::string path = tree.path() + "/" + name;
        EXPECT_EQ(mkfifo(path.c_str(), 0600), 0);
        return path;
    }
    static std::string LinkTarget(const std::string& path)
    {
        char target[512];
        const ssize_t n = readlink(path.c_str(), target, sizeof target);
        return n > 0 ? std::string(target, size_t(n)) : "";
    }

    FixtureTree tree;
    std::string folder, dev;
    ports::ComPortNames names{"COM%d", "KestroneCOM%d"};
};

}  // namespace

TEST_F(ComPortNaming, PortsComeFromLinksAndTheDefaultMapping)
{
    PtyPeer linked, mapped;
    EXPECT_EQ(FindFirstComPort(names), -1);
    EXPECT_EQ(NCFListPort("COM"), 0);

    tree.Link("config/dosdevices/com3", linked.path());
    tree.Link("dev/ttyS4", mapped.path());          // COM5 by the default mapping
    tree.WriteFile("dev/ttyS0", "not a terminal");  // COM1 exists, but is no serial port
    EXPECT_FALSE(IsComPortPresent(1, names));
    EXPECT_TRUE(IsComPortPresent(3, names));
    EXPECT_TRUE(IsComPortPresent(5, names));
    EXPECT_EQ(FindFirstComPort(names), 3);

    ASSERT_EQ(NCFListPort("COM"), 2);
    wchar_t name[NCF_PORT_NAME_LENGTH], path[NCF_PORT_PATH_LENGTH];
    ASSERT_EQ(NCFGetPortEntry(1, name, path), NCF_OK);
    EXPECT_EQ(std::wstring(name), L"COM5");
    EXPECT_EQ(std::wstring(path), L"COM5");

    // A link defines the name and hides the default, even when it leads nowhere.
    tree.Link("config/dosdevices/com5", tree.path() + "/gone");
    EXPECT_FALSE(IsComPortPresent(5, names));
}

TEST_F(ComPortNaming, PresenceComesFromTheNodeAndSysfsWithoutOpeningIt)
{
    // Character devices that are safe to look at stand for serial nodes; sysfs, the
    // fixture's, says what their device numbers are. None of them is opened.
    struct Case {
        const char* why;
        const char* node;       // what dev/ttyS<n-1> leads to
        const char* subsystem;  // of the device number in sysfs; null: not in sysfs
        const char* uartType;   // its "type"; null: it has none
        bool present;
    } cases[] = {
        {"a uart in a legacy slot", "/dev/zero", "tty", "4", true},
        {"a legacy slot without a uart", "/dev/null", "tty", "0", false},
        {"a uart type the kernel names unknown", "/dev/random", "tty", "unknown", false},
        {"a tty without a uart type (USB adapter)", "/dev/urandom", "tty", nullptr, true},
        {"a character device that is no tty", "/dev/full", "mem", nullptr, false},
        {"a character device sysfs does not know", "/dev/tty", nullptr, nullptr, false},
    };
    int n = 1;
    for (const Case& c : cases) {
        struct stat node {};
        ASSERT_EQ(stat(c.node, &node), 0) << c.node;
        const std::string number = std::to_string(major(node.st_rdev)) + ":" + std::to_string(minor(node.st_rdev));
        if (c.subsystem)
            tree.Link("sys/dev/char/" + number + "/subsystem", std::string("../../../class/") + c.subsystem);
        if (c.uartType)
            tree.WriteFile("sys/dev/char/" + number + "/type", std::string(c.uartType) + "\n");
        tree.Link("dev/ttyS" + std::to_string(n - 1), c.node);
        EXPECT_EQ(IsComPortPresent(n, names), c.present) << c.why;
        ++n;
    }
    ASSERT_EQ(NCFListPort("COM"), 2) << "the listing follows the same rule";
    wchar_t name[NCF_PORT_NAME_LENGTH], path[NCF_PORT_PATH_LENGTH];
    ASSERT_EQ(NCFGetPortEntry(0, name, path), NCF_OK);
    EXPECT_EQ(std::wstring(name), L"COM1");
    ASSERT_EQ(NCFGetPortEntry(1, name, path), NCF_OK);
    EXPECT_EQ(std::wstring(name), L"COM4");
}

TEST_F(ComPortNaming, NeitherThePresenceTestNorTheListingOpensAPort)
{
    PtyPeer serial;
    tree.Link("config/dosdevices/com2", serial.path());
    const int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    ASSERT_GE(inotify_add_watch(watch, serial.path().c_str(), IN_OPEN), 0);

    EXPECT_TRUE(IsComPortPresent(2, names));
    EXPECT_EQ(FindFirstComPort(names), 2);
    EXPECT_EQ(NCFListPort("COM"), 1);
    char events[4096];
    EXPECT_LT(read(watch, events, sizeof events), 0) << "the port was opened";

    // The watch does see an open.
    const COM_SETTINGS settings{3, 0, 0, 0};
    EXPECT_TRUE(CComPortSupport().Open(serial.path().c_str(), &settings));
    EXPECT_GT(read(watch, events, sizeof events), 0);
    close(watch);
}

// A port that is there but held by another program is still there. (An open would fail
// here for a user other than root, as the holder's open makes the line exclusive.)
TEST_F(ComPortNaming, APortInUseIsPresent)
{
    PtyPeer serial;
    tree.Link("config/dosdevices/com4", serial.path());
    const COM_SETTINGS settings{3, 0, 0, 0};
    CComPortSupport holder;
    ASSERT_TRUE(holder.Open(serial.path().c_str(), &settings));
    EXPECT_TRUE(IsComPortPresent(4, names));
    EXPECT_EQ(NCFListPort("COM"), 1);
}

TEST_F(ComPortNaming, SpoolerPipeInFrontOfAPortIsBypassedThroughTheAlias)
{
    PtyPeer serial;
    tree.Link("config/dosdevices/com3", MakeFifo("spooler-pipe"));
    tree.Link("dev/ttyS2", serial.path());
    EXPECT_TRUE(IsComPortPresent(3, names));
    EXPECT_EQ(NCFListPort("COM"), 1) << "listed by the same rule";

    for (int call = 0; call < 2; ++call) {  // the alias is defined anew each time
        std::string name, path;
        MakeComPortPath(3, names, &name, &path);
        EXPECT_EQ(name, "COM3");
        EXPECT_EQ(path, folder + "/kestronecom3");
        EXPECT_EQ(LinkTarget(path), dev + "/ttyS2");
        const COM_SETTINGS settings{3, 0, 0, 0};
        EXPECT_TRUE(CComPortSupport().Open(path.c_str(), &settings));
    }
}

TEST_F(ComPortNaming, WithoutAUsableTargetThePathIsTheNamesOwn)
{
    // COM100 has no default node; its only target is a spooler pipe.
    tree.Link("config/dosdevices/com100", MakeFifo("pipe"));
    tree.Link("config/dosdevices/kestronecom100", dev + "/stale");
    std::string name, path;
    MakeComPortPath(100, names, &name, &path);
    EXPECT_EQ(name, "COM100");
    EXPECT_EQ(path, folder + "/com100");
    EXPECT_FALSE(IsComPortPresent(100, names));
    EXPECT_EQ(LinkTarget(folder + "/kestronecom100"), "") << "the old alias is removed";

    // An alias text that gives the name itself must not replace the name's link.
    names.aliasName = "com%d";
    MakeComPortPath(100, names, &name, &path);
    EXPECT_EQ(LinkTarget(folder + "/com100"), tree.path() + "/pipe");
}

TEST_F(ComPortNaming, WithoutAComNameNothingIsNamed)
{
    PtyPeer serial;
    tree.Link("config/dosdevices/com1", serial.path());
    for (const ports::ComPortNames& given : {ports::ComPortNames{}, ports::ComPortNames{std::nullopt, "com%d"}}) {
        EXPECT_FALSE(IsComPortPresent(1, given));
        EXPECT_EQ(FindFirstComPort(given), -1);
        std::string name = "untouched", path = "untouched";
        MakeComPortPath(1, given, &name, &path);
        EXPECT_EQ(name, "untouched");
        EXPECT_EQ(path, "untouched");
    }
}

TEST_F(ComPortNaming, TwoNamingsAtOnceEachGiveTheirOwnPorts)
{
    // Port 3 is a different line under each naming; two threads name it at the same time.
    PtyPeer com, tty;
    tree.Link("config/dosdevices/com3", com.path());
    tree.Link("config/dosdevices/tty3", tty.path());
    struct Naming {
        ports::ComPortNames names;
        std::string name, alias, line;
        int wrong = 0;
    } namings[] = {
        {{"COM%d", "KestroneCOM%d"}, "COM3", "kestronecom3", com.path()},
        {{"TTY%d", "KestroneTTY%d"}, "TTY3", "kestronetty3", tty.path()},
    };
    std::vector<std::thread> threads;
    for (Naming& n : namings)
        threads.emplace_back([&n, this] {
            for (int round = 0; round < 200; ++round) {
                std::string name, path;
                MakeComPortPath(3, n.names, &name, &path);
                n.wrong += !IsComPortPresent(3, n.names) || name != n.name || path != folder + "/" + n.alias ||
                           LinkTarget(path) != n.line;
            }
        });
    for (std::thread& t : threads)
        t.join();
    for (const Naming& n : namings)
        EXPECT_EQ(n.wrong, 0) << n.name;
}

TEST(ComPortTexts, OnlyTheNumberIsFilledIn)
{
    struct Case {
        const char* format;
        const char* expected;
    } cases[] = {
        {"COM%d", "COM7"}, {"%d-%d", "7-%d"}, {"%s%d%n", "%s7%n"}, {"100%%", "100%"}, {"COM%", "COM%"}, {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ports::FillNumber(c.format, 7), c.expected) << c.format;
}
