// Files named on kestrone set's command line are read with a bound: secret files up to
// 4 KiB, lists of devices, addresses and passwords up to 64 MiB, each refused with a clear
// message as soon as it passes the bound (a device or sparse file that never ends fails
// at once). A file of secrets that others may read is used with a warning.
#include <gtest/gtest.h>

#include <sys/prctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <iostream>
#include <sstream>

#include "Cli/CliFleet.h"
#include "Cli/CliFleetTargets.h"
#include "Cli/CliSecrets.h"
#include "Cli/CliSetDeviceInputs.h"
#include "TempFolder.h"

using namespace testsupport;

namespace {

// A file of `size` bytes that takes no room on disk.
std::string SparseFile(const std::string& folder, const std::string& name, off_t size)
{
    const std::string path = folder + "/" + name;
    // truncate needs an existing file, so an empty one is created first. Growing it then sets the
    // length without writing data, and the added bytes read as zeros.
    std::ofstream(path).close();
    EXPECT_EQ(truncate(path.c_str(), size), 0);
    return path;
}

std::string WriteFile(const std::string& folder, const std::string& name, const std::string& text, mode_t mode)
{
    const std::string path = folder + "/" + name;
    // The temporary stream closes at the end of this statement, so the text is in the file before
    // the mode changes.
    std::ofstream(path) << text;
    // The mode given to a new file depends on the umask; chmod sets exactly the bits the test asks
    // for.
    chmod(path.c_str(), mode);
    return path;
}

// What one call of ReadSecrets leaves behind: error is the message it returns for a refusal, err
// the text it wrote to the error stream, such as warnings.
struct SecretsRead {
    bool ok = false;
    std::string error, err;
    cli::Secrets secrets;
};

// Runs ReadSecrets with `input` as standard input by swapping the buffer of std::cin. The old
// buffer must be put back before returning, because `in` ends with this function and std::cin
// would be left pointing at a destroyed buffer.
SecretsRead ReadWith(const cli::SecretSources& sources, const std::string& input = "")
{
    SecretsRead r;
    std::ostringstream err;
    std::istringstream in(input);
    std::streambuf* saved = std::cin.rdbuf(in.rdbuf());
    bool mismatch = false;
    r.ok = cli::ReadSecrets(sources, false, r.secrets, err, r.error, mismatch);
    std::cin.rdbuf(saved);
    r.err = err.str();
    return r;
}

}  // namespace

TEST(SecretFiles, ReadUpToFourKibibytes)
{
    TempFolder folder;
    // 4095 letters and the line end make 4096 bytes, exactly the bound. The password read back has
    // 4095 characters, as the line end is not part of it.
    const std::string full = std::string(4095, 'p') + "\n";
    struct Case {
        const char* why;
        cli::SecretSources sources;
        std::string input;
        bool ok;
    };
    std::vector<Case> cases;
    auto fileCase = [&](const char* why, const std::string& path, bool ok) {
        Case c{why, {}, "", ok};
        c.sources.passwordFile = path;
        cases.push_back(c);
    };
    fileCase("a device without end fails at once", "/dev/zero", false);
    // 4097 bytes is the smallest length past the bound.
    fileCase("a sparse file past the bound is refused by its length", SparseFile(folder.path(), "sparse", 4097), false);
    fileCase("4 KiB exactly is read", WriteFile(folder.path(), "full", full, 0600), true);
    fileCase("one byte more is not", WriteFile(folder.path(), "over", full + "x", 0600), false);
    Case secretsFile{"a secrets file has the same bound", {}, "", false};
    // 1 << 30 is 1 GiB, far past the bound, yet it takes no disk space.
    secretsFile.sources.secretsFile = SparseFile(folder.path(), "secrets", 1 << 30);
    cases.push_back(secretsFile);
    // With the key and the line end this is 9 + 5000 + 1 = 5010 bytes, over 4096. A stream has no
    // length to ask for beforehand, so the bound has to hold while reading.
    Case standardInput{"and so has standard input", {}, "password=" + std::string(5000, 'p') + "\n", false};
    standardInput.sources.secretsFile = "-";
    cases.push_back(standardInput);
    Case passwordLine{"a password line on standard input too", {}, std::string(5000, 'p') + "\n", false};
    passwordLine.sources.passwordStdin = true;
    cases.push_back(passwordLine);

    for (const Case& c : cases) {
        const auto start = std::chrono::steady_clock::now();
        const SecretsRead r = ReadWith(c.sources, c.input);
        const auto took = std::chrono::steady_clock::now() - start;
        EXPECT_EQ(r.ok, c.ok) << c.why << ": " << r.error;
        if (c.ok) {
            EXPECT_EQ(r.secrets.password.value_or("").size(), 4095u) << c.why;
        } else {
            EXPECT_NE(r.error.find("longer than 4 KiB"), std::string::npos) << c.why << ": " << r.error;
            // The limit is generous for slow machines. It tells a bounded read from one that works
            // through a huge file; a read of /dev/zero up to its end would not return at all.
            EXPECT_LT(took, std::chrono::seconds(5)) << c.why;
        }
    }
}

