// kestrone set, reset and passwd, run in process against simulated devices, and the real
// program once to see that nothing it puts out, nor its command line, holds a secret.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <iostream>
#include <sstream>

#include <arpa/inet.h>

#include "Cli/Cli.h"
#include "Cli/CliSetResult.h"
#include "CliRun.h"
#include "TempFolder.h"
#include "TransmitFixture.h"

using namespace testsupport;
using namespace transmittest;

namespace {

const char* const kPassword = "Cli-pw-5521";
const char* const kNewPassword = "Cli-new-8830";
const char* const kPassphrase = "shop-floor-passphrase-71";

// A wired device by default; tests of wireless settings set `wireless` and an SSID on their own
// copy before they start it. The short restart time keeps the real waiting in WaitForRestartsOf
// brief.
sim::DeviceConfig Board(int index = 0)
{
    sim::DeviceConfig c = Device(index);
    c.settings.password = kPassword;
    c.settings.location = "Front desk";
    c.settings.ipMethodCaps = 0x801F;
    c.restartMs = 200;
    return c;
}

class CliSet : public TransmitFixture, public CliRun {
protected:
    using CliRun::Run;
    // Looks in both output streams of the latest run. A negative check, such as one for a
    // password, therefore covers standard output and standard error together.
    bool Says(const std::string& text) const
    {
        return out.str().find(text) != std::string::npos || err.str().find(text) != std::string::npos;
    }
};

}  // namespace

// Moves the device from TestAddress(0) to TestAddress(1). It is asked at the old address and
// looked for at the new one, which is why --find-via names `moved` and not c.address.
TEST_F(CliSet, NewAddressWithThePasswordOnStandardInput)
{
    const auto c = Board();
    const std::string moved = TestAddress(1);
    StartDevices({c});
    // The command's long sleep returns only after the device has restarted; otherwise it could be
    // looked for before it answers at its new address.
    clock.onLongSleep = [&] { WaitForRestartsOf("dev0", 1); };

    ASSERT_EQ(Run({"set", c.address, "--method", "manual", "--ip", moved, "--find-via", moved, "--password-stdin",
                   "--timeout", "2"},
                  std::string(kPassword) + "\n"),
              0)
        << err.str();
    EXPECT_TRUE(Says("The device has been updated.")) << out.str();
    EXPECT_TRUE(Says("found again at " + moved + " (00:80:92:10:20:30)")) << out.str();
    // RunningAddress is in host order and ToNetwork in network order, hence the ntohl.
    EXPECT_EQ(server().device("dev0").RunningAddress(), ntohl(ToNetwork(moved)));
    EXPECT_EQ(Count("dev0", kTcpIp, 'S'), 1u);
    // Back with the new address when first looked for after the library's 5 s: confirmed
    // then, without the sequence's 20 s.
    EXPECT_EQ(clock.longSleeps(), (std::vector<uint32_t>{5000}));
    EXPECT_FALSE(Says("not verified")) << out.str();
    EXPECT_EQ(g_printerList.GetPrinterCount(PATH_WIRED_LAN), 0) << "the command line keeps no store";
    EXPECT_FALSE(Says(kPassword));
}

// Three runs against one device, one for each outcome: 0 for done, 4 for a wrong password, 3 for
// written but not found again.
TEST_F(CliSet, ResultsGiveTheirExitStatus)
{
    auto c = Board();
    StartDevices({c});
    const std::string password = std::string(kPassword) + "\n";

    EXPECT_EQ(Run({"set", c.address, "--location", "Back office", "--password-stdin"}, password), 0) << err.str();
    EXPECT_TRUE(Says("The device has been updated."));
    EXPECT_FALSE(Says("found again")) << "a text needs no restart";
    EXPECT_EQ(server().device("dev0").State().settings.location, "Back office");

    // Only the password differs in kind from the run before; the location is a new one, so there
    // is something to write and the password is really put to the test.
    EXPECT_EQ(Run({"set", c.address, "--location", "Store", "--password-stdin"}, "wrong\n"), 4);
    EXPECT_TRUE(Says("The password is wrong.")) << err.str();
    EXPECT_TRUE(Says("(error -8)"));
    // The newline matters: the message itself contains "wrong." and would match a search for the
    // bare word, while the password as typed is followed by a line end.
    EXPECT_FALSE(Says("wrong\n"));

    // Written, but looked for where the device is not: 3.
    const std::string nowhere = TestAddress(2);
    // No device was started on TestAddress(2), so the search after the restart cannot succeed.
    EXPECT_EQ(Run({"reset", c.address, "--find-via", nowhere, "--password-stdin"}, password), 3) << err.str();
    EXPECT_TRUE(Says("did not answer after restarting")) << err.str();
    EXPECT_TRUE(Says("through " + nowhere)) << err.str();
    // Status 3 does not mean that nothing happened: the device did carry out the reset.
    EXPECT_EQ(server().device("dev0").State().factoryResets, 1u);
}

