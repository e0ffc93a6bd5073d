// Ctrl-C and SIGTERM to the real program while it writes simulated boards whose lock
// replies come late: one device, and a run over several where each device's process gets
// the signal exactly once, finishes its write, and no further device is begun.
#include <gtest/gtest.h>

#include <signal.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "KestroneProcess.h"
#include "SignalAtUnlock.h"
#include "TransmitFixture.h"
#include "platform/SignalHold.h"

using namespace transmittest;
using fleettest::KestroneProcess;
using fleettest::ProgramRun;

namespace {

const char* const kPassword = "Fleet-sig-pw-2290";

class FleetSignal : public TransmitFixture {
protected:
    // Each board starts with the password the tests pipe to the program and with the location
    // "Front desk", which differs from each text written later, so the write is a real change. The
    // returned list gives the caller the addresses for the command line.
    std::vector<sim::DeviceConfig> Boards(int count)
    {
        std::vector<sim::DeviceConfig> boards;
        for (int i = 0; i < count; ++i) {
            boards.push_back(testsupport::Device(i));
            boards.back().settings.password = kPassword;
            boards.back().settings.location = "Front desk";
            DelayLockReplies(boards.back());
        }
        StartDevices(boards);
        return boards;
    }
    // Looks at the simulator's own state, not at what the program reported. The index is the
    // position in the list given to StartDevices.
    void ExpectEveryWindowClosed(size_t count)
    {
        for (size_t i = 0; i < count; ++i)
            EXPECT_FALSE(server().device(i).State().windowOpen) << "device " << i << " left open";
    }
};

}  // namespace

TEST_F(FleetSignal, CtrlCOnOneDeviceFinishesTheWrite)
{
    const std::vector<sim::DeviceConfig> boards = Boards(1);
    // The last argument puts the program in a process group of its own, whose id is its pid. A
    // signal to that group therefore does not reach the test itself.
    KestroneProcess program({"set", boards[0].address, "--location", "Till 1", "--password-stdin", "--timeout", "3"},
                            std::string(kPassword) + "\n", true);
    ProgramRun run;
    {
        // The minus sign names the process group instead of the one process. Wait() runs inside
        // this scope so that the sender lives until the program has ended, and sent() is asked
        // only then.
        SignalAtUnlock ctrlC(server(), "dev0", -program.pid(), SIGINT);
        run = program.Wait();
        EXPECT_TRUE(ctrlC.sent());
    }
    // 128 + 2, SIGINT's number. Wait() gives -1 for a process killed by a signal, so 130 also
    // shows that the program caught it and exited by itself.
    EXPECT_EQ(run.status, 130) << run.err;
    EXPECT_NE(run.err.find("stopped by SIGINT after the write: the device closed its configuration window"),
              std::string::npos)
        << run.err;
    EXPECT_EQ(server().device("dev0").State().settings.location, "Till 1");
    ExpectEveryWindowClosed(1);
}

TEST_F(FleetSignal, EachDeviceGetsTheSignalOnceAndNoOtherIsBegun)
{
    const struct {
        const char* why;
        int signo;
        bool toGroup;  // as Ctrl-C on the terminal: to the whole job
        // 128 plus the signal's number: 143 for SIGTERM (15), 130 for SIGINT (2).
        int status;
        const char* location;  // one of its own: a text a device holds already is not written
    } cases[] = {
        {"SIGTERM to the program only is passed on", SIGTERM, false, 143, "Till {index}"},
        {"Ctrl-C to the job reaches each device's process once", SIGINT, true, 130, "Desk {index}"},
    };
    // Started once for both cases, so the second meets the boards as the first left them.
    const std::vector<sim::DeviceConfig> boards = Boards(3);
    for (const auto& c : cases) {
        // Without this, requests logged in the first case would count in the second one's check of
        // dev2.
        server().ClearLog();
        // Two jobs for three boards: the third has to wait for a free place, so the stop can come
        // before it is begun.
        KestroneProcess program({"set", boards[0].address, boards[1].address, boards[2].address, "--location",
                                 c.location, "--jobs", "2", "--password-stdin", "--json", "--timeout", "3"},
                                std::string(kPassword) + "\n", c.toGroup);
        ProgramRun run;
        {
            SignalAtUnlock signal(server(), "dev0", c.toGroup ? -program.pid() : program.pid(), c.signo);
            run = program.Wait();
            EXPECT_TRUE(signal.sent()) << c.why;
        }
        EXPECT_EQ(run.status, c.status) << c.why << ": " << run.err;
        ExpectEveryWindowClosed(boards.size());
        const QJsonArray results = QJsonDocument::fromJson(QByteArray::fromStdString(run.out)).array();
        // Output that is not a JSON array parses to an empty one and fails here, before the
        // entries are read by position.
        ASSERT_EQ(results.size(), 3) << run.out << run.err;
        const std::string name = kestrone::EndingSignalHold::Name(c.signo);
        EXPECT_NE(results.at(0).toObject().value("message").toString().toStdString().find("stopped by " + name +
                                                                                          " after the write"),
                  std::string::npos)
            << c.why << ": " << run.out;
        EXPECT_TRUE(results.at(0).toObject().value("written").toBool()) << run.out;
        EXPECT_EQ(results.at(2).toObject().value("message").toString(), "not started: the run was stopped")
            << c.why << ": " << run.out;
        // The message above is only the program's word; the board's own log shows that no lock
        // request came.
        EXPECT_EQ(server().CountRequests("dev2", kLockFunction), 0u) << c.why;
        EXPECT_NE(run.err.find("stopped by " + name + ": the devices under way finished their write"),
                  std::string::npos)
            << run.err;
    }
}
