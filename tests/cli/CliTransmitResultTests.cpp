// What kestrone set, reset and passwd report when their run ends: the exit status of each
// result, the texts of a device not found again, and the lines that tell the phases of the
// run where no terminal shows the bar. Run in process against simulated devices.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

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

TEST_F(CliTransmitResult, JsonSaysWhetherTheDeviceWasLookedForAgain)
{
    const auto c = Board();
    StartDevices({c});
    clock.onLongSleep = [&] { WaitForRestartsOf("dev0", 1); };
    const std::string password = std::string(kPassword) + "\n";

    // A text needs no restart: nothing was looked for, so nothing was not found.
    ASSERT_EQ(Run({"set", c.address, "--location", "Back office", "--password-stdin", "--json"}, password), 0)
        << err.str();
    QJsonObject r = QJsonDocument::fromJson(QByteArray::fromStdString(out.str())).array().at(0).toObject();
    EXPECT_FALSE(r.value("lookedForAgain").toBool(true)) << out.str();
    EXPECT_TRUE(r.value("foundAt").isNull()) << out.str();
    EXPECT_TRUE(r.value("reachable").isNull()) << out.str();

    // A TCP/IP change restarts the device, which is looked for and found again.
    ASSERT_EQ(Run({"set", c.address, "--gateway", "0.0.0.0", "--find-via", c.address, "--password-stdin", "--json"},
                  password),
              0)
        << err.str();
    r = QJsonDocument::fromJson(QByteArray::fromStdString(out.str())).array().at(0).toObject();
    EXPECT_TRUE(r.value("lookedForAgain").toBool()) << out.str();
    EXPECT_EQ(r.value("foundAt").toString().toStdString(), c.address) << out.str();
    EXPECT_TRUE(r.value("reachable").toBool()) << out.str();
}

TEST_F(CliTransmitResult, CommandLineTextsInPlaceOfTheWindows)
{
    const auto c = Board();
    // A board that never opens its configuration window: the lock goes unanswered.
    auto mute = Board(1);
    mute.faults.onlyFunction = kLock;
    mute.faults.silent = true;
    StartDevices({c, mute});
    clock.onLongSleep = [&] { WaitForRestartsOf("dev0", 1); };
    const std::string password = std::string(kPassword) + "\n";

    ASSERT_EQ(Run({"reset", c.address, "--find-via", c.address, "--password-stdin"}, password), 0) << err.str();
    EXPECT_NE(out.str().find("The interface is back at its factory defaults."), std::string::npos) << out.str();
    EXPECT_EQ(out.str().find("has been updated"), std::string::npos) << out.str();

    EXPECT_EQ(Run({"set", mute.address, "--location", "x", "--password-stdin", "--timeout", "1", "--retry", "1"},
                  password),
              1);
    EXPECT_NE(err.str().find("a longer --timeout may help"), std::string::npos) << err.str();
    EXPECT_EQ(err.str().find("Tools"), std::string::npos) << err.str();
}
