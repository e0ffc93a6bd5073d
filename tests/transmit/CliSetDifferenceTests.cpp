// kestrone set --json says what it changes: each setting it touches before and after, the
// secrets masked with a flag for each, and `changed`. What the device holds already is not
// written, and a run that asks for nothing new never opens the configuration window.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "Cli/CliOptions.h"
#include "CliRun.h"
#include "TransmitFixture.h"

using namespace testsupport;
using namespace transmittest;

namespace {

const char* const kPassword = "Diff-pw-6120";
const char* const kNewPassword = "Diff-new-7741";
const char* const kPassphrase = "till-passphrase-5583";

// The values set here are what "held already" means in the tests below: a row that passes the same
// location, SSID or address asks for nothing new. Change one here and the matching arguments must
// change too.
sim::DeviceConfig Board(int index = 0)
{
    sim::DeviceConfig c = Device(index);
    c.settings.password = kPassword;
    c.settings.location = "Front desk";
    c.settings.ipMethodCaps = 0x801F;
    c.wireless = true;
    c.settings.wireless.ssid = "till-net";
    c.restartMs = 200;
    return c;
}

// Run empties `out` first, so Result speaks of the latest run only and has to be read before the
// next one.
class CliSetDifference : public TransmitFixture, public CliRun {
protected:
    using CliRun::Run;
    // The one result of a run with --json.
    QJsonObject Result() const
    {
        // Output that is not a JSON array ends as an empty object here, not as a crash. The checks
        // below therefore pass toBool(true) where they expect false, so that a missing key fails
        // them.
        return QJsonDocument::fromJson(QByteArray::fromStdString(out.str())).array().at(0).toObject();
    }
    // Gives an empty string when the key is missing or its value is not a string.
    static std::string Text(const QJsonObject& o, const char* key) { return o.value(key).toString().toStdString(); }
};

// Takes `args` by value, so the caller's list stays as it was and can serve for the next run.
std::vector<std::string> With(std::vector<std::string> args, std::initializer_list<const char*> more)
{
    args.insert(args.end(), more.begin(), more.end());
    return args;
}

}  // namespace

// Each row names only values that Board already holds, and runs once for real and once as a dry
// run against the same device. No row may change the device, or the rows after it would start from
// other values.
TEST_F(CliSetDifference, WhatTheDeviceHoldsAlreadyIsNeitherWrittenNorUnlocked)
{
    const auto c = Board();
    StartDevices({c});
    const std::string secrets = std::string("password=") + kPassword + "\n";
    struct Row {
        const char* why;
        std::vector<std::string> args;
        std::string input;
    } rows[] = {
        {"a text", {"set", c.address, "--location", "Front desk", "--password-stdin"}, secrets},
        {"the TCP/IP settings",
         {"set", c.address, "--method", "manual", "--ip", c.address, "--mask", "255.255.255.0", "--gateway", "0.0.0.0",
          "--apipa", "off", "--password-stdin"},
         secrets},
        {"the wireless settings",
         {"set", c.address, "--mode", "infrastructure", "--ssid", "till-net", "--security", "none", "--rts", "off",
          "--password-stdin"},
         secrets},
        {"a new password that is the current one",
         {"set", c.address, "--location", "Front desk", "--secrets-file", "-"},
         secrets + "new-password=" + kPassword + "\n"},
        {"the address plan's address, by MAC",
         {"set", "--mac", cli::MacText(c.mac), "--via", c.address, "--ip", c.address, "--password-stdin"},
         secrets},
    };
    for (const Row& row : rows)
        for (const bool dryRun : {false, true}) {
            SCOPED_TRACE(std::string(row.why) + (dryRun ? ", dry run" : ""));
            ASSERT_EQ(Run(dryRun ? With(row.args, {"--json", "--dry-run"}) : With(row.args, {"--json"}), row.input), 0)
                << err.str();
            const QJsonObject r = Result();
            EXPECT_FALSE(r.value("changed").toBool(true)) << out.str();
            EXPECT_FALSE(r.value("written").toBool(true)) << out.str();
            // Two missing values would also compare equal; the next check, that `before` is not
            // empty, rules that out.
            EXPECT_EQ(r.value("before"), r.value("after")) << out.str();
            EXPECT_FALSE(r.value("before").toObject().isEmpty()) << out.str();
            EXPECT_NE(Text(r, "message").find("nothing to change"), std::string::npos) << out.str();
        }
    // Checked after the loop, so it covers all ten runs, five rows each with and without
    // --dry-run.
    EXPECT_EQ(Writes("dev0"), 0u) << "nothing was written and the configuration window stayed closed";
    EXPECT_EQ(server().device("dev0").State().restarts, 0u);
}

