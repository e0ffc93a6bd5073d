// Secrets in kestrone set: a process that holds one cannot be dumped or read by other
// processes of its user, and in a run over many devices with a password map each device's
// run, in that one process, is given its own password only.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include "Cli/CliFleet.h"
#include "Cli/CliOptions.h"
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

// The run's devices in this one process, each given the password of its own line of the map
// (or of the * line): a board whose password another board's line holds refuses it, the
// others are written, and no secret goes to another process (none is started).
TEST_F(ProgramSecrets, EachDeviceGetsOnlyItsOwnPassword)
{
    const char* const passwords[] = {"First-pw-1", "Second-pw-2", "Other-pw-3", "Fourth-pw-4"};
    std::vector<sim::DeviceConfig> boards;
    for (int i = 0; i < 4; ++i) {
        boards.push_back(testsupport::Device(i));
        boards.back().settings.password = passwords[i];
        boards.back().settings.location = "Front desk";
    }
    StartDevices(boards);
    testsupport::TempFolder folder;
    const std::string map = folder.path() + "/passwords";
    // The fourth board is named with the second's password.
    std::ofstream(map) << cli::MacDigits(boards[0].mac) << "=First-pw-1\n"
                       << cli::MacDigits(boards[1].mac) << "=Second-pw-2\n"
                       << cli::MacDigits(boards[3].mac) << "=Second-pw-2\n*=Other-pw-3\n";
    chmod(map.c_str(), 0600);

    cli::FleetCommandLine line;
    std::string error;
    ASSERT_TRUE(cli::ParseFleetCommandLine({boards[0].address, boards[1].address, boards[2].address, boards[3].address,
                                            "--location", "Till {index}", "--password-map", map, "--jobs", "3",
                                            "--json", "--quiet", "--timeout", "2"},
                                           line, error))
        << error;
    std::ostringstream out, err;
    EXPECT_EQ(cli::RunFleetSet(line, out, err), 4) << err.str() << out.str();
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(server().device(size_t(i)).State().settings.location, "Till " + std::to_string(i + 1)) << out.str();
    EXPECT_EQ(server().device(3).State().settings.location, "Front desk") << "another board's password is refused";
    for (const char* password : passwords)
        EXPECT_EQ(out.str().find(password), std::string::npos) << out.str();
}

TEST_F(ProgramSecrets, APasswordMapOthersMayReadIsWarnedOf)
{
    std::vector<sim::DeviceConfig> boards = {testsupport::Device(0), testsupport::Device(1)};
    StartDevices(boards);
    testsupport::TempFolder folder;
    const std::string map = folder.path() + "/passwords";
    std::ofstream(map) << "*=Map-pw-8812\n";
    chmod(map.c_str(), 0644);
    cli::FleetCommandLine line;
    std::string error;
    ASSERT_TRUE(cli::ParseFleetCommandLine({boards[0].address, boards[1].address, "--location", "Till {index}",
                                            "--password-map", map, "--dry-run", "--quiet", "--timeout", "2"},
                                           line, error))
        << error;
    std::ostringstream out, err;
    EXPECT_EQ(cli::RunFleetSet(line, out, err), 0) << err.str() << out.str();
    EXPECT_NE(err.str().find(map + " can be read by other users"), std::string::npos) << err.str();
    EXPECT_EQ(err.str().find("Map-pw-8812"), std::string::npos) << err.str();
}
