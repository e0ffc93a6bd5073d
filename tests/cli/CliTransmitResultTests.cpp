// What kestrone set, reset and passwd report when their run ends: the exit status of each
// result, the texts of a device not found again, and the lines that tell the phases of the
// run where no terminal shows the bar. Run in process against simulated devices.
#include <gtest/gtest.h>

#include "CliRun.h"
#include "TransmitFixture.h"

using namespace testsupport;
using namespace transmittest;

namespace {

const char* const kPassword = "Result-pw-4410";

sim::DeviceConfig Board(int index = 0)
{
    sim::DeviceConfig c = Device(index);
    c.settings.password = kPassword;
    c.restartMs = 200;
    return c;
}

class CliTransmitResult : public TransmitFixture, public CliRun {
protected:
    using CliRun::Run;
};

}  // namespace

TEST_F(CliTransmitResult, ARefusedPasswordHasItsOwnStatusInEveryCommand)
{
    const auto c = Board();
    // A board that refuses to open its configuration window, whatever the password.
    auto refusing = Board(1);
    refusing.faults.onlyFunction = kLock;
    refusing.faults.resultWord = 0x0001;
    StartDevices({c, refusing});
    struct Row {
        const char* why;
        std::vector<std::string> args;
        std::string input;
    } rows[] = {
        {"set", {"set", c.address, "--location", "Back office", "--password-stdin"}, "wrong\n"},
        {"reset", {"reset", c.address, "--password-stdin"}, "wrong\n"},
        {"passwd", {"passwd", c.address, "--secrets-file", "-"}, "password=wrong\nnew-password=Other-pw-1\n"},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(Run(row.args, row.input), 4) << row.why << ": " << err.str();
        EXPECT_NE(err.str().find("The password is wrong."), std::string::npos) << row.why << ": " << err.str();
    }
    const sim::DeviceState state = server().device("dev0").State();
    EXPECT_EQ(state.settings.location, c.settings.location);
    EXPECT_EQ(state.settings.password, kPassword);
    EXPECT_EQ(state.factoryResets, 0u);

    // Another failure of the run keeps status 1.
    EXPECT_EQ(Run({"set", refusing.address, "--location", "x", "--password-stdin"}, std::string(kPassword) + "\n"), 1)
        << err.str();
}
