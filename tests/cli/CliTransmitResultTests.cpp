// What kestrone set, reset and passwd report when their run ends: the exit status of each
// result, the texts of a device not found again, and the lines that tell the phases of the
// run where no terminal shows the bar. Run in process against simulated devices.
#include <gtest/gtest.h>

#include <atomic>

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <mutex>
#include <thread>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "Cli/Cli.h"
#include "Cli/CliTransmitProgress.h"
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
    c.settings.gateway = 0x0A000001;  // 10.0.0.1: --gateway 0.0.0.0 is a change (also after a reset)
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

    EXPECT_EQ(
        Run({"set", mute.address, "--location", "x", "--password-stdin", "--timeout", "1", "--retry", "1"}, password),
        1);
    EXPECT_NE(err.str().find("a longer --timeout may help"), std::string::npos) << err.str();
    EXPECT_EQ(err.str().find("Tools"), std::string::npos) << err.str();
}

TEST_F(CliTransmitResult, WithoutATerminalALinePerPhaseAndNoneWithQuiet)
{
    const auto c = Board();
    StartDevices({c});
    unsigned restarts = 1;  // the count each run waits for
    clock.onLongSleep = [&] { WaitForRestartsOf("dev0", restarts); };
    const std::string password = std::string(kPassword) + "\n";
    const std::string prefix = "kestrone set: " + c.address + ": ";

    ASSERT_EQ(Run({"set", c.address, "--gateway", "0.0.0.0", "--find-via", c.address, "--password-stdin"}, password), 0)
        << err.str();
    const std::string phases = prefix + "written; waiting 20 s for the device to restart\n" + prefix +
                               "looking for it again by its MAC address ";
    EXPECT_EQ(err.str().rfind(phases, 0), 0u) << err.str();
    EXPECT_NE(err.str().find(" through " + c.address + "\n" + prefix + "found again at " + c.address),
              std::string::npos)
        << err.str();
    EXPECT_EQ(err.str().find('\r'), std::string::npos) << "no bar";

    ++restarts;
    ASSERT_EQ(Run({"reset", c.address, "--find-via", c.address, "--password-stdin"}, password), 0) << err.str();
    EXPECT_NE(err.str().find("kestrone reset: " + c.address + ": written; waiting 40 s"), std::string::npos)
        << err.str();

    // A text needs no restart: no wait to tell of.
    ASSERT_EQ(Run({"set", c.address, "--location", "Back office", "--password-stdin"}, password), 0) << err.str();
    EXPECT_EQ(err.str(), "");

    ++restarts;
    ASSERT_EQ(Run({"set", c.address, "--gateway", "0.0.0.0", "--find-via", c.address, "--password-stdin", "--quiet"},
                  password),
              0)
        << err.str();
    EXPECT_EQ(err.str(), "") << "--quiet";
    EXPECT_NE(out.str().find("found again at " + c.address), std::string::npos) << "the result still comes";
}

namespace {

// Text written from one thread and read from another while it is written.
class LockedText : public std::streambuf {
public:
    bool Holds(const std::string& text) const
    {
        std::lock_guard<std::mutex> hold(m_lock);
        return m_text.find(text) != std::string::npos;
    }

protected:
    int_type overflow(int_type c) override
    {
        if (!traits_type::eq_int_type(c, traits_type::eof())) {
            std::lock_guard<std::mutex> hold(m_lock);
            m_text += traits_type::to_char_type(c);
        }
        return traits_type::not_eof(c);
    }
    std::streamsize xsputn(const char* s, std::streamsize n) override
    {
        std::lock_guard<std::mutex> hold(m_lock);
        m_text.append(s, size_t(n));
        return n;
    }

private:
    mutable std::mutex m_lock;
    std::string m_text;
};

}  // namespace

TEST_F(CliTransmitResult, WithJsonThePhaseLinesComeWhileTheRunWaits)
{
    // A board that is still restarting, in real time, when the library's 5 s (on the clock)
    // are over: the run looks for it for a second or two, and the line comes meanwhile.
    auto c = Board();
    c.restartMs = 1500;
    StartDevices({c});
    LockedText text;
    std::ostream errors(&text);
    std::atomic<bool> running{true};
    std::atomic<bool> toldDuringTheWait{false};
    std::thread watch;
    clock.onLongSleep = [&] {
        watch = std::thread([&] {
            while (running && !toldDuringTheWait) {
                toldDuringTheWait = text.Holds("written; waiting 20 s for the device to restart");
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
        });
    };
    std::istringstream password(std::string(kPassword) + "\n");
    std::streambuf* saved = std::cin.rdbuf(password.rdbuf());
    std::ostringstream json;
    const int status =
        cli::Run({"set", c.address, "--gateway", "0.0.0.0", "--find-via", c.address, "--password-stdin", "--json"},
                 json, errors);
    running = false;
    if (watch.joinable())
        watch.join();
    std::cin.rdbuf(saved);
    EXPECT_EQ(status, 0) << json.str();
    EXPECT_EQ(clock.longSleeps(), (std::vector<uint32_t>{5000})) << "the library's wait after the write";
    EXPECT_TRUE(toldDuringTheWait) << "the line came only after the run";
    EXPECT_TRUE(text.Holds("found again at " + c.address));
}

TEST(CliProgressForm, TheBarOnATerminalLinesElsewhereNothingWhenQuiet)
{
    std::ostringstream text;
    EXPECT_EQ(cli::ProgressFormFor(false, text), cli::ProgressForm::Phases);
    EXPECT_EQ(cli::ProgressFormFor(true, text), cli::ProgressForm::None);

    // Standard error on a pseudo-terminal of the test's own, then on a file.
    const int master = posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master, 0);
    ASSERT_EQ(grantpt(master), 0);
    ASSERT_EQ(unlockpt(master), 0);
    const int terminal = open(ptsname(master), O_RDWR | O_NOCTTY);
    const int file = open("/dev/null", O_WRONLY);
    ASSERT_GE(terminal, 0);
    const int saved = dup(STDERR_FILENO);
    std::vector<cli::ProgressForm> forms;
    for (int fd : {terminal, file}) {
        std::cerr.flush();
        dup2(fd, STDERR_FILENO);
        forms.push_back(cli::ProgressFormFor(false, std::cerr));
        forms.push_back(cli::ProgressFormFor(true, std::cerr));
    }
    dup2(saved, STDERR_FILENO);
    for (int fd : {saved, terminal, file, master})
        close(fd);
    const std::vector<cli::ProgressForm> expected = {cli::ProgressForm::Bar, cli::ProgressForm::None,
                                                     cli::ProgressForm::Phases, cli::ProgressForm::None};
    EXPECT_EQ(forms, expected);
}