TEST_F(CliSet, AWirelessChangeWithoutSsidKeepsTheDevicesOwnBytes)
{
    // The device's network name is not checked as typed text and goes back byte for byte.
    struct Row {
        // Raw bytes, not text in a known encoding. In the last row the literal is split before the
        // 1, because a hex escape takes in all hex digits that follow and would otherwise swallow
        // it.
        std::string ssid;
        const char* why;
    } rows[] = {
        {"Caf\xe9", "not UTF-8"},
        {"Caf\xc3\xa9", "UTF-8 beyond ASCII"},
        {"net\xe2\x80\xae"
         "1",
         "a bidirectional control"},
    };
    std::vector<sim::DeviceConfig> boards;
    for (const Row& row : rows) {
        // The count so far serves as index, so the devices become dev0, dev1 and dev2, each with
        // its own address and MAC, and boards[i] stays in step with rows[i].
        auto c = Board(int(boards.size()));
        c.wireless = true;
        c.settings.wireless.ssid = row.ssid;
        // Starts at a value other than 0, so that --security none is a real change and the
        // wireless settings are written, SSID included.
        c.settings.wireless.security = 3;
        boards.push_back(c);
    }
    StartDevices(boards);
    for (size_t i = 0; i < boards.size(); ++i) {
        SCOPED_TRACE(rows[i].why);
        const sim::DeviceConfig& c = boards[i];
        // Set anew for each device, since the hook has to wait for the one this run restarts.
        clock.onLongSleep = [&] { WaitForRestartsOf(c.name, 1); };
        ASSERT_EQ(Run({"set", c.address, "--security", "none", "--find-via", c.address, "--password-stdin"},
                      std::string(kPassword) + "\n"),
                  0)
            << err.str();
        const sim::DeviceState state = server().device(c.name).State();
        EXPECT_EQ(state.settings.wireless.security, 0);
        // Compared as bytes: a conversion to text and back on the way would already alter the
        // first row, whose last byte is not valid UTF-8.
        EXPECT_EQ(state.settings.wireless.ssid, rows[i].ssid);
    }
}

TEST_F(CliSet, NewPasswordAndPassphraseFromASecretsFileOnStandardInput)
{
    auto c = Board();
    c.wireless = true;
    c.settings.wireless.ssid = "till-net";
    StartDevices({c});
    clock.onLongSleep = [&] { WaitForRestartsOf("dev0", 1); };
    // Also tries the file's syntax: a comment line is skipped, and the new password's line ends in
    // CR LF. The CR must not become part of the password, which the comparison with kNewPassword
    // below would show.
    const std::string secrets = std::string("# for the till\npassword=") + kPassword +
                                "\nnew-password=" + kNewPassword + "\r\npassphrase=" + kPassphrase + "\n";

    ASSERT_EQ(Run({"set", c.address, "--security", "wpa", "--find-via", c.address, "--secrets-file", "-"}, secrets), 0)
        << err.str();
    const sim::DeviceState state = server().device("dev0").State();
    EXPECT_EQ(state.settings.password, kNewPassword) << "inside the settings write";
    EXPECT_EQ(std::string(state.settings.wireless.passphrase.begin(), state.settings.wireless.passphrase.end()),
              kPassphrase);
    // Only wireless settings and the password were given, so the TCP/IP record must not be
    // written.
    EXPECT_EQ(Count("dev0", kTcpIp, 'S'), 0u);
    EXPECT_FALSE(Says(kPassword));
    EXPECT_FALSE(Says(kNewPassword));
    EXPECT_FALSE(Says(kPassphrase));

    // The password alone: passwd, new password from its own file.
    TempFolder folder;
    // This run starts where the first one ended: the current password, on standard input, is now
    // kNewPassword, and the file sets kPassword again.
    const std::string file = folder.path() + "/new";
    std::ofstream(file) << kPassword << "\n";
    ASSERT_EQ(Run({"passwd", c.address, "--find-via", c.address, "--new-password-file", file, "--password-stdin"},
                  std::string(kNewPassword) + "\n"),
              0)
        << err.str();
    EXPECT_EQ(server().device("dev0").State().settings.password, kPassword);
}

