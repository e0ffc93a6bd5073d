// The transmit sequence against simulated network devices: which writes go out, the
// restart waits, the confirmation and what the store holds afterwards.
#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <thread>

#include "TransmitFixture.h"
#include "protocol/NcfSession.h"
#include "transmit/TransmitSequence.h"
#include "transmit/TransmitSignals.h"
#include "transmit/TransmitStore.h"

using namespace testsupport;
using namespace transmittest;

namespace {

// The tests search the captured trace for these very strings, to show that no password is written
// to it.
const char* const kPassword = "Pw-7f3k!q";
const char* const kNewPassword = "Nw-2x9z#r";

// The location is a known starting value, so a test can tell a write that arrived from one that
// did not. The 200 ms restart runs in real time and stays far below the 5 s that WaitForRestartsOf
// allows.
sim::DeviceConfig Board(int index = 0)
{
    sim::DeviceConfig c = Device(index);
    c.settings.password = kPassword;
    c.settings.location = "Front desk";
    c.restartMs = 200;
    return c;
}

class TransmitNetwork : public TransmitFixture {
protected:
    // The sequence for the selected record, by IP, with the right password.
    void Prepare(CTransmitSequence& t, const sim::DeviceConfig& c, int mask)
    {
        t.m_nChangeMask = mask;
        t.m_dwAddress = ToNetwork(c.address);
        t.m_strPassword = kPassword;
        // Equal passwords mean that no password change is asked for. A test that wants one sets
        // m_strNewPassword after this call.
        t.m_strNewPassword = kPassword;
        t.BeginProgress();
        // The clock keeps plain pointers into t and reads them at every sleep, so nothing may
        // sleep on it between the end of t and the next Prepare.
        clock.pos = &t.m_nProgressPos;
        clock.target = &t.m_nProgressTarget;
    }
    NCF_TCPIP_SETTINGS ManualAddress(const std::string& address)
    {
        // Fields not set below stay zero. The address and the mask go in network order, as the
        // record's address does.
        NCF_TCPIP_SETTINGS s{};
        s.wIPMethod = 0x8000;
        s.dwIPAddress = ToNetwork(address);
        s.dwSubnetMask = ToNetwork("255.255.255.0");
        s.wIPMethodCaps = 0x801F;
        return s;
    }
};

}  // namespace

TEST_F(TransmitNetwork, LocationOnlyIsOneWriteWithoutWaitOrConfirmation)
{
    const auto c = Board();
    StartDevices({c});
    SelectRecord(NetworkRecord(c, ToNetwork(c.address)), PATH_WIRED_LAN);
    CTransmitSequence t;
    Prepare(t, c, CHG_LOCATION);
    t.m_strLocation = "Back office";

    ASSERT_EQ(Run(t), NCF_OK);
    EXPECT_EQ(TransmitMessageFor(t.m_nResult).nMessageId, 20018);
    EXPECT_FALSE(TransmitMessageFor(t.m_nResult).bError);
    EXPECT_EQ(Count("dev0", kLocation, 'S'), 1u);
    EXPECT_EQ(Count("dev0", kNicInfo), 0u) << "no confirmation";
    EXPECT_TRUE(clock.longSleeps().empty()) << "no restart wait";
    // Just the 100 units of the write: a restart wait would add 200 and a confirmation 120.
    EXPECT_EQ(t.m_nProgressTarget.load(), 100u);
    EXPECT_EQ(t.m_bAnimating.load(), 0) << "the run ends the animation";
    EXPECT_EQ(server().device("dev0").State().settings.location, "Back office");
    EXPECT_EQ(server().device("dev0").State().restarts, 0u);
    EXPECT_FALSE(trace.Shows(kPassword));
}

