// Ctrl-C, SIGTERM and SIGHUP during kestrone set, in process against a simulated device:
// a signal that arrives inside a write lets the write finish and the device close its
// configuration window, then the command ends with a message and 128 + the signal's
// number; one that arrives during the restart wait ends the wait at once and says the
// device was written but not yet found again.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include <signal.h>
#include <unistd.h>

#include <iostream>
#include <sstream>

#include "Cli/Cli.h"
#include "SignalAtUnlock.h"
#include "TransmitFixture.h"

using namespace testsupport;
using namespace transmittest;

namespace {

const char* const kPassword = "Sig-pw-4417";

class CliSetSignal : public TransmitFixture {
protected:
    sim::DeviceConfig Board()
    {
        sim::DeviceConfig c = Device(0);
        c.settings.password = kPassword;
        c.settings.location = "Front desk";
        c.restartMs = 200;
        return c;
    }
    int Run(const std::vector<std::string>& args)
    {
        std::istringstream in(std::string(kPassword) + "\n");
        std::streambuf* saved = std::cin.rdbuf(in.rdbuf());
        const int status = cli::Run(args, out, err);
        std::cin.rdbuf(saved);
        return status;
    }
    std::ostringstream out, err;
};

}  // namespace

TEST_F(CliSetSignal, ArrivingInsideTheWriteLetsItFinish)
{
    const struct {
        int signo;
        const char* name;
        int status;
    } cases[] = {{SIGINT, "SIGINT", 130}, {SIGTERM, "SIGTERM", 143}, {SIGHUP, "SIGHUP", 129}};
    sim::DeviceConfig c = Board();
    DelayLockReplies(c);
    StartDevices({c});
    for (const auto& k : cases) {
        server().ClearLog();
        out.str("");
        err.str("");
        int status = -1;
        {
            SignalAtUnlock signal(server(), "dev0", getpid(), k.signo);
            status = Run({"set", c.address, "--location", std::string("Till ") + k.name, "--admin", "Ann",
                          "--password-stdin", "--timeout", "3"});
            EXPECT_TRUE(signal.sent()) << k.name;
        }
        EXPECT_EQ(status, k.status) << k.name << ": " << err.str();
        const sim::DeviceState state = server().device("dev0").State();
        EXPECT_FALSE(state.windowOpen) << k.name << ": the device closed its configuration window";
        EXPECT_EQ(state.settings.location, std::string("Till ") + k.name) << "the write under way was finished";
        EXPECT_EQ(Count("dev0", kLockFunction, 'S'), 2u) << k.name << ": one unlock and its lock, nothing begun after";
        EXPECT_NE(err.str().find(std::string("stopped by ") + k.name +
                                 " after the write: the device closed its configuration window; not written: SetAdmin"),
                  std::string::npos)
            << err.str();
    }
}

TEST_F(CliSetSignal, DuringTheRestartWaitEndsTheWaitAtOnce)
{
    const sim::DeviceConfig c = Board();
    StartDevices({c});
    // The library's 5 s after the write; then the sequence looks for the device through a
    // destination where nothing answers, each look waiting a second: a signal meanwhile.
    std::thread signal;
    clock.onLongSleep = [&] {
        WaitForRestartsOf("dev0", 1);
        signal = std::thread([] {
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            kill(getpid(), SIGINT);
        });
    };
    EXPECT_EQ(Run({"set", c.address, "--method", "manual", "--ip", TestAddress(1), "--find-via", TestAddress(2),
                   "--password-stdin", "--timeout", "2"}),
              130)
        << err.str();
    signal.join();
    EXPECT_NE(err.str().find("stopped by SIGINT after the write: the device closed its configuration window and "
                             "restarts with the new settings, but was not yet found again"),
              std::string::npos)
        << err.str();
    EXPECT_EQ(clock.longSleeps(), (std::vector<uint32_t>{5000}));
    EXPECT_LT(clock.NowMs(), 5000u + 3000u) << "the wait ended with the look under way, not after 20 s";
    EXPECT_EQ(g_printerList.GetPrinterCount(PATH_WIRED_LAN), 0) << "the command line keeps no store";
}