// The secrets hold no `password` line: a dry run gets by without the current password, as it never
// has to unlock the device.
TEST_F(CliSet, DryRunReadsOnlyAndMasksTheSecrets)
{
    auto c = Board();
    c.wireless = true;
    c.settings.wireless.ssid = "till-net";
    StartDevices({c});
    ASSERT_EQ(Run({"set", c.address, "--dry-run", "--location", "Back office", "--ssid", "new-net", "--security", "wpa",
                   "--secrets-file", "-"},
                  std::string("passphrase=") + kPassphrase + "\nnew-password=" + kNewPassword + "\n"),
              0)
        << err.str();
    EXPECT_TRUE(Says("location: \"Back office\""));
    EXPECT_TRUE(Says("SSID \"new-net\""));
    EXPECT_TRUE(Says("pre-shared key ********"));
    EXPECT_TRUE(Says("password: ********"));
    EXPECT_TRUE(Says("would call SetLocation"));
    EXPECT_TRUE(Says("would call SetSettings"));
    EXPECT_FALSE(Says(kPassphrase));
    EXPECT_FALSE(Says(kNewPassword));
    EXPECT_EQ(Writes("dev0"), 0u) << "nothing but reads";
    // Shows that the device was asked at all; without it, no writes could just mean that it was
    // never reached.
    EXPECT_FALSE(Requests("dev0").empty());
}

// Each row has to end with status 2 and a message that fits its own mistake. The first three give
// a secret as an argument, and the message must point to another way to pass it.
TEST_F(CliSet, RefusesWithThePagesMessagesAndSendsNothing)
{
    auto c = Board();
    StartDevices({c});
    const std::string password = std::string(kPassword) + "\n";
    struct Row {
        const char* why;
        std::vector<std::string> args;
        // A fragment of the expected message, looked for in both output streams.
        const char* says;
    } rows[] = {
        {"secret in argv", {"set", c.address, "--location", "x", "--password", kPassword}, "--password-file"},
        {"secret in argv, joined", {"set", c.address, "--passphrase=abc"}, "--ask-passphrase"},
        {"WEP key in argv", {"set", c.address, "--wep-key2", "abcde"}, "wep-key2="},
        {"nothing to change", {"set", c.address, "--password-stdin"}, "nothing to change"},
        {"loopback address",
         {"set", c.address, "--method", "manual", "--ip", "127.0.0.1", "--password-stdin"},
         "The IP address is not valid."},
        {"mask of all ones",
         {"set", c.address, "--mask", "255.255.255.255", "--password-stdin"},
         "The subnet mask is not valid."},
        {"gateway 0.0.0.1",
         {"set", c.address, "--gateway", "0.0.0.1", "--password-stdin"},
         "The default gateway is not valid."},
        {"not ASCII", {"set", c.address, "--location", "Caf\xc3\xa9", "--password-stdin"}, "only English letters"},
        {"location by MAC",
         {"set", "--mac", "00:80:92:10:20:30", "--via", c.address, "--location", "x", "--password-stdin"},
         "could not be updated over this connection"},
        {"wireless on a wired interface", {"set", c.address, "--ssid", "net", "--password-stdin"}, "not wireless"},
        {"unknown method", {"set", c.address, "--method", "static"}, "--method must be manual, auto"},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(Run(row.args, password), 2) << row.why;
        EXPECT_TRUE(Says(row.says)) << row.why << ": " << err.str();
        // The first row puts the password itself among the arguments; the refusal must not repeat
        // it on standard output.
        EXPECT_FALSE(out.str().find(kPassword) != std::string::npos) << row.why;
    }
    // Taken after the loop, so one write by any row fails it. It counts writes only; reading the
    // device is not ruled out.
    EXPECT_EQ(Writes("dev0"), 0u);
}

