// kestrone discover in process: its options and what it prints. Nothing here starts a
// search (every search begins with the limited broadcast); the listing itself is tested
// in the network lab.
#include <gtest/gtest.h>

#include <arpa/inet.h>

#include <cstring>
#include <sstream>

#include "Cli/Cli.h"
#include "Cli/CliDiscoverFormat.h"
#include "Cli/CliDiscoverOptions.h"

namespace {

// The result is in network byte order, the order in which destinations and record addresses are
// compared here.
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
         {0xFFFFFFFF, Ip("192.168.1.255")},
         6},
        {"order kept",
         {"--subnet", "10.0.2.0/24", "--subnet", "10.0.1.0/24"},
         {0xFFFFFFFF, Ip("10.0.2.255"), Ip("10.0.1.255")},
         6},
        {"the wait follows the timeout", {"--timeout", "2"}, {0xFFFFFFFF}, 2},
        {"an explicit wait", {"--timeout", "2", "--wait", "30"}, {0xFFFFFFFF}, 30},
    };
    for (const Row& r : rows) {
        // New for each row, so that no destination or wait of one row can show up in the next.
        cli::DiscoverOptions options;
        std::string error;
        ASSERT_TRUE(cli::ParseDiscoverOptions(r.args, options, error)) << r.why << ": " << error;
        EXPECT_EQ(options.destinations, r.destinations) << r.why;
        EXPECT_EQ(options.end.waitSeconds, r.wait) << r.why;
    }
}

// Goes through the whole command instead of the parser alone, so it also fixes what a caller sees:
// exit code 2, nothing on standard output and one line of error text. A row that was wrongly
// accepted would go on to a real search, so add only arguments that must be refused.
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
        {"zero settle", {"--settle", "0"}, "--settle"},
        {"settle beyond its digits", {"--settle", "1000000"}, "--settle"},
        {"count that is no number", {"--count", "all"}, "--count"},
        {"a device address is no discover argument", {"192.168.1.10"}, "unexpected argument"},
        {"unknown option", {"--mac", "00:80:92:11:22:33"}, "unknown option"},
    };
    for (const Row& r : rows) {
        // cli::Run takes the command name first; ParseDiscoverOptions in the test above gets the
        // arguments without it.
        std::vector<std::string> args = {"discover"};
        args.insert(args.end(), r.args.begin(), r.args.end());
        std::ostringstream out, err;
        EXPECT_EQ(cli::Run(args, out, err), 2) << r.why;
        EXPECT_EQ(out.str(), "") << r.why;
        EXPECT_NE(err.str().find(r.says), std::string::npos) << r.why << ": " << err.str();
        // The first newline must also be the last character. With empty text both sides would wrap
        // to npos and agree, so it is the check for `says` above that proves there is a message at
        // all.
        EXPECT_EQ(err.str().find('\n'), err.str().size() - 1) << r.why << ": one line";
    }
}

// The end of taking answers, step by step on the program's clock: each step gives the time,
// the answers taken and the devices stored so far, and whether the end is reached then.
TEST(CliDiscover, AnswersAreTakenUntilTheWaitTheSettleOrTheCount)
{
    struct Step {
        uint64_t ms;
        size_t answers, stored;
        bool ends;
    };
    // The three option numbers are the wait in seconds, the settle time in milliseconds and the
    // count; a zero settle or count switches that ending off. {10, 200, 0} therefore ends 200 ms
    // after the last new answer, or at 10000 ms at the latest.
    struct Row {
        const char* why;
        cli::DiscoverEndOptions options;
        std::vector<Step> steps;
    } rows[] = {
        {"the wait alone: answers or none, it ends at its end",
         {2, 0, 0},
         {{0, 0, 0, false}, {500, 3, 3, false}, {1999, 3, 3, false}, {2000, 3, 3, true}}},
        {"settle: no end before the first answer, however long",
         {10, 200, 0},
         {{0, 0, 0, false},
          {300, 0, 0, false},
          {5000, 0, 0, false},
          {5100, 1, 0, false},
          {5299, 1, 1, false},
          {5300, 1, 1, true}}},
        {"settle: each new answer starts the quiet time again",
         {10, 200, 0},
         {{100, 1, 0, false}, {250, 2, 1, false}, {400, 2, 2, false}, {449, 2, 2, false}, {450, 2, 2, true}}},
        {"settle: the wait still bounds a stream of answers",
         {1, 200, 0},
         {{100, 1, 0, false},
          {250, 2, 0, false},
          {400, 3, 0, false},
          {550, 4, 0, false},
          {700, 5, 0, false},
          {850, 6, 0, false},
          {1000, 7, 0, true}}},
        {"count: ends once that many are stored, not answered",
         {10, 0, 2},
         {{10, 2, 0, false}, {20, 3, 1, false}, {30, 3, 2, true}}},
        {"count and settle: whichever comes first", {10, 100, 5}, {{10, 1, 1, false}, {110, 1, 1, true}}},
    };
    for (const Row& r : rows) {
        // One object serves all steps of a row, because it has to remember when the number of
        // answers last grew; the steps must stay in order of time. The 0 is the starting time. In
        // the row where each answer restarts the quiet time, the second answer is seen at 250, so
        // the end is at 450. The device stored at 400 does not move it: only answers count for
        // settling.
        cli::DiscoverEnd end(r.options, 0);
        for (const Step& s : r.steps)
            EXPECT_EQ(end.Reached(s.ms, s.answers, s.stored), s.ends) << r.why << " at " << s.ms << " ms";
    }
}

