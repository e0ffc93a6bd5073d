// kestrone info, run in process against simulated devices.
#include <gtest/gtest.h>

#include <sstream>

#include "Cli.h"
#include "NCFLib.h"
#include "SimFixture.h"

using namespace testsupport;

namespace {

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
    EXPECT_EQ(out.str(), "{\"address\":\"" + d.address +
                             "\",\"model\":\"QL-N100W\",\"mac\":\"008092102030\",\"hardwareVersion\":\"1.02\","
                             "\"softwareVersion\":\"1a.05\",\"wireless\":true}\n");
}

TEST_F(CliInfo, FailuresAreOneLineOnStandardErrorWithNonZeroStatus)
{
    auto d = Device();
    d.faults.shortLength = 20;
    StartDevices({d});
    struct Row {
        const char* why;
        std::vector<std::string> args;
        int status;
        const char* says;
    } rows[] = {
        {"short reply", {"info", d.address, "--timeout", "1", "--retry", "1"}, 1, "too short"},
        {"nobody there", {"info", TestAddress(7), "--timeout", "1", "--retry", "1"}, 1, "time-out"},
        {"not an address", {"info", "printer.local"}, 2, "not a device address"},
        {"broadcast address", {"info", "255.255.255.255"}, 2, "not a device address"},
        {"bad timeout", {"info", d.address, "--timeout", "x"}, 2, "--timeout"},
        {"unknown command", {"flash", d.address}, 2, "unknown command"},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(Run(row.args), row.status) << row.why;
        EXPECT_EQ(out.str(), "") << row.why;
        EXPECT_NE(err.str().find(row.says), std::string::npos) << row.why << ": " << err.str();
        const std::string message = err.str();
        EXPECT_EQ(std::count(message.begin(), message.end(), '\n'), 1) << row.why;
    }
}

TEST_F(CliInfo, TraceGoesToStandardErrorOnlyWhenAsked)
{
    auto d = Device();
    StartDevices({d});
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    ASSERT_EQ(Run({"info", d.address, "--trace"}), 0);
    const std::string stdoutText = testing::internal::GetCapturedStdout();
    const std::string stderrText = testing::internal::GetCapturedStderr();
    EXPECT_EQ(stdoutText, "");
    EXPECT_NE(stderrText.find(" NCFGetNICInfo()"), std::string::npos);
}
