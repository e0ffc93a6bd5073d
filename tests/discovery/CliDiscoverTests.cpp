// kestrone discover in process: its options and what it prints. Nothing here starts a
// search (every search begins with the limited broadcast); the listing itself is tested
// in the network lab.
#include <gtest/gtest.h>

#include <arpa/inet.h>

#include <cstring>
#include <sstream>

#include "Cli.h"
#include "CliDiscoverFormat.h"
#include "CliDiscoverOptions.h"
#include "FakeMainWindowLink.h"

namespace {

uint32_t Ip(const char* dotted) { return inet_addr(dotted); }

TEST(CliDiscover, DestinationsAreTheLimitedBroadcastThenEachSubnetOnce)
{
    struct Row {
        const char* why;
        std::vector<std::string> args;
        std::vector<uint32_t> destinations;
        int wait;
    } rows[] = {
        {"no subnet: the limited broadcast only, answers taken for the timeout", {}, {0xFFFFFFFF}, 6},
        {"dotted mask", {"--subnet", "192.168.1.0/255.255.255.0"}, {0xFFFFFFFF, Ip("192.168.1.255")}, 6},
        {"prefix length, host bits ignored", {"--subnet", "10.1.2.3/16"}, {0xFFFFFFFF, Ip("10.1.255.255")}, 6},
        {"two entries with one broadcast address",
         {"--subnet", "192.168.1.0/255.255.255.0", "--subnet", "192.168.1.128/255.255.255.0"},
         {0xFFFFFFFF, Ip("192.168.1.255")}, 6},
        {"order kept", {"--subnet", "10.0.2.0/24", "--subnet", "10.0.1.0/24"},
         {0xFFFFFFFF, Ip("10.0.2.255"), Ip("10.0.1.255")}, 6},
        {"the wait follows the timeout", {"--timeout", "2"}, {0xFFFFFFFF}, 2},
        {"an explicit wait", {"--timeout", "2", "--wait", "30"}, {0xFFFFFFFF}, 30},
    };
    for (const Row& r : rows) {
        cli::DiscoverOptions options;
        std::string error;
        ASSERT_TRUE(cli::ParseDiscoverOptions(r.args, options, error)) << r.why << ": " << error;
        EXPECT_EQ(options.destinations, r.destinations) << r.why;
        EXPECT_EQ(options.waitSeconds, r.wait) << r.why;
    }
}

TEST(CliDiscover, BadOptionsAreRefusedBeforeAnythingIsSent)
{
    struct Row {
        const char* why;
        std::vector<std::string> args;
        const char* says;
    } rows[] = {
        {"no mask", {"--subnet", "192.168.1.0"}, "is not a subnet"},
        {"mask with a gap", {"--subnet", "192.168.1.0/255.0.255.0"}, "is not a subnet"},
        {"prefix beyond 32", {"--subnet", "192.168.1.0/33"}, "is not a subnet"},
        {"not an address", {"--subnet", "printer/24"}, "is not a subnet"},
        {"missing value", {"--subnet"}, "needs a value"},
        {"zero wait", {"--wait", "0"}, "--wait"},
        {"a device address is no discover argument", {"192.168.1.10"}, "unexpected argument"},
        {"unknown option", {"--mac", "00:80:92:11:22:33"}, "unknown option"},
    };
    for (const Row& r : rows) {
        std::vector<std::string> args = {"discover"};
        args.insert(args.end(), r.args.begin(), r.args.end());
        std::ostringstream out, err;
        EXPECT_EQ(cli::Run(args, out, err), 2) << r.why;
        EXPECT_EQ(out.str(), "") << r.why;
        EXPECT_NE(err.str().find(r.says), std::string::npos) << r.why << ": " << err.str();
        EXPECT_EQ(err.str().find('\n'), err.str().size() - 1) << r.why << ": one line";
    }
}

cli::FoundDevice Found(int path, const char* address, const uint8_t (&mac)[6], int kind, uint16_t flags)
{
    cli::FoundDevice d;
    d.path = path;
    STPRINTER_INFO& r = d.record;
    r.NicInfo.dwIPAddress = Ip(address);
    r.NicInfo.dwReserved = 0xFFFFFFFF;
    std::memcpy(r.NicInfo.abMACAddress, mac, 6);
    std::strcpy(r.NicInfo.szModelName, "QL-N300");
    r.nInfoKind = kind;
    r.wFlags = flags;
    return d;
}

TEST(CliDiscover, OneLinePerDeviceOrJsonWithTheDroppedDatagrams)
{
    const FakeMainWindowLink window({{10301, "none"}});
    const uint8_t mac1[6] = {0x02, 0x1a, 0x3c, 0x4d, 0x5e, 0x6f}, mac2[6] = {0x00, 0x80, 0x92, 0x00, 0x00, 0x01};
    std::vector<cli::FoundDevice> devices = {
        Found(PATH_WIRED_LAN, "198.18.1.2", mac1, INFO_KIND_IFB, PIF_REACHABLE),
        Found(PATH_WIRELESS_LAN, "198.18.2.30", mac2, INFO_KIND_MODEL, PIF_NO_EXT_INFO),
    };
    devices[0].record.IfbStatus.abStatus[1] = 7;
    std::strcpy(devices[0].record.IfbStatus.szPrinterModel, "QX-200 Plus");
    std::strcpy(reinterpret_cast<char*>(devices[1].record.ModelInfo.abData), "QX-260");

    std::ostringstream text;
    cli::PrintDevices(text, devices);
    EXPECT_EQ(text.str(),
              "wired     198.18.1.2   021A3C4D5E6F  7     QX-200 Plus  reachable\n"
              "wireless  198.18.2.30  008092000001  none  QX-260       not reachable\n");

    std::ostringstream json;
    cli::PrintDiscoverJson(json, devices, 3);
    EXPECT_EQ(json.str(),
              "{\"devices\":[{\"path\":\"wired\",\"address\":\"198.18.1.2\",\"mac\":\"021A3C4D5E6F\",\"status\":\"7\","
              "\"model\":\"QX-200 Plus\",\"reachable\":true,\"interfaceModel\":\"QL-N300\",\"kind\":4,\"flags\":1,"
              "\"foundThrough\":\"255.255.255.255\"},"
              "{\"path\":\"wireless\",\"address\":\"198.18.2.30\",\"mac\":\"008092000001\",\"status\":\"none\","
              "\"model\":\"QX-260\",\"reachable\":false,\"interfaceModel\":\"QL-N300\",\"kind\":2,\"flags\":32,"
              "\"foundThrough\":\"255.255.255.255\"}],\"droppedDatagrams\":3}\n");

    std::ostringstream none;
    cli::PrintDiscoverJson(none, {}, 0);
    EXPECT_EQ(none.str(), "{\"devices\":[],\"droppedDatagrams\":0}\n");
}

}  // namespace