// Wireless input that breaks one rule a row, on a device that is wireless, so that the refusal
// does not come from the interface instead.
TEST_F(CliSet, WirelessRulesOfThePage)
{
    auto c = Board();
    c.wireless = true;
    c.settings.wireless.ssid = "till-net";
    StartDevices({c});
    const std::string password = std::string("password=") + kPassword + "\n";
    // Most values miss by little: an SSID of 33 characters where 32 fit, a key of 6 characters
    // where a 64-bit WEP key takes 5, a threshold of 2348 with 2347 the highest. The hex key has
    // the right ten characters, but two are no hex digits. In the row for the key in use, key 2 is
    // selected and only key 1 given.
    struct Row {
        const char* why;
        std::vector<std::string> args;
        std::string secrets;
        const char* says;
    } rows[] = {
        {"SSID of 33 characters", {"--ssid", std::string(33, 'a')}, "", "network name (SSID)"},
        {"WEP key of the wrong length",
         {"--security", "wep", "--key-length", "64"},
         "wep-key1=abcdef\n",
         "This WEP key is not valid."},
        {"hex WEP key with a letter",
         {"--security", "wep", "--wep-hex"},
         "wep-key1=00112233zz\n",
         "This WEP key is not valid."},
        {"WEP without the key in use",
         {"--security", "wep", "--key-index", "2"},
         "wep-key1=abcde\n",
         "selected as the key in use"},
        {"short passphrase", {"--security", "wpa"}, "passphrase=short\n", "8 to 63 characters"},
        {"pre-shared key without one", {"--security", "wpa"}, "", "Enter a pre-shared key"},
        {"RTS threshold out of range", {"--rts", "on", "--rts-threshold", "2348"}, "", "Enter a value from 0 to 2347."},
        {"RTS threshold not a number", {"--rts", "on", "--rts-threshold", "12a"}, "", "digits only"},
    };
    for (const Row& row : rows) {
        // The part common to all rows; keys and passphrases travel in the secrets file, as they
        // are refused as arguments.
        std::vector<std::string> args = {"set", c.address, "--secrets-file", "-"};
        args.insert(args.end(), row.args.begin(), row.args.end());
        // The right password goes in front of each row's secrets, so the row's own mistake is what
        // is left to refuse.
        EXPECT_EQ(Run(args, password + row.secrets), 2) << row.why << ": " << err.str();
        EXPECT_TRUE(Says(row.says)) << row.why << ": " << err.str();
    }
    EXPECT_EQ(Writes("dev0"), 0u);
}

// The real program: its output with the trace on, and its command line while it runs,
// hold none of the secrets it was given on standard input.
TEST_F(CliSet, ProgramPutsNoSecretAnywhere)
{
    auto c = Board();
    StartDevices({c});
    TempFolder folder;
    const std::string outPath = folder.path() + "/out", errPath = folder.path() + "/err";
    int input[2], execed[2];
    ASSERT_EQ(pipe(input), 0);
    // The parent learns from this pipe when the program has started: a successful exec closes the
    // child's write end, and the parent's read then returns 0. Reading the command line sooner
    // could show that of the forked test process.
    ASSERT_EQ(pipe2(execed, O_CLOEXEC), 0);  // closes in the child when it runs the program
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        dup2(input[0], 0);
        // Without this the program would itself hold a write end of its standard input and never
        // see the end of it.
        close(input[1]);
        close(execed[0]);
        const int o = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int e = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(o, 1);
        dup2(e, 2);
        execl(KESTRONE_PROGRAM, "kestrone", "passwd", c.address.c_str(), "--secrets-file", "-", "--find-via",
              c.address.c_str(), "--trace", static_cast<char*>(nullptr));
        // Reached only if the program could not be run. _exit leaves without the exit handlers and
        // buffered output copied from the test process; the status of 127 then fails the check for
        // 0 below.
        _exit(127);
    }
    close(input[0]);
    // The parent's own copy must go too, or the read below would wait forever for an end that
    // cannot come.
    close(execed[1]);
    char ignored;
    ASSERT_EQ(read(execed[0], &ignored, 1), 0) << "the program runs";
    close(execed[0]);
    // It waits for its secrets: its command line is there to read meanwhile.
    std::string cmdline;
    {
        std::ifstream in("/proc/" + std::to_string(pid) + "/cmdline");
        // The arguments in this file are separated by NUL bytes. Reading up to a byte that does
        // not occur in them takes them all in one go, where the string keeps the NULs.
        std::getline(in, cmdline, '\x01');
    }
    const std::string secrets = std::string("password=") + kPassword + "\nnew-password=" + kNewPassword + "\n";
    ASSERT_EQ(write(input[1], secrets.data(), secrets.size()), ssize_t(secrets.size()));
    // Ends the program's standard input, so that it stops waiting for more secrets.
    close(input[1]);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    // True for an exit of its own, not an end by a signal; WEXITSTATUS means something only then.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);

    std::stringstream outText, errText;
    outText << std::ifstream(outPath).rdbuf();
    errText << std::ifstream(errPath).rdbuf();
    // Guards the checks below: without a trace in it, standard error would show no secrets and
    // prove little.
    EXPECT_NE(errText.str().find("NCFChangePassed"), std::string::npos) << "the trace was on";
    EXPECT_NE(cmdline.find("passwd"), std::string::npos);
    for (const char* secret : {kPassword, kNewPassword}) {
        // TextShows also decodes the trace's hex dumps, where a plain search would miss a password
        // sent to the device.
        EXPECT_FALSE(TraceCapture::TextShows(outText.str(), secret)) << secret;
        EXPECT_FALSE(TraceCapture::TextShows(errText.str(), secret)) << secret;
        EXPECT_EQ(cmdline.find(secret), std::string::npos) << secret;
    }
    // The secrets were really used, so their absence from the output is not due to a run that did
    // nothing.
    EXPECT_EQ(server().device("dev0").State().settings.password, kNewPassword);
}

