// kestrone info, run in process against simulated devices.
#include <gtest/gtest.h>

#include <sstream>

#include "Cli/Cli.h"
#include "SimFixture.h"
#include "protocol/NCFLib.h"

using namespace testsupport;

namespace {

// Starts simulated devices, runs kestrone info against them through cli::Run and checks the exit
// status, the text or JSON report and the error text. A test configures its devices, hands them to
// StartDevices and only then calls Run, which empties both streams first, so the checks see the
// latest run alone. Some tests also read back the requests a device received, which shows what was
// asked and not just what was printed.
class CliInfo : public SimFixture {
protected:
    int Run(std::vector<std::string> args)
    {
        out.str("");
        err.str("");
        return cli::Run(args, out, err);
    }
    std::ostringstream out, err;
};

}  // namespace

TEST_F(CliInfo, PrintsTheIdentityAsTextAndJson)
{
    auto d = Device();
    d.model = "QL-N100W";
    // The high byte is shown in hexadecimal without a leading zero and the low byte with two
    // digits: 0x0102 becomes 1.02, and 0x1A05 below becomes 1a.05.
    d.hardwareVersion = 0x0102;
    d.softwareVersion = 0x1A05;
    d.wireless = true;
    StartDevices({d});

    ASSERT_EQ(Run({"info", d.address, "--timeout", "1", "--retry", "1"}), 0) << err.str();
    EXPECT_NE(out.str().find("QL-N100W"), std::string::npos);
    EXPECT_NE(out.str().find("00:80:92:10:20:30"), std::string::npos);
    EXPECT_NE(out.str().find("1.02"), std::string::npos);
    EXPECT_NE(out.str().find("1a.05"), std::string::npos);
    EXPECT_EQ(err.str(), "");

    ASSERT_EQ(Run({"info", "--json", d.address}), 0) << err.str();
    // Compares the start of the object literally, so the order of these fields is fixed too. The
    // MAC has no separators here, while the text report puts colons between its bytes.
    const std::string identity = "{\"address\":\"" + d.address +
                                 "\",\"model\":\"QL-N100W\",\"mac\":\"008092102030\",\"hardwareVersion\":\"1.02\","
                                 "\"softwareVersion\":\"1a.05\",\"wireless\":true,";
    EXPECT_EQ(out.str().substr(0, identity.size()), identity);
    const std::string json = out.str();
    EXPECT_EQ(std::count(json.begin(), json.end(), '\n'), 1) << "one JSON object on one line";
    EXPECT_EQ(json.back(), '\n');
}

TEST_F(CliInfo, ShowsWiredAndBothWirelessRegisterSetsCompletely)
{
    auto wired = Device(0);
    wired.settings.location = "Till 3";
    wired.settings.admin = "Maria";
    wired.settings.board.printerModel = "QX-210";
    auto setA = Device(1);
    setA.wireless = true;
    // The value 1 stands for set A and 2, further down, for set B. JSON gives the number, the text
    // report the letter.
    setA.settings.wireless.registerSets = 0x0001;
    setA.settings.wireless.ssid = "net-a";
    setA.settings.link.ssid = "net-a";
    auto setB = Device(2);
    setB.wireless = true;
    setB.settings.wireless.registerSets = 0x0002;
    setB.settings.wireless.ssid = "net-b";
    setB.settings.wireless.entryIndex = 1;
    setB.settings.wireless.entryCount = 2;
    StartDevices({wired, setA, setB});
    // The runs below pass no --timeout, so the limit is set in the library directly.
    NCFSetMaxTimeout(1);

    ASSERT_EQ(Run({"info", wired.address}), 0) << err.str();
    for (const char* shown : {"TCP/IP", "Interface board", "QX-210", "Till 3", "Maria"})
        EXPECT_NE(out.str().find(shown), std::string::npos) << shown << " in\n" << out.str();
    // The wired device was not marked wireless, so its report must leave this section out
    // altogether.
    EXPECT_EQ(out.str().find("Wireless settings"), std::string::npos);

    ASSERT_EQ(Run({"info", setA.address, "--json"}), 0) << err.str();
    for (const char* shown : {"\"registerSets\":1", "\"ssid\":\"net-a\"", "\"link\":{", "\"board\":{"})
        EXPECT_NE(out.str().find(shown), std::string::npos) << shown << " in\n" << out.str();

    ASSERT_EQ(Run({"info", setB.address}), 0) << err.str();
    EXPECT_NE(out.str().find("Register set:         B"), std::string::npos) << out.str();
    EXPECT_NE(out.str().find("net-b"), std::string::npos);
}

