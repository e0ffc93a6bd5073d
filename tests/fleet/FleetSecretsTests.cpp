// Secrets in the processes of kestrone set: a process that holds one cannot be dumped or
// read by other processes of its user, and in a run over many devices with a password
// map each device's process is given its own password only.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include "CliFleet.h"
#include "KestroneProcess.h"
#include "SignalAtUnlock.h"
#include "TempFolder.h"
#include "TransmitFixture.h"

using namespace transmittest;
using fleettest::KestroneProcess;
using fleettest::ProgramRun;

namespace {

const char* const kPassword = "Dump-pw-5820";
constexpr int kNobody = 65534;

std::string ReadAll(const std::string& path)
{
    std::stringstream text;
    text << std::ifstream(path).rdbuf();
    return text.str();
}

class ProgramSecrets : public TransmitFixture {};

}  // namespace

TEST_F(ProgramSecrets, NotDumpableOnceTheSecretIsRead)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "needs root, to run the program as another user whose /proc files show it";
    sim::DeviceConfig board = testsupport::Device(0);
    board.settings.password = kPassword;
    DelayLockReplies(board);
    StartDevices({board});
    // Its /proc files belong to the user it runs as while it is dumpable, to root once not.
    KestroneProcess program({"set", board.address, "--location", "Till 1", "--password-stdin", "--timeout", "3"},
                            std::string(kPassword) + "\n", false, kNobody);
    ASSERT_TRUE(server().WaitForRequests("dev0", kLockFunction, 1, 20000, 'Q'))
        << "the write begins once the password is read";
    struct stat environ {};
    ASSERT_EQ(stat(("/proc/" + std::to_string(program.pid()) + "/environ").c_str(), &environ), 0);
    EXPECT_EQ(environ.st_uid, 0u) << "a process that holds a password is not dumpable";
    const ProgramRun run = program.Wait();
    EXPECT_EQ(run.status, 0) << run.err;
}

TEST(FleetSecrets, EachDeviceGetsOnlyItsOwnPassword)
{
    testsupport::TempFolder folder;
    const std::string dir = folder.path();
    // A stand-in for a device's run: says which device it read (the last byte of the
    // target's address names it), keeps its arguments and its standard input, and reports.
    const std::string worker = dir + "/worker";
    std::ofstream(worker) << "#!/bin/bash\n"
                             "target=$2\n"
                             "mac=0080921000${target##*.}\n"
                             "printf '%s\\n' \"$@\" > '" << dir << "'/args.$mac\n"
                             "printf '%s\\n' \"$mac\" >&3\n"
                             "exec 3>&-\n"
                             "cat > '" << dir << "'/stdin.$mac\n"
                             "printf '[{\"index\":1,\"target\":\"%s\",\"mac\":\"%s\",\"result\":\"done\",\"status\":0,"
                             "\"written\":true,\"message\":\"ok\"}]\\n' \"$target\" \"$mac\"\n";
    chmod(worker.c_str(), 0700);
    const std::string map = dir + "/passwords";
    std::ofstream(map) << "00:80:92:10:00:11=First-pw-1\n008092100012=Second-pw-2\n*=Other-pw-3\n";
    chmod(map.c_str(), 0600);

    cli::FleetCommandLine line;
    std::string error;
    ASSERT_TRUE(cli::ParseFleetCommandLine({"127.66.0.11", "127.66.0.12", "127.66.0.13", "--location", "Till {index}",
                                            "--password-map", map, "--jobs", "3"},
                                           line, error))
        << error;
    line.workerProgram = worker;
    std::ostringstream out, err;
    EXPECT_EQ(cli::RunFleetSet(line, out, err), 0) << err.str() << out.str();

    const struct {
        const char* mac;
        const char* password;
    } devices[] = {{"008092100011", "First-pw-1"}, {"008092100012", "Second-pw-2"}, {"008092100013", "Other-pw-3"}};
    for (const auto& d : devices) {
        EXPECT_EQ(ReadAll(dir + "/stdin." + d.mac), std::string("password=") + d.password + "\n") << d.mac;
        const std::string args = ReadAll(dir + "/args." + d.mac);
        EXPECT_EQ(args.find("--password-map"), std::string::npos) << args;
        EXPECT_EQ(args.find(map), std::string::npos) << "no device's run gets the map: " << args;
        EXPECT_NE(args.find("--secrets-by-mac"), std::string::npos) << args;
    }
}