// What the device reported of each written value survives the round through --json that a
// run over many devices makes, so the fleet's result says the same as the device's.
TEST(CliSetResultJson, VerifiedFieldsReadBackAsWritten)
{
    cli::SetResult written;
    written.target = "10.0.0.5";
    written.status = 0;
    written.lookedForAgain = true;
    // Given with ipAddress first on purpose: JSON objects come out sorted by key, so the text and
    // the list read back both have gateway first.
    written.verified = {{"ipAddress", true}, {"gateway", false}};
    const std::string json = cli::JsonArray({cli::SetResultJson(written)});
    EXPECT_NE(json.find("\"verified\":{\"gateway\":false,\"ipAddress\":true}"), std::string::npos) << json;

    cli::SetResult read;
    ASSERT_TRUE(cli::ParseSetResultJson(QByteArray::fromStdString(json), read)) << json;
    EXPECT_EQ(read.verified, (std::vector<std::pair<std::string, bool>>{{"gateway", false}, {"ipAddress", true}}));
    // Writing the result that was read back gives the same text again, which is what lets a result
    // pass through another process unchanged.
    EXPECT_EQ(cli::JsonArray({cli::SetResultJson(read)}), json);

    // With nothing looked for again, the field is null and not an empty object, so a reader can
    // tell "not checked" from "checked".
    cli::SetResult notAsked;
    notAsked.target = "10.0.0.6";
    EXPECT_NE(cli::JsonArray({cli::SetResultJson(notAsked)}).find("\"verified\":null"), std::string::npos);
}

// --json says of each written value whether the device, found again after its restart,
// reports it.
TEST_F(CliSet, JsonSaysWhichWrittenValuesTheDeviceReports)
{
    // The device moves to a new address and is found there, because only a device found again can
    // be asked what it now holds.
    const auto c = Board();
    const std::string moved = TestAddress(1);
    StartDevices({c});
    clock.onLongSleep = [&] { WaitForRestartsOf("dev0", 1); };
    ASSERT_EQ(Run({"set", c.address, "--json", "--method", "manual", "--ip", moved, "--find-via", moved,
                   "--password-stdin", "--timeout", "2"},
                  std::string(kPassword) + "\n"),
              0)
        << err.str();
    cli::SetResult result;
    ASSERT_TRUE(cli::ParseSetResultJson(QByteArray::fromStdString(out.str()), result)) << out.str();
    // Only --method and --ip were given, but gateway and mask are confirmed as well, four values
    // in all, in the order of their keys.
    EXPECT_EQ(result.verified, (std::vector<std::pair<std::string, bool>>{
                                   {"gateway", true}, {"ip", true}, {"mask", true}, {"method", true}}))
        << out.str();
}