TEST_F(CliInfo, AddressesADeviceByMacThroughADestination)
{
    auto d = Device(0);
    d.wireless = true;
    StartDevices({d});
    // The MAC may be written with dashes as well as colons. The destination is the simulated
    // device's own address, so the query reaches it.
    ASSERT_EQ(Run({"info", "--mac", "00-80-92-10-20-30", "--via", d.address, "--json"}), 0) << err.str();
    EXPECT_NE(out.str().find("\"wirelessSettings\":{"), std::string::npos) << out.str();
    // An empty list would pass this loop; the successful report checked above shows that the
    // device did answer queries.
    for (const auto& r : Requests(d.name))
        EXPECT_EQ(r.type, 'P') << "every query is broadcast-style";

    EXPECT_EQ(Run({"info", "--mac", "00:80:92:99:99:99", "--via", d.address, "--timeout", "1", "--retry", "1"}), 1);
    EXPECT_NE(err.str().find("time-out"), std::string::npos) << "another device's MAC gets no answer";
    // Both of these are wrong command lines, hence status 2 and not 1: --via without --mac, then a
    // MAC of ten hexadecimal digits, which is five bytes where six are needed.
    EXPECT_EQ(Run({"info", "--via", d.address}), 2);
    EXPECT_EQ(Run({"info", "--mac", "0080921020", "--via", d.address}), 2);
}

TEST_F(CliInfo, FailuresAreOneLineOnStandardErrorWithNonZeroStatus)
{
    auto d = Device();
    d.faults.shortLength = 20;
    StartDevices({d});
    struct Row {
        const char* why;
        std::vector<std::string> args;
        // 1 when the command line was fine but the device failed, 2 when the command line itself
        // was refused.
        int status;
        const char* says;
    } rows[] = {
        {"short reply", {"info", d.address, "--timeout", "1", "--retry", "1"}, 1, "too short"},
        {"nobody there", {"info", TestAddress(7), "--timeout", "1", "--retry", "1"}, 1, "time-out"},
        {"not an address", {"info", "printer.local"}, 2, "not a device address"},
        {"broadcast address", {"info", "255.255.255.255"}, 2, "not a device address"},
        {"bad timeout", {"info", d.address, "--timeout", "x"}, 2, "--timeout"},
        {"unknown command", {"flash", d.address}, 2, "unknown command"},
        {"USB port without a name", {"info", "usb:"}, 2, "give the USB interface's name"},
        {"serial port without a number", {"info", "COM:"}, 2, "serial ports are com:1 to com:256"},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(Run(row.args), row.status) << row.why;
        EXPECT_EQ(out.str(), "") << row.why;
        EXPECT_NE(err.str().find(row.says), std::string::npos) << row.why << ": " << err.str();
        const std::string message = err.str();
        // Exactly one line feed, so the message is neither spread over several lines nor left
        // without its line end.
        EXPECT_EQ(std::count(message.begin(), message.end(), '\n'), 1) << row.why;
    }
}

TEST_F(CliInfo, TraceGoesToStandardErrorOnlyWhenAsked)
{
    auto d = Device();
    StartDevices({d});
    // The trace goes to the process's own standard error and not to the stream given to Run, so it
    // has to be captured there. Capturing starts before the run, or the first lines would be
    // missed.
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    ASSERT_EQ(Run({"info", d.address, "--trace"}), 0);
    const std::string stdoutText = testing::internal::GetCapturedStdout();
    const std::string stderrText = testing::internal::GetCapturedStderr();
    // The report itself went into the string stream, so nothing may reach the real standard
    // output.
    EXPECT_EQ(stdoutText, "");
    EXPECT_NE(stderrText.find(" NCFGetNICInfo()"), std::string::npos);
}

TEST_F(CliInfo, AfterASectionTimesOutTheRestAreSkippedAndNamed)
{
    // The board status query gets only replies of another function, so it runs into its
    // time-out; asking the texts after it would cost the same wait each.
    auto d = Device();
    // Limits the fault to one function, so the queries before it are still answered and their
    // sections can be shown.
    d.faults.onlyFunction = 0x03000001;
    d.faults.wrongCode = true;
    d.settings.location = "Till 3";
    StartDevices({d});

    // One failed section makes the status 1, even though the sections already read are printed.
    EXPECT_EQ(Run({"info", d.address, "--timeout", "1", "--retry", "1"}), 1);
    EXPECT_NE(out.str().find("TCP/IP"), std::string::npos) << "the sections before it are shown";
    EXPECT_EQ(out.str().find("Till 3"), std::string::npos);
    EXPECT_NE(err.str().find("board status: no answer"), std::string::npos) << err.str();
    EXPECT_NE(err.str().find("skipped after the time-out: location, administrator"), std::string::npos) << err.str();
    // Looks at what the device received, because a report without the location could also come
    // from a query that was sent and then ignored.
    for (const auto& r : Requests(d.name))
        EXPECT_NE(r.function, 0x00000003u) << "the location was not asked";
}