TEST(SecretFiles, ReadingOneMakesTheProcessNotDumpable)
{
    ASSERT_EQ(prctl(PR_SET_DUMPABLE, 1), 0) << "dumpable, as a process starts (an earlier test may have read one)";
    cli::SecretSources sources;
    sources.passwordStdin = true;
    const SecretsRead r = ReadWith(sources, "Secret-pw-0\n");
    ASSERT_TRUE(r.ok) << r.error;
    // A process that is not dumpable leaves no core file when it crashes, so the secret in its
    // memory does not reach the disk that way. The flag belongs to the whole process and stays at
    // 0 after this test.
    EXPECT_EQ(prctl(PR_GET_DUMPABLE), 0);
}

TEST(SecretFiles, WarnWhenOthersMayReadThem)
{
    TempFolder folder;
    // Read permission for the group or for others is what counts: 0640 has it for the group, 0604
    // for others, 0644 for both, while 0600 and 0400 grant it to the owner alone.
    const struct {
        mode_t mode;
        bool warns;
    } cases[] = {{0600, false}, {0400, false}, {0640, true}, {0604, true}, {0644, true}};
    for (const auto& c : cases) {
        const std::string path = WriteFile(folder.path(), "pw", "Secret-pw-1\n", c.mode);
        cli::SecretSources sources;
        sources.passwordFile = path;
        const SecretsRead r = ReadWith(sources);
        ASSERT_TRUE(r.ok) << r.error;
        EXPECT_EQ(r.secrets.password.value_or(""), "Secret-pw-1");
        // Comparing two truth values checks both directions: the warning must come for the open
        // modes and must stay away for the private ones.
        EXPECT_EQ(r.err.find(path + " can be read by other users") != std::string::npos, c.warns)
            << std::oct << c.mode << ": " << r.err;
        // The error stream may name the file but must not show the password in it.
        EXPECT_EQ(r.err.find("Secret-pw-1"), std::string::npos);

        // These are new in each pass, so a warning from an earlier mode cannot count for this one.
        // LoadPasswordMap hands its warning back as a string instead of writing it to a stream.
        std::string error, warning;
        cli::PasswordMap map;
        const std::string mapPath = WriteFile(folder.path(), "map", "*=Secret-pw-2\n", c.mode);
        ASSERT_TRUE(cli::LoadPasswordMap(mapPath, map, error, &warning)) << error;
        EXPECT_EQ(!warning.empty(), c.warns) << "a password map is a file of secrets: " << std::oct << c.mode;
    }
}

TEST(ListFiles, BoundedAtSixtyFourMebibytes)
{
    TempFolder folder;
    // 64 << 20 is 67,108,864 bytes, and one more is the smallest length to be refused.
    const std::string huge = SparseFile(folder.path(), "huge", (64 << 20) + 1);
    const struct {
        const char* option;
        std::string file;
    } cases[] = {
        {"--targets", huge},
        {"--from-discover", huge},
        {"--targets", "/dev/zero"},
        {"--from-discover", "/dev/zero"},
    };
    for (const auto& c : cases) {
        cli::FleetCommandLine line;
        std::string error;
        // Parsing has to succeed even for these files; it is RunFleetSet that refuses them, with
        // status 2.
        ASSERT_TRUE(cli::ParseFleetCommandLine({c.option, c.file, "--location", "x", "--dry-run"}, line, error))
            << error;
        std::ostringstream out, err;
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(cli::RunFleetSet(line, out, err), 2) << c.option << " " << c.file;
        EXPECT_NE(err.str().find(c.file + " is longer than 64 MiB"), std::string::npos) << err.str();
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10)) << c.option << " " << c.file;
    }
    // These two options go another way: TakeSetDeviceInputs accepts the option and its file name,
    // and the refusal comes from LoadSetDeviceInputs.
    for (const char* option : {"--address-plan", "--password-map"})
        for (const std::string& file : {huge, std::string("/dev/zero")}) {
            std::vector<std::string> args = {option, file};
            cli::SetDeviceInputs inputs;
            std::string error;
            EXPECT_TRUE(cli::TakeSetDeviceInputs(args, inputs, error)) << option << " " << file << ": " << error;
            EXPECT_FALSE(cli::LoadSetDeviceInputs(inputs, error)) << option << " " << file;
            EXPECT_NE(error.find(file + " is longer than 64 MiB"), std::string::npos) << error;
        }
}

TEST(ListFiles, DiscoverAddressWithANulIsRefusedNotCut)
{
    const QByteArray json =
        R"({"devices": [{"address": "127.77.0.1\u0000 and more", "mac": "00:80:92:10:20:30", "reachable": true}]})";
    std::vector<cli::FleetTarget> targets;
    std::string error;
    EXPECT_FALSE(cli::ReadDiscoverFile(json, "found.json", targets, error)) << targets.size();
    EXPECT_EQ(error, "found.json device 1: no address or MAC address");
}
