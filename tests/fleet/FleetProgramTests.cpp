// The real program over several simulated boards on loopback addresses of the test's own:
// every board's run in its one process, one result per board, and the secrets, given
// once on standard input, in no output. Texts need no restart, so nothing here waits.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "KestroneProcess.h"
#include "TransmitFixture.h"

using fleettest::ProgramRun;
using fleettest::RunKestrone;

namespace {

// Both are long and distinctive, because the test searches whole outputs for them and an
// accidental match would look like a leak.
const char* const kPassword = "Fleet-loop-pw-6102";
const char* const kNewPassword = "Fleet-loop-new-7713";

class FleetProgram : public transmittest::TransmitFixture {};

}  // namespace

TEST_F(FleetProgram, EveryBoardItsOwnRunAndResult)
{
    std::vector<sim::DeviceConfig> boards;
    // Only the middle board has a password that the run is not given. A success on each side of it
    // shows that one failure neither stops the run nor spills over to its neighbours.
    for (int i = 0; i < 3; ++i) {
        boards.push_back(testsupport::Device(i));
        boards.back().settings.password = i == 1 ? "Unknown-pw-3390" : kPassword;
        boards.back().settings.location = "Front desk";
    }
    StartDevices(boards);

    const ProgramRun run =
        RunKestrone({"set", boards[0].address, boards[1].address, boards[2].address, "--location", "Till {index}",
                     "--index", "5", "--jobs", "2", "--password-stdin", "--json", "--timeout", "2"},
                    std::string(kPassword) + "\n");
    EXPECT_EQ(run.status, 4) << "one board refused the password: " << run.err;
    // Text that is not JSON gives a null document and with it an empty array, so the size check
    // below also catches output that cannot be parsed.
    const QJsonArray results = QJsonDocument::fromJson(QByteArray::fromStdString(run.out)).array();
    ASSERT_EQ(results.size(), 3) << run.out << run.err;
    const char* const expected[] = {"done", "failed", "done"};
    // With two jobs for three boards they may end in another order, yet the results must stand in
    // the order of the command line, numbered 5, 6 and 7 from --index 5.
    for (int i = 0; i < 3; ++i) {
        const QJsonObject r = results.at(i).toObject();
        EXPECT_EQ(r.value("index").toInt(), 5 + i);
        EXPECT_EQ(r.value("target").toString().toStdString(), boards[size_t(i)].address);
        EXPECT_EQ(r.value("result").toString().toStdString(), expected[i]) << run.out;
    }
    EXPECT_NE(results.at(1).toObject().value("message").toString().indexOf("(error -8)"), -1) << run.out;
    EXPECT_EQ(server().device("dev0").State().settings.location, "Till 5");
    EXPECT_EQ(server().device("dev1").State().settings.location, "Front desk") << "the failing board is kept";
    // The failed board used up number 6 all the same, so this one gets "Till 7" and not "Till 6".
    EXPECT_EQ(server().device("dev2").State().settings.location, "Till 7") << "and the next one still written";
    EXPECT_EQ(run.out.find(kPassword), std::string::npos);
    EXPECT_EQ(run.err.find(kPassword), std::string::npos);
    // No terminal: a line for each board as it ends.
    for (int i = 0; i < 3; ++i)
        EXPECT_NE(run.err.find("kestrone set: " + boards[size_t(i)].address + ": " + expected[i] + " ("),
                  std::string::npos)
            << run.err;

    // The table of a dry run shows each board's plan, the new password masked.
    const ProgramRun dry = RunKestrone({"set", boards[0].address, boards[2].address, "--location", "Back office",
                                        "--secrets-file", "-", "--dry-run", "--timeout", "2", "--quiet"},
                                       std::string("password=") + kPassword + "\nnew-password=" + kNewPassword + "\n");
    // Only the two boards that accept kPassword are asked, so status 0 is possible. The first run
    // changed just their location, so the password still holds.
    EXPECT_EQ(dry.status, 0) << dry.err;
    for (const std::string& board : {boards[0].address, boards[2].address})
        EXPECT_NE(dry.out.find("dry run: nothing is written to " + board), std::string::npos) << dry.out;
    EXPECT_NE(dry.out.find("location: \"Back office\""), std::string::npos) << dry.out;
    EXPECT_NE(dry.out.find("password: ********"), std::string::npos) << dry.out;
    // A dry run counts its boards as planned, not as done.
    EXPECT_NE(dry.out.find("2 devices: 2 planned\n"), std::string::npos) << dry.out;
    EXPECT_EQ(dry.err, "") << "--quiet";
    // The new password is part of the plan that is printed, so here the mask is what keeps it out;
    // both streams are searched for both secrets.
    for (const char* secret : {kPassword, kNewPassword}) {
        EXPECT_EQ(dry.out.find(secret), std::string::npos) << secret;
        EXPECT_EQ(dry.err.find(secret), std::string::npos) << secret;
    }
    // The dry run was asked for "Back office", so the text of the first run still being there
    // shows that nothing reached the board.
    EXPECT_EQ(server().device("dev0").State().settings.location, "Till 5") << "a dry run writes nothing";
}