TEST_F(TransmitNetwork, TcpipChangeWaitsTwentySecondsAndStoresTheNewAddress)
{
    const auto c = Board();
    const std::string moved = TestAddress(1);
    StartDevices({c});
    // The broadcast destination that found it stands in as the new address: on loopback
    // that is where the device hears a MAC-addressed request after its restart.
    SelectRecord(NetworkRecord(c, ToNetwork(moved)), PATH_WIRED_LAN);
    // The first long sleep is the library's 5000 ms. The hook holds it in real time until the
    // device has restarted once; a later long sleep finds that count reached and passes at once.
    clock.onLongSleep = [&] { WaitForRestartsOf("dev0", 1); };
    CTransmitSequence t;
    Prepare(t, c, CHG_TCPIP);
    t.m_tcpip = ManualAddress(moved);

    // Without the settings before the write its values cannot tell a restart, and the device
    // was never seen silent: it is looked for through the whole 20 s, then confirmed as ever.
    ASSERT_EQ(Run(t), NCF_OK);
    EXPECT_EQ(Count("dev0", kTcpIp, 'S'), 1u) << "written by IP";
    EXPECT_GE(Count("dev0", kNicInfo, 'P'), 2u) << "looked for and confirmed by MAC";

    // The sequence's own wait comes after the library's 5 s, with the bar caught up at 100.
    const auto sleeps = clock.sleeps();
    // Finds the library's own pause by its length; the sleeps after it are the sequence's.
    const auto library = std::find_if(sleeps.begin(), sleeps.end(), [](const auto& s) { return s.ms == 5000; });
    ASSERT_NE(library, sleeps.end());
    // Must stop the test here, because the next lines read the element after the library's pause.
    ASSERT_NE(library + 1, sleeps.end()) << "the restart wait";
    EXPECT_EQ((library + 1)->pos, 100u);
    // The write's 100 units are done and the wait has raised the target by 200, which the bar
    // covers while the sequence looks for the device.
    EXPECT_EQ((library + 1)->target, 300u);
    uint64_t waited = 0;
    for (auto s = library + 1; s != sleeps.end(); ++s)
        waited += s->ms;
    // The looks' own time counts towards the 20 s, which the pauses fill up.
    EXPECT_LE(waited, 20000u);
    // Up to 1000 ms may be missing from the sum of the pauses, because RestartClock also counts
    // the real time that the looks spend waiting on the socket.
    EXPECT_GE(waited, 19000u) << "the confirmation begins when it always did";
    EXPECT_EQ(t.m_nProgressTarget.load(), 420u) << "100 + 200 + 120";
    EXPECT_EQ(t.m_verified.size(), 4u);
    EXPECT_TRUE(AllSame(t.m_verified)) << "the device reports what was written";

    const STPRINTER_INFO stored = Selected();
    EXPECT_EQ(stored.NicInfo.dwIPAddress, ToNetwork(moved));
    EXPECT_TRUE(stored.wFlags & PIF_REACHABLE) << "it answered at its new address";
    EXPECT_FALSE(stored.wFlags & PIF_MARKED);
    EXPECT_FALSE(trace.Shows(kPassword));
}

TEST_F(TransmitNetwork, WrongPasswordIs20026AndLeavesDeviceAndStoreAlone)
{
    const auto c = Board();
    StartDevices({c});
    const STPRINTER_INFO before = NetworkRecord(c, ToNetwork(c.address));
    SelectRecord(before, PATH_WIRED_LAN);
    CTransmitSequence t;
    // Two changes at once, so that the counts below show that a refused password holds back both
    // writes and not just the first.
    Prepare(t, c, CHG_TCPIP | CHG_LOCATION);
    // Both are set alike, otherwise the sequence would also be asked for a password change.
    t.m_strPassword = t.m_strNewPassword = "not-it";
    t.m_strLocation = "Back office";
    t.m_tcpip = ManualAddress(TestAddress(1));

    EXPECT_EQ(Run(t), NCF_ERR_PASSWORD);
    EXPECT_EQ(TransmitMessageFor(t.m_nResult).nMessageId, 20026);
    EXPECT_TRUE(TransmitMessageFor(t.m_nResult).bError);
    EXPECT_EQ(Count("dev0", kLocation, 'S'), 0u);
    EXPECT_EQ(Count("dev0", kTcpIp, 'S'), 0u);
    EXPECT_TRUE(clock.longSleeps().empty());
    EXPECT_EQ(Selected().wFlags, before.wFlags) << "neither updated nor marked";
    EXPECT_EQ(server().device("dev0").State().settings.location, "Front desk");
    EXPECT_FALSE(trace.Shows("not-it"));
}

