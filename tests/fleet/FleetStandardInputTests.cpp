// kestrone set reads "-" as standard input wherever it takes a file (the device lists, the
// address plan), so another command's output can be piped in, and takes option values after
// '=' and the words after "--" as GNU programs do. Standard input can be read once: two
// options that both name it are refused before any device is asked. The real program, on
// simulated boards of the test's own on loopback; every run is a dry run.
#include <gtest/gtest.h>

#include "KestroneProcess.h"
#include "TransmitFixture.h"

using fleettest::ProgramRun;
using fleettest::RunKestrone;

namespace {

class FleetStandardInput : public transmittest::TransmitFixture {
protected:
    void SetUp() override
    {
        for (int i = 0; i < 2; ++i)
            boards.push_back(testsupport::Device(i));
        StartDevices(boards);
    }
    // One line of kestrone discover --json for a board answering at its own address.
    std::string DiscoverLine(const sim::DeviceConfig& board, const char* mac) const
    {
        return std::string(R"({"path":"wired","address":")") + board.address + R"(","mac":")" + mac +
               R"(","status":"Ready","model":"QX-200","reachable":true,"interfaceModel":"QL-N100","kind":1,)"
               R"("flags":1,"foundThrough":"255.255.255.255"})";
    }
    std::vector<sim::DeviceConfig> boards;
};

}  // namespace

TEST_F(FleetStandardInput, DeviceListsAndTheAddressPlanFromAPipe)
{
    const std::string both = "2 devices: 2 planned\n";
    const ProgramRun listed =
        RunKestrone({"set", "--targets", "-", "--dry-run", "--timeout=2", "--location=Till 4", "--quiet"},
                    boards[0].address + "\n" + boards[1].address + "\n");
    EXPECT_EQ(listed.status, 0) << listed.err;
    EXPECT_NE(listed.out.find(both), std::string::npos) << listed.out << listed.err;
    EXPECT_NE(listed.out.find("location: \"Till 4\""), std::string::npos) << listed.out;

    const ProgramRun discovered =
        RunKestrone({"set", "--from-discover", "-", "--dry-run", "--timeout", "2", "--location", "Till 5", "--quiet"},
                    "{\"devices\":[" + DiscoverLine(boards[0], "008092102030") + "," +
                        DiscoverLine(boards[1], "008092102031") + "],\"droppedDatagrams\":0}\n");
    EXPECT_EQ(discovered.status, 0) << discovered.err;
    EXPECT_NE(discovered.out.find(both), std::string::npos) << discovered.out << discovered.err;

    // One device's plan: its address by its MAC. Its target comes after "--".
    const ProgramRun planned =
        RunKestrone({"set", "--dry-run", "--address-plan=-", "--timeout=2", "--", boards[1].address},
                    "00:80:92:10:20:31 10.0.5.31\n");
    EXPECT_EQ(planned.status, 0) << planned.err;
    EXPECT_NE(planned.out.find("10.0.5.31"), std::string::npos) << planned.out << planned.err;

    // Many devices' plan: read once, in the run's own process.
    const ProgramRun plans = RunKestrone(
        {"set", "--dry-run", "--json", "--address-plan=-", "--timeout=2", "--", boards[0].address, boards[1].address},
        "00:80:92:10:20:30 10.0.5.30\n00:80:92:10:20:31 10.0.5.31\n");
    EXPECT_EQ(plans.status, 0) << plans.err;
    for (const char* address : {"10.0.5.30", "10.0.5.31"})
        EXPECT_NE(plans.out.find(address), std::string::npos) << plans.out << plans.err;
}

TEST_F(FleetStandardInput, TwoReadersOfStandardInputAreRefusedBeforeAnyDeviceIsAsked)
{
    struct Case {
        std::vector<std::string> args;
        const char* message;
        const char* why;
    };
    const Case cases[] = {
        {{"--targets", "-", "--password-stdin"},
         "--password-stdin and --targets - both read standard input",
         "the list and the password"},
        {{"--targets", "-", "--from-discover", "-"},
         "--targets - and --from-discover - both read standard input",
         "two lists"},
        {{boards[0].address, "--address-plan", "-", "--secrets-file=-"},
         "--secrets-file - and --address-plan - both read standard input",
         "the plan and the secrets"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = {"set", "--location", "Till 6", "--timeout", "2"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const ProgramRun run = RunKestrone(args, boards[0].address + "\n");
        EXPECT_EQ(run.status, 2) << c.why << ": " << run.err;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << c.why << ": " << run.err;
    }
    for (const sim::DeviceConfig& board : boards)
        EXPECT_TRUE(Requests(board.name).empty()) << board.name << " was asked";
}