// Three runs with the same arguments: a dry run that must leave the device alone, the real run,
// and a repeat that finds nothing left to do. The order matters, since each run's expectations
// rest on the state the one before left.
TEST_F(CliSetDifference, EachSettingTouchedBeforeAndAfterAndOnlyWhatDiffersIsWritten)
{
    const auto c = Board();
    StartDevices({c});
    // Holds the command in its long sleep until the simulated device has really restarted, so that
    // the look for it afterwards does not come too early.
    clock.onLongSleep = [&] { WaitForRestartsOf("dev0", 1); };
    // Location and gateway repeat what the device holds; the SSID alone is new, going from
    // till-net to back-office.
    const std::vector<std::string> args = {"set",       c.address,    "--location", "Front desk",
                                           "--gateway", "0.0.0.0",    "--ssid",     "back-office",
                                           "--json",    "--find-via", c.address,    "--password-stdin"};
    const std::string password = std::string(kPassword) + "\n";

    ASSERT_EQ(Run(With(args, {"--dry-run"}), password), 0) << err.str();
    QJsonObject r = Result();
    EXPECT_TRUE(r.value("changed").toBool()) << "would change";
    EXPECT_FALSE(r.value("written").toBool(true));
    const QJsonObject before = r.value("before").toObject(), after = r.value("after").toObject();
    EXPECT_EQ(before.value("ssid").toString(), "till-net");
    EXPECT_EQ(after.value("ssid").toString(), "back-office");
    EXPECT_EQ(before.value("location"), after.value("location"));
    EXPECT_EQ(before.value("gateway"), after.value("gateway"));
    // Only --gateway was given, yet the address appears as well.
    EXPECT_EQ(before.value("ip").toString().toStdString(), c.address) << "the whole TCP/IP record is shown";
    const QJsonArray plan = r.value("plan").toArray();
    EXPECT_TRUE(plan.contains("would call SetSettings")) << out.str();
    // The location is among the arguments but equal to the device's, so no step of the plan may
    // mention it.
    for (const QJsonValue& line : plan)
        EXPECT_EQ(line.toString().indexOf("location"), -1) << "a text the device holds is not written: " << out.str();
    EXPECT_EQ(Writes("dev0"), 0u);

    ASSERT_EQ(Run(args, password), 0) << err.str();
    r = Result();
    EXPECT_TRUE(r.value("changed").toBool()) << out.str();
    EXPECT_TRUE(r.value("written").toBool()) << out.str();
    // Counts the set requests for the location in the device's log; the dry run sent no writes, so
    // the count speaks for the real run.
    EXPECT_EQ(Count("dev0", kLocation, 'S'), 0u) << "the location was not written again";
    EXPECT_EQ(server().device("dev0").State().settings.wireless.ssid, "back-office");

    // Run again: the device holds it all now.
    ASSERT_EQ(Run(args, password), 0) << err.str();
    EXPECT_FALSE(Result().value("changed").toBool(true)) << out.str();
}

// Follows a new password and a new passphrase through a dry run, a real run and a second dry run
// with the same secrets, to tell a secret that can be compared with the device's from one that
// cannot.
TEST_F(CliSetDifference, SecretsShowTheMaskAndWhetherEachIsWritten)
{
    const auto c = Board();
    StartDevices({c});
    clock.onLongSleep = [&] { WaitForRestartsOf("dev0", 1); };
    // One secret a line, each with its key; `password` is the current one and `new-password` the
    // one to set.
    const std::string secrets =
        std::string("password=") + kPassword + "\nnew-password=" + kNewPassword + "\npassphrase=" + kPassphrase + "\n";
    const std::vector<std::string> args = {"set",     c.address,        "--security", "wpa",   "--find-via",
                                           c.address, "--secrets-file", "-",          "--json"};

    // The dry run has to come first: the real run changes the password, after which the `password`
    // line in `secrets` is no longer the current one.
    for (const bool dryRun : {true, false}) {
        SCOPED_TRACE(dryRun ? "dry run" : "run");
        ASSERT_EQ(Run(dryRun ? With(args, {"--dry-run"}) : args, secrets), 0) << err.str();
        const QJsonObject r = Result();
        EXPECT_TRUE(r.value("changed").toBool()) << out.str();
        const QJsonObject flags = r.value("secretsChanged").toObject();
        EXPECT_TRUE(flags.value("password").toBool()) << out.str();
        EXPECT_TRUE(flags.value("passphrase").toBool()) << out.str();
        // Both sides show the same eight stars, so before and after look alike for a changed
        // secret. Only secretsChanged tells that it changed.
        for (const char* side : {"before", "after"})
            for (const char* secret : {"password", "passphrase"})
                EXPECT_EQ(Text(r.value(side).toObject(), secret), "********") << side << " " << secret;
        for (const char* secret : {kPassword, kNewPassword, kPassphrase})
            EXPECT_EQ(out.str().find(secret), std::string::npos) << secret;
    }
    // The masking hides the value in the output only; the device must have received the real one.
    EXPECT_EQ(server().device("dev0").State().settings.password, kNewPassword);

    // The device does not tell its passphrase, so a given one is always written; the new
    // password, now the current one, is not.
    const std::string again = std::string("password=") + kNewPassword + "\nnew-password=" + kNewPassword +
                              "\npassphrase=" + kPassphrase + "\n";
    // A dry run is enough here, as the flags say what would be written. Both password lines now
    // hold the new password, because the real run above made it the current one.
    ASSERT_EQ(Run(With(args, {"--dry-run"}), again), 0) << err.str();
    const QJsonObject flags = Result().value("secretsChanged").toObject();
    EXPECT_TRUE(Result().value("changed").toBool()) << out.str();
    EXPECT_TRUE(flags.value("passphrase").toBool()) << out.str();
    // With the default of true, a flag left out of the result fails the check instead of passing
    // for false.
    EXPECT_FALSE(flags.value("password").toBool(true)) << out.str();
}