TEST_F(TransmitNetwork, NewPasswordGoesAloneOrInsideTheSettingsWrite)
{
    struct Row {
        const char* why;
        int mask;
        size_t settingsWrites;
        // The most that the sleeps shorter than 5 s may add up to, in milliseconds.
        uint32_t longestWait;
    } rows[] = {
        {"alone: ChangePasswd, then confirmed without a wait", 0, 0, 0},
        {"with a TCP/IP change: inside the settings write", CHG_TCPIP, 1, 20000},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        const auto c = Board();
        StartDevices({c});
        SelectRecord(NetworkRecord(c, ToNetwork(c.address)), PATH_WIRED_LAN);
        clock.onLongSleep = [&] { WaitForRestartsOf("dev0", 1); };
        CTransmitSequence t;
        // In the first row the mask is 0: the password change is asked for only by the two
        // passwords differing, which the next line brings about.
        Prepare(t, c, row.mask);
        t.m_strNewPassword = kNewPassword;
        // The device keeps its address, so it can be found again where it was. Without CHG_TCPIP
        // in the mask these settings are not written, as the count of 0 settings writes shows.
        t.m_tcpip = ManualAddress(c.address);

        EXPECT_EQ(Run(t), NCF_OK);
        EXPECT_EQ(Count("dev0", kTcpIp, 'S'), row.settingsWrites);
        EXPECT_EQ(server().device("dev0").State().settings.password, kNewPassword);
        // Either way of changing the password restarts the device, and just once: the combined
        // write does not add a second restart.
        EXPECT_EQ(server().device("dev0").State().restarts, 1u);
        uint32_t waited = 0;
        for (const auto& sleep : clock.sleeps())
            waited += sleep.ms < 5000 ? sleep.ms : 0;  // the restart wait after the library's 5 s
        EXPECT_LE(waited, row.longestWait);
        // For the second row this asks for at least 19000 ms of pauses; for the first it holds
        // with 0.
        EXPECT_GE(waited + 1000, row.longestWait) << "the looks' own time counts towards the wait";
        // Without a wait the first asks may meet the device still restarting.
        EXPECT_GE(Count("dev0", kNicInfo, 'P'), 1u) << "confirmed by MAC";
        EXPECT_GE(Count("dev0", kNicInfo, 'Q'), 1u) << "and then at its address";
        EXPECT_FALSE(trace.Shows(kPassword));
        EXPECT_FALSE(trace.Shows(kNewPassword));
        // Each row starts its own "dev0" at the same address, so the old one has to go first. The
        // clock outlives the row, hence its hook and its records are dropped too.
        server().Stop();
        clock.onLongSleep = nullptr;
        clock.Clear();
    }
}

TEST_F(TransmitNetwork, ChangesThatCannotBeWrittenGiveMinusSixAndSendNothing)
{
    const auto c = Board();
    StartDevices({c});
    SelectRecord(NetworkRecord(c, ToNetwork(c.address)), PATH_WIRED_LAN);
    // The casts give the list a single element type, since the combined mask is already an int.
    for (const int mask : {int(CHG_LOCATION), int(CHG_ADMIN), CHG_LOCATION | CHG_ADMIN}) {
        CTransmitSequence t;
        Prepare(t, c, mask);
        // The device is addressed by its MAC here. The same location write goes through by IP in
        // LocationOnlyIsOneWriteWithoutWaitOrConfirmation, so it is the MAC that makes these
        // changes impossible.
        t.m_pMacAddress = c.mac;
        t.m_strLocation = "Back office";
        t.m_strAdminName = "Kim";
        EXPECT_EQ(Run(t), NCF_ERR_SHORT) << mask;
        EXPECT_EQ(TransmitMessageFor(t.m_nResult).nMessageId, 20024);
        EXPECT_EQ(t.m_bAnimating.load(), 0);
    }
    // A model name without the record that names the printer has nothing to address.
    CTransmitSequence t;
    // m_pModelNameTarget is left unset on purpose; ModelNameIsWrittenForTheTargetsMacAndConfirmed
    // sets it and succeeds.
    Prepare(t, c, CHG_MODEL_NAME);
    t.m_strModelName = "QX-210";
    EXPECT_EQ(Run(t), NCF_ERR_SHORT);
    // Checked once at the end, this covers all four runs, as they share one device.
    EXPECT_TRUE(Requests("dev0").empty()) << "nothing was sent";
    EXPECT_FALSE(Selected().wFlags & PIF_MARKED);
}