// All three endings can be set together, and without --wait the wait is taken from --timeout even
// when a settle time and a count are given.
TEST(CliDiscover, SettleAndCountAreTakenWithTheWait)
{
    cli::DiscoverOptions options;
    std::string error;
    ASSERT_TRUE(cli::ParseDiscoverOptions({"--settle", "200", "--count", "12", "--timeout", "3"}, options, error))
        << error;
    EXPECT_EQ(options.end.settleMs, 200);
    EXPECT_EQ(options.end.count, 12);
    EXPECT_EQ(options.end.waitSeconds, 3) << "the wait still follows the timeout";
}

// Builds a found device with the fields both kinds share; the status and the model belong to the
// kind and are filled in by the test. `mac` is a reference to an array of exactly six bytes, so
// one of another length does not compile.
cli::FoundDevice Found(int path, const char* address, const uint8_t (&mac)[6], int kind, uint16_t flags)
{
    cli::FoundDevice d;
    d.path = path;
    STPRINTER_INFO& r = d.record;
    r.NicInfo.dwIPAddress = Ip(address);
    // The destination that found the device, here the limited broadcast; the JSON prints it as
    // "foundThrough".
    r.NicInfo.dwReserved = 0xFFFFFFFF;
    std::memcpy(r.NicInfo.abMACAddress, mac, 6);
    std::strcpy(r.NicInfo.szModelName, "QL-N300");
    r.nInfoKind = kind;
    r.wFlags = flags;
    return d;
}

TEST(CliDiscover, OneLinePerDeviceOrJsonWithTheDroppedDatagrams)
{
    const uint8_t mac1[6] = {0x02, 0x1a, 0x3c, 0x4d, 0x5e, 0x6f}, mac2[6] = {0x00, 0x80, 0x92, 0x00, 0x00, 0x01};
    std::vector<cli::FoundDevice> devices = {
        Found(PATH_WIRED_LAN, "198.18.1.2", mac1, INFO_KIND_IFB, PIF_REACHABLE),
        Found(PATH_WIRELESS_LAN, "198.18.2.30", mac2, INFO_KIND_MODEL, PIF_NO_EXT_INFO),
    };
    // The status and the model come from the part of the record that its kind names. The first
    // device has both in IfbStatus, with the status in byte 1; the second has only a model, in
    // ModelInfo, so its status is printed as the "none" handed to the printing functions.
    devices[0].record.IfbStatus.abStatus[1] = 7;
    std::strcpy(devices[0].record.IfbStatus.szPrinterModel, "QX-200 Plus");
    std::strcpy(reinterpret_cast<char*>(devices[1].record.ModelInfo.abData), "QX-260");

    std::ostringstream text;
    cli::PrintDevices(text, devices, "none");
    // Each column is as wide as its longest entry plus two spaces: "wired" gets five spaces to
    // line up with "wireless" and its two.
    EXPECT_EQ(text.str(), "wired     198.18.1.2   021A3C4D5E6F  7     QX-200 Plus  reachable\n"
                          "wireless  198.18.2.30  008092000001  none  QX-260       not reachable\n");

    std::ostringstream json;
    // Unlike the text, the JSON also gives the interface's model name and the raw kind and flags.
    // "reachable" follows the flags: true for 1, false for 32. The 3 is the number of dropped
    // datagrams, passed through as it is.
    cli::PrintDiscoverJson(json, devices, "none", 3);
    EXPECT_EQ(json.str(),
              "{\"devices\":[{\"path\":\"wired\",\"address\":\"198.18.1.2\",\"mac\":\"021A3C4D5E6F\",\"status\":\"7\","
              "\"model\":\"QX-200 Plus\",\"reachable\":true,\"interfaceModel\":\"QL-N300\",\"kind\":4,\"flags\":1,"
              "\"foundThrough\":\"255.255.255.255\"},"
              "{\"path\":\"wireless\",\"address\":\"198.18.2.30\",\"mac\":\"008092000001\",\"status\":\"none\","
              "\"model\":\"QX-260\",\"reachable\":false,\"interfaceModel\":\"QL-N300\",\"kind\":2,\"flags\":32,"
              "\"foundThrough\":\"255.255.255.255\"}],\"droppedDatagrams\":3}\n");

    // Without devices both keys are still written, so a reader of the JSON needs no special case
    // for an empty search.
    std::ostringstream none;
    cli::PrintDiscoverJson(none, {}, "none", 0);
    EXPECT_EQ(none.str(), "{\"devices\":[],\"droppedDatagrams\":0}\n");
}

}  // namespace