TEST_F(TransmitNetwork, DeviceLostBetweenUnlockAndResetFailsThenASecondAttemptWorks)
{
    struct Row {
        const char* why;
        sim::Faults faults;
    } rows[] = {
        // Requests: 1 lock state, 2 unlock, 3 factory default.
        {"restarts by itself on the reset",
         [] {
             sim::Faults f;
             f.restartAt = 3;
             return f;
         }()},
        {"goes silent for the reset and its resend",
         [] {
             // Silence for requests 3 and 4 covers the reset and its single resend, given the two
             // tries set below. With a third try the reset would get through and the first attempt
             // would not fail.
             sim::Faults f;
             f.silentAt = 3;
             f.silentCount = 2;
             return f;
         }()},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        auto c = Board();
        c.faults = row.faults;
        StartDevices({c});
        const STPRINTER_INFO before = NetworkRecord(c, ToNetwork(c.address));
        SelectRecord(before, PATH_WIRED_LAN);
        // Set anew in each row, because the settings belong to the library and the confirmation of
        // the row before leaves them at 3 and 4.
        NCFSetMaxTimeout(1);
        NCFSetMaxRetry(2);  // one resend, whatever an earlier confirmation left

        CTransmitSequence first;
        Prepare(first, c, CHG_FACTORY_DEFAULT);
        const int failed = Run(first);
        // The exact code may differ with the fault, so only two things are ruled out: success, and
        // "not found again", which would mean that the write had gone through.
        EXPECT_NE(failed, NCF_OK);
        EXPECT_NE(failed, TRANSMIT_NOT_FOUND_AGAIN);
        EXPECT_TRUE(TransmitMessageFor(failed).bError);
        EXPECT_EQ(server().device("dev0").State().factoryResets, 0u);
        EXPECT_TRUE(clock.longSleeps().empty()) << "no restart wait after a failed write";
        EXPECT_EQ(Selected().wFlags, before.wFlags) << "the store claims nothing";
        EXPECT_EQ(Count("dev0", kNicInfo), 0u);

        // Whatever the device went through, it answers again by now.
        server().WaitForRestarts("dev0", row.faults.restartAt ? 1 : 0, 5000);
        // In the first row the fault itself has caused one restart, so the reset's is the second;
        // in the silent row the device has not restarted yet and the reset's is the first.
        clock.onLongSleep = [&] { WaitForRestartsOf("dev0", row.faults.restartAt ? 2 : 1); };
        CTransmitSequence second;
        Prepare(second, c, CHG_FACTORY_DEFAULT);
        // 100 for the write, 120 for the confirmation and 400 for the wait of 40 s, at the same 10
        // units a second as the 200 units for 20 s after a TCP/IP change.
        EXPECT_EQ(second.m_nProgressMax, 620);
        EXPECT_EQ(Run(second), NCF_OK);
        EXPECT_EQ(server().device("dev0").State().factoryResets, 1u);
        // Nothing readable tells a factory default: the device was seen silent, then back.
        EXPECT_LT(clock.NowMs(), 40000u) << "confirmed once it answered again, not after 40 s";
        EXPECT_EQ(second.m_nProgressTarget.load(), 620u) << "the bar at its end";
        EXPECT_TRUE(Selected().wFlags & PIF_REACHABLE);
        EXPECT_FALSE(Selected().wFlags & PIF_MARKED);
        server().Stop();
        clock.onLongSleep = nullptr;
        clock.Clear();
    }
}

TEST_F(TransmitNetwork, DeviceThatDoesNotComeBackIsMarked)
{
    // No onLongSleep hook is set here: it would wait for a restart that does not end within its 5
    // s. The sequence's budget passes on the clock at once, while the device's 60 s run in real
    // time.
    auto c = Board();
    c.restartMs = 60000;  // still restarting when it is looked for
    StartDevices({c});
    SelectRecord(NetworkRecord(c, ToNetwork(c.address)), PATH_WIRED_LAN);
    CTransmitSequence t;
    Prepare(t, c, CHG_TCPIP);
    t.m_tcpip = ManualAddress(c.address);
    ASSERT_EQ(Run(t), TRANSMIT_NOT_FOUND_AGAIN);
    EXPECT_EQ(TransmitMessageFor(t.m_nResult).nMessageId, 20029);
    // The write itself was accepted, so the message is shown without the error icon although the
    // result is negative.
    EXPECT_FALSE(TransmitMessageFor(t.m_nResult).bError);
    EXPECT_TRUE(Selected().wFlags & PIF_MARKED);
    EXPECT_EQ(Selected().NicInfo.dwIPAddress, ToNetwork(c.address)) << "the record is otherwise as it was";
    // These two are settings of the whole library and outlast the run; a test that depends on
    // shorter waits has to set its own, as the factory default test does.
    EXPECT_EQ(NCFGetMaxTimeout(), 3) << "the confirmation's wait stays";
    EXPECT_EQ(NCFGetMaxRetry(), 4);
}

// From 0 down to -11 the message number is 20018 minus the result, so -6 gives 20024. Of the
// failures only -11 has no error icon. -12, which has no message of its own, gets the same entry
// as -255.
TEST(TransmitMessages, EveryResultHasItsEntryAndIcon)
{
    struct Row {
        int result, message;
        bool error;
    } rows[] = {
        {0, 20018, false},  {-1, 20019, true},   {-2, 20020, true},   {-3, 20021, true},  {-4, 20022, true},
        {-5, 20023, true},  {-6, 20024, true},   {-7, 20025, true},   {-8, 20026, true},  {-9, 20027, true},
        {-10, 20028, true}, {-11, 20029, false}, {-255, 20030, true}, {-12, 20030, true},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(TransmitMessageFor(row.result).nMessageId, row.message) << row.result;
        EXPECT_EQ(TransmitMessageFor(row.result).bError, row.error) << row.result;
    }
}

// The two threads of the dialog: the bar animates while the transmission runs, only ever
// forward, and ends at its maximum. Run under ThreadSanitizer (label tsan).
TEST_F(TransmitNetwork, ProgressThreadFollowsTheTransmitThread)
{
    const auto c = Board();
    StartDevices({c});
    SelectRecord(NetworkRecord(c, ToNetwork(c.address)), PATH_WIRED_LAN);
    clock.onLongSleep = [&] { WaitForRestartsOf("dev0", 1); };
    CTransmitSequence t;
    Prepare(t, c, CHG_TCPIP);
    t.m_tcpip = ManualAddress(c.address);

    // The bar's own clock: a unit takes a millisecond.
    struct FastClock : kestrone::IClock {
        uint64_t NowMs() override { return 0; }
        // A real millisecond lets the transmit thread get on. The bar needs a clock of its own, as
        // its sleeps on the fixture's would move the sequence's time and mix with the recorded
        // sleeps.
        void SleepMs(uint32_t) override { std::this_thread::sleep_for(std::chrono::milliseconds(1)); }
    } barClock;
    // Only the bar thread writes to this, and the test reads it after the join, so it needs no
    // lock.
    std::vector<int> shown;
    std::thread bar([&] { t.AnimateProgress([&](int pos, int max) { shown.push_back(pos); }, barClock); });
    // 1 is not a result of the sequence, so it would show if the thread never stored one.
    int result = 1;
    std::thread work([&] { result = Run(t); });
    work.join();
    bar.join();

    EXPECT_EQ(result, NCF_OK);
    ASSERT_FALSE(shown.empty());
    // Equal neighbours pass: the bar may report the same position twice but must not step back.
    EXPECT_TRUE(std::is_sorted(shown.begin(), shown.end())) << "the bar never goes back";
    // 100 for the write, 200 for the wait and 120 for the confirmation.
    EXPECT_EQ(shown.back(), 420);
}

TEST_F(TransmitNetwork, TransmitThreadThatEndsAtOnceStillStopsTheBar)
{
    CTransmitSequence t;
    g_printerList.m_nSelPathType = 7;  // no such path: -6 at once
    t.m_nChangeMask = CHG_LOCATION;
    t.BeginProgress();
    std::atomic<int> reports{0};
    // The transmit thread is done before the progress thread starts.
    std::thread work([&] { EXPECT_EQ(Run(t), NCF_ERR_SHORT); });
    // The join before the bar thread is created fixes the order that this test is about: the
    // animation flag is already down when AnimateProgress begins.
    work.join();
    struct FastClock : kestrone::IClock {
        uint64_t NowMs() override { return 0; }
        void SleepMs(uint32_t) override {}
    } barClock;
    std::thread bar([&] { t.AnimateProgress([&](int, int) { ++reports; }, barClock); });
    bar.join();
    // Even with the run over, AnimateProgress takes its first step before it sees the end, then
    // reports the maximum. A bar that waited to see the run start would never return.
    EXPECT_EQ(reports.load(), 2) << "one step, then the bar at its maximum";
    // The list is global and outlives this test, so the path that does not exist must not stay
    // selected.
    g_printerList.m_nSelPathType = PATH_WIRED_LAN;
}

TEST_F(TransmitNetwork, ModelNameIsWrittenForTheTargetsMacAndConfirmed)
{
    const auto c = Board();
    StartDevices({c});
    const STPRINTER_INFO record = NetworkRecord(c, ToNetwork(c.address));
    SelectRecord(record, PATH_WIRED_LAN);
    CTransmitSequence t;
    Prepare(t, c, CHG_MODEL_NAME);
    t.m_strModelName = "QX-210";
    // The sequence takes the printer's MAC from this record through a pointer, so the record must
    // live until the run is over.
    t.m_pModelNameTarget = &record;
    ASSERT_EQ(Run(t), NCF_OK);
    EXPECT_EQ(server().device("dev0").State().settings.board.printerModel, "QX-210");
    EXPECT_TRUE(clock.longSleeps().empty()) << "no restart after a model name";
    // Exactly one, unlike after a TCP/IP change: the device does not restart, so the first ask is
    // answered.
    EXPECT_EQ(Count("dev0", kNicInfo, 'P'), 1u) << "but the device is confirmed";
    EXPECT_EQ(t.m_nProgressTarget.load(), 100u + 120u);
}

// A session that defers the library's pause after the restart (a run over many devices):
// the write's stretch ends with that pause as its wait, which the library did not sleep and
// which a stop does not end; a stop meanwhile ends the run before the device is looked for.
TEST_F(TransmitNetwork, ADeferringSessionGetsTheLibrarysPauseAsTheFirstWait)
{
    // The sequence asks this object whether to stop. A plain bool is enough because the test
    // drives the sequence from its own thread.
    class Stops final : public ITransmitSignals {
    public:
        void WriteBegins() override {}
        void WriteEnded() override {}
        bool StopRequested() override { return stop; }
        bool stop = false;
    };
    const struct {
        const char* why;
        bool stopInPause;
        int result;
        size_t looks;  // by MAC
    } cases[] = {
        {"waited out, then looked for and found", false, NCF_OK, 1},
        {"a stop during the pause", true, TRANSMIT_NOT_FOUND_AGAIN, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        const auto board = Board();
        const std::string moved = TestAddress(1);
        StartDevices({board});
        SelectRecord(NetworkRecord(board, ToNetwork(moved)), PATH_WIRED_LAN);
        clock.onLongSleep = [&] { WaitForRestartsOf("dev0", 1); };
        clock.Clear();
        CTransmitSequence t;
        Prepare(t, board, CHG_TCPIP);
        t.m_tcpip = ManualAddress(moved);
        // Run() would do this, but here the test steps the sequence through Advance() itself and
        // so has to hand it the target first.
        TakeSelectedTarget(g_printerList, t.m_target);
        Stops stops;
        t.m_pSignals = &stops;
        ncf::Session session;
        session.deferRestartPause = true;
        // Makes the session the current one until the end of the row, so it has to be in place
        // before the first Advance(), which does the write.
        const ncf::ScopedSession current(session);

        // Advance() works up to the next wait and returns it without sleeping; an empty result
        // means the run is over. The caller has to let the time pass before it calls again.
        const std::optional<TRANSMIT_WAIT> pause = t.Advance();
        ASSERT_TRUE(pause);
        EXPECT_EQ(pause->nMs, 5000u);
        // The device is restarting whether or not the user stops, so this wait has to be slept in
        // full.
        EXPECT_FALSE(pause->bEndsOnStop);
        EXPECT_TRUE(clock.sleeps().empty()) << "the library did not sleep";
        EXPECT_EQ(t.m_nWritesDone, 1);
        // Set after the write and before the pause is slept, so the sequence can notice the stop
        // only at the next Advance().
        stops.stop = c.stopInPause;
        // At 5000 ms this counts as a long sleep, so the hook holds it until the device has really
        // restarted.
        clock.SleepMs(pause->nMs);
        for (std::optional<TRANSMIT_WAIT> wait = t.Advance(); wait; wait = t.Advance())
            clock.SleepMs(wait->nMs);
        // A stopped run still ends as "not found again", because the write was done but nobody has
        // looked for the device since.
        EXPECT_EQ(t.m_nResult, c.result);
        EXPECT_EQ(t.m_bStopped, c.stopInPause);
        // Only whether there were looks is compared, not how many, since a request may be sent
        // more than once.
        EXPECT_EQ(Count("dev0", kNicInfo, 'P') > 0, c.looks > 0);
        // stops is declared after t and is destroyed before it, so t must not keep the pointer.
        t.m_pSignals = nullptr;
        server().Stop();
    }
}
