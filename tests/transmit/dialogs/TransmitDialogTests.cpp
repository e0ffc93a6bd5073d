// The password dialogs and the transmit dialog, offscreen, driven with keys and clicks; the
// transmit dialog against a simulated device.
#include <QApplication>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <thread>

#include "ExpectedMessageBoxes.h"
#include "ScriptedReadingsDevice.h"
#include "SignalAtUnlock.h"
#include "TransmitFixture.h"
#include "editor/PasswordDialogs.h"
#include "editor/TransmitSettings.h"
#include "toolkit/ControlIds.h"
#include "toolkit/StringFormat.h"
#include "toolkit/StringTable.h"

using namespace testsupport;
using namespace transmittest;
using kestrone::MessageIcon;
using kestrone::testing::ExpectedMessageBoxes;

namespace {

// Loaded on the first call and shared by the tests. Being static, the table outlives the dialogs
// that are given a pointer to it.
const CStringTable& English()
{
    static CStringTable table;
    if (!table.IsLoaded())
        table.Load(QStringLiteral(KESTRONE_SOURCE_RESOURCES "/EN/String.ini"));
    return table;
}

// Callers use the result unchecked, so the id must name a control of type T in that window; the
// expectation puts the id of a missing one in the test's output.
template <class T = QWidget>
T* Control(const QWidget* window, int id)
{
    T* control = kestrone::FindControlAs<T>(window, id);
    EXPECT_NE(control, nullptr) << "control " << id;
    return control;
}

void Click(const QWidget* window, int id) { QTest::mouseClick(Control<QPushButton>(window, id), Qt::LeftButton); }

// Clears the field first because key clicks insert at the cursor: "edited" typed after "first"
// would otherwise leave both words. Going through key events keeps the field's own input limits in
// force.
void Type(const QWidget* window, int id, const QString& text)
{
    QLineEdit* edit = Control<QLineEdit>(window, id);
    edit->clear();
    QTest::keyClicks(edit, text);
}

// A password prompt whose change dialog the test fills in.
class DrivenPassword : public CPassword {
public:
    using CPassword::CPassword;
    // Runs while the change dialog is open, before its OK is clicked. It must be set before button
    // 1064 is clicked, since calling an empty std::function throws.
    std::function<void(CChangePasswd&)> fill;
    QString shownOld, shownNew, shownConfirm;
    // Takes the place of a modal run, so the click on 1064 returns only when the change dialog is
    // done with. The three texts are read before `fill` alters them, which makes them the values
    // the prompt passed in.
    int RunChangeDialog(CChangePasswd& dialog) override
    {
        dialog.show();
        shownOld = Control<QLineEdit>(&dialog, 1076)->text();
        shownNew = Control<QLineEdit>(&dialog, 1045)->text();
        shownConfirm = Control<QLineEdit>(&dialog, 1046)->text();
        fill(dialog);
        Click(&dialog, 1);
        // A dialog still visible has refused its OK, for example over two differing entries, and
        // that counts as Rejected.
        return dialog.isVisible() ? QDialog::Rejected : dialog.result();
    }
};

}  // namespace

TEST(PasswordDialogs, OkKeepsThePasswordUnlessANewOneWasChosen)
{
    DrivenPassword prompt(&English());
    prompt.show();
    EXPECT_EQ(prompt.windowTitle(), "Password");
    EXPECT_EQ(Control<QLineEdit>(&prompt, 1075)->echoMode(), QLineEdit::Password);
    EXPECT_EQ(Control<QLineEdit>(&prompt, 1075)->maxLength(), 32);

    Type(&prompt, 1075, "first");
    prompt.fill = [](CChangePasswd& change) {
        for (int id : {1076, 1045, 1046}) {
            EXPECT_EQ(Control<QLineEdit>(&change, id)->echoMode(), QLineEdit::Password);
            EXPECT_EQ(Control<QLineEdit>(&change, id)->maxLength(), 32);
        }
        Type(&change, 1045, "chosen");
        Type(&change, 1046, "chosen");
    };
    Click(&prompt, 1064);
    EXPECT_EQ(prompt.shownOld, "first");
    EXPECT_EQ(prompt.shownNew, "");
    EXPECT_EQ(prompt.m_bPasswordChanged, 1);
    EXPECT_TRUE(Control<QPushButton>(&prompt, 1)->isDefault());

    // The password typed again; the change dialog opened again shows the chosen one.
    Type(&prompt, 1075, "edited");
    // Fills in nothing, so OK is clicked on the values shown. The earlier choice must survive
    // this: "chosen" stays the new password although the old one is now "edited".
    prompt.fill = [](CChangePasswd&) {};
    Click(&prompt, 1064);
    EXPECT_EQ(prompt.shownOld, "edited");
    EXPECT_EQ(prompt.shownNew, "chosen");
    EXPECT_EQ(prompt.shownConfirm, "chosen");
    Click(&prompt, 1);
    EXPECT_EQ(prompt.result(), QDialog::Accepted);
    EXPECT_EQ(prompt.m_strPassword, "edited");
    EXPECT_EQ(prompt.m_strNewPassword, "chosen");

    // Without a visit to the change dialog the new password must equal the typed one, because both
    // are handed on.
    CPassword plain(&English());
    plain.show();
    Type(&plain, 1075, "same");
    Click(&plain, 1);
    EXPECT_EQ(plain.m_strPassword, "same");
    EXPECT_EQ(plain.m_strNewPassword, "same") << "the device keeps its password";
}

TEST(PasswordDialogs, MismatchShows20004WithTheNewPasswordSelected)
{
    ExpectedMessageBoxes boxes;
    // Registered before the click, because the box comes up while the click is still being
    // handled.
    boxes.Expect(English().GetString(20004), MessageIcon::Exclamation);
    CChangePasswd change(&English());
    change.show();
    // A widget reports focus only in the active window, so hasFocus below depends on this.
    QApplication::setActiveWindow(&change);
    Type(&change, 1045, "Secret");
    Type(&change, 1046, "secret");  // differs only in letter case
    Click(&change, 1);
    EXPECT_TRUE(boxes.AllShown());
    EXPECT_TRUE(change.isVisible()) << "the dialog stays open";
    QLineEdit* edit = Control<QLineEdit>(&change, 1045);
    EXPECT_TRUE(edit->hasFocus());
    EXPECT_EQ(edit->selectedText(), "Secret");

    // Only the confirmation is typed again; the new password still holds "Secret" from the first
    // attempt, so the two now match.
    Type(&change, 1046, "Secret");
    Click(&change, 1);
    EXPECT_EQ(change.result(), QDialog::Accepted);
    EXPECT_EQ(change.m_strNewPassword, "Secret");
}

TEST(PasswordDialogs, FactoryResetPromptCannotChangeThePassword)
{
    CPassword prompt(&English());
    prompt.m_bAllowChange = 0;
    prompt.show();
    EXPECT_FALSE(Control<QPushButton>(&prompt, 1064)->isEnabled());
}

namespace {

const char* const kPassword = "Dlg-pw-6610";

// Runs the whole dialog against a simulated board. A test first starts the board, which fills
// `config`, then sets up the sequence with Address or MoveTo, which read the address from it, and
// queues the prompt answers before exec. Expected boxes must be registered before exec too, as it
// returns only when the run is over.
class TransmitDialog : public TransmitFixture {
protected:
    void StartBoard()
    {
        config = Device(0);
        config.settings.password = kPassword;
        config.settings.location = "Front desk";
        config.restartMs = 200;
        StartDevices({config});
        SelectRecord(NetworkRecord(config, ToNetwork(config.address)), PATH_WIRED_LAN);
    }
    void Address(CTransmitSettings& dialog, int mask)
    {
        dialog.m_sequence.m_nChangeMask = mask;
        dialog.m_sequence.m_dwAddress = ToNetwork(config.address);
        dialog.m_sequence.m_strLocation = "Back office";
    }
    // Answers the prompts in turn: a password, or Cancel for an empty optional.
    void Answer(CTransmitSettings& dialog, std::vector<std::optional<QString>> answers)
    {
        // The answers are captured by value because the prompt runs later, inside exec, when
        // Answer has long returned.
        dialog.m_runPasswordPrompt = [this, answers](CPassword& prompt) {
            prompts.push_back(prompt.m_bAllowChange);
            // The number of prompts so far picks the answer: the second prompt has i = 1 and takes
            // answers[1]. The count belongs to the test, so it would carry on into a second
            // dialog.
            const size_t i = prompts.size() - 1;
            // A prompt beyond the list is cancelled as well, so an unexpected one ends the dialog
            // instead of asking forever. The cast gives both returns of the lambda the same type,
            // int.
            if (i >= answers.size() || !answers[i])
                return int(QDialog::Rejected);
            prompt.show();
            Type(&prompt, 1075, *answers[i]);
            Click(&prompt, 1);
            return prompt.result();
        };
    }
    // Asks the dialog to move the selected board to `moved` with the password; with
    // `beforeKnown` the sequence is given the settings as read before the write.
    void MoveTo(CTransmitSettings& dialog, const std::string& moved, bool beforeKnown)
    {
        Address(dialog, CHG_TCPIP);
        CTransmitSequence& s = dialog.m_sequence;
        s.m_tcpip.wIPMethod = 0x8000;
        s.m_tcpip.dwIPAddress = ToNetwork(moved);
        s.m_tcpip.dwSubnetMask = ToNetwork("255.255.255.0");
        s.m_target.bBeforeKnown = beforeKnown;
        // Copied only after the new values are set, then given the old address, so that the
        // address is the one difference between before and after. The copy is made even when
        // bBeforeKnown is false; the flag tells the two cases apart.
        s.m_target.tcpipBefore = s.m_tcpip;
        s.m_target.tcpipBefore.dwIPAddress = ToNetwork(config.address);
        Answer(dialog, {QString(kPassword)});
    }
    // A move to TestAddress(1) through the dialog; how often the device was asked by MAC.
    size_t RunAddressChange(bool beforeKnown)
    {
        StartBoard();
        const std::string moved = TestAddress(1);
        // Replaces the record StartBoard selected with one that already has the new address, while
        // m_dwAddress stays the address the board answers at until it is moved.
        SelectRecord(NetworkRecord(config, ToNetwork(moved)), PATH_WIRED_LAN);
        // Ties a long sleep on the test clock to the simulated restart, so that the search after
        // it does not run ahead of the board.
        clock.onLongSleep = [&] { WaitForRestartsOf("dev0", 1); };
        ExpectedMessageBoxes boxes;
        boxes.Expect(English().GetString(20018), MessageIcon::Information);
        CTransmitSettings dialog(&English(), &g_printerList);
        MoveTo(dialog, moved, beforeKnown);

        EXPECT_EQ(dialog.exec(), QDialog::Accepted);
        EXPECT_TRUE(boxes.AllShown());
        EXPECT_EQ(Selected().NicInfo.dwIPAddress, ToNetwork(moved));
        EXPECT_EQ(Control<QProgressBar>(&dialog, 1044)->maximum(), 420);
        EXPECT_EQ(Control<QProgressBar>(&dialog, 1044)->value(), 420);
        // The number of identity requests tells the callers how the board was found: 1 means the
        // first look was enough, more means it was looked for repeatedly.
        return Count("dev0", kNicInfo, 'P');
    }
    sim::DeviceConfig config;
    std::vector<int> prompts;  // m_bAllowChange of each prompt
};

}  // namespace

TEST_F(TransmitDialog, WrongPasswordIsShownAndAskedAgain)
{
    StartBoard();
    ExpectedMessageBoxes boxes;
    boxes.Expect(English().GetString(20026), MessageIcon::Stop);
    boxes.Expect(English().GetString(20018), MessageIcon::Information);
    CTransmitSettings dialog(&English(), &g_printerList);
    Address(dialog, CHG_LOCATION);
    // Both attempts happen within one exec: the first password is refused and box 20026 shown,
    // then the prompt comes again and the second password lets the write through to box 20018.
    Answer(dialog, {QString("wrong"), QString(kPassword)});

    EXPECT_EQ(dialog.exec(), QDialog::Accepted);
    EXPECT_TRUE(boxes.AllShown());
    EXPECT_EQ(prompts, (std::vector<int>{1, 1}));
    EXPECT_EQ(dialog.m_nResult, 0);
    EXPECT_EQ(server().device("dev0").State().settings.location, "Back office");
    EXPECT_EQ(dialog.windowTitle(), "Sending Settings");
    EXPECT_EQ(Control<QProgressBar>(&dialog, 1044)->value(), 420);
}

TEST_F(TransmitDialog, CancelAtTheRepeatedPromptEndsWithCancelAndKeepsTheEntries)
{
    StartBoard();
    ExpectedMessageBoxes boxes;
    boxes.Expect(English().GetString(20026), MessageIcon::Stop);
    CTransmitSettings dialog(&English(), &g_printerList);
    Address(dialog, CHG_FACTORY_DEFAULT);
    // The empty optional cancels the second prompt. No success box is registered, and the reset
    // count of 0 below shows that the refused password changed nothing on the board.
    Answer(dialog, {QString("wrong"), std::nullopt});

    EXPECT_EQ(dialog.exec(), QDialog::Rejected);
    EXPECT_EQ(prompts, (std::vector<int>{0, 0})) << "no password change with a factory reset";
    EXPECT_EQ(dialog.m_sequence.m_nChangeMask, CHG_FACTORY_DEFAULT);
    EXPECT_EQ(server().device("dev0").State().factoryResets, 0u);
}

TEST_F(TransmitDialog, NoCloseBoxAndEnterAndEscapeDoNothing)
{
    // No board is started here; the one prompt is cancelled, so the dialog ends without a write.
    CTransmitSettings dialog(&English(), &g_printerList);
    EXPECT_FALSE(dialog.windowFlags() & Qt::WindowCloseButtonHint);
    EXPECT_FALSE(dialog.windowFlags() & Qt::WindowSystemMenuHint);
    Answer(dialog, {std::nullopt});
    dialog.show();
    QTest::keyClick(&dialog, Qt::Key_Escape);
    QTest::keyClick(&dialog, Qt::Key_Return);
    dialog.close();
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_TRUE(prompts.empty()) << "the start is queued";
    // Lets the event loop run, which delivers the queued start; until then the dialog had to
    // withstand the keys and close().
    QTRY_VERIFY(!dialog.isVisible());  // the prompt, cancelled, ends it
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
}

// A new address: the device restarts and is found again there. Without the settings as
// read before the write, its values cannot tell the restart, and it is looked for through
// the whole 20 s; with them (as the sheet gives them), a device back with its new address
// when first looked for ends the run there, and the bar jumps to its end.
TEST_F(TransmitDialog, AddressChangeRestartsAndIsFoundAgain)
{
    EXPECT_GT(RunAddressChange(false), 1u) << "looked for through the restart wait, then confirmed";
}

TEST_F(TransmitDialog, BackWithTheNewValuesTheBarJumpsToItsEnd)
{
    EXPECT_EQ(RunAddressChange(true), 1u) << "confirmed at the first look after the library's 5 s";
}

// A device that comes back but goes on reporting its old address is looked for through the
// whole wait, confirmed as before, and the message names the setting it does not report.
TEST_F(TransmitDialog, BackWithOtherValuesTheMessageNamesThem)
{
    // Set up by hand instead of with StartBoard, because the board has to be a
    // ScriptedReadingsDevice.
    config = Device(0);
    config.settings.password = kPassword;
    config.restartMs = 200;
    // ToNetwork yields network byte order and the script returns host order, hence the ntohl. The
    // script ignores its argument, so each reading gives the old address even after the write.
    const uint32_t old = ntohl(ToNetwork(config.address));
    std::vector<std::unique_ptr<sim::SimDevice>> devices;
    devices.push_back(std::make_unique<testsupport::ScriptedReadingsDevice>(config, [old](int) { return old; }));
    StartDevices(std::move(devices));
    const std::string moved = TestAddress(1);
    SelectRecord(NetworkRecord(config, ToNetwork(moved)), PATH_WIRED_LAN);
    clock.onLongSleep = [&] { WaitForRestartsOf("dev0", 1); };
    ExpectedMessageBoxes boxes;
    // One box carries both texts: the success message, a line break, and entry 20062 with the
    // setting's name put in. The run is still Accepted.
    boxes.Expect(English().GetString(20018) + QLatin1Char('\n') +
                     kestrone::FormatEntry(English().GetString(20062), {QStringLiteral("IP address")}),
                 MessageIcon::Information);
    CTransmitSettings dialog(&English(), &g_printerList);
    MoveTo(dialog, moved, true);
    EXPECT_EQ(dialog.exec(), QDialog::Accepted);
    EXPECT_TRUE(boxes.AllShown());
}

namespace {

// The program's own action on SIGTERM in the test below (the default would end the test).
std::atomic<bool> g_terminationActed{false};
// Does no more than store to an atomic, which the watching thread can read while the dialog is
// running.
void ActOnTermination(int) { g_terminationActed = true; }

}  // namespace

// SIGTERM is sent to this very process when the board is unlocked. Its action must wait until the
// lock request has closed the write window, and the dialog must still finish the write and report
// success.
TEST_F(TransmitDialog, TerminationDuringTheWriteActsOnceTheDeviceIsClosed)
{
    config = Device(0);
    config.settings.password = kPassword;
    config.settings.location = "Front desk";
    // Delayed replies stretch the time between unlock and lock, so that the signal can arrive
    // while the window is open.
    DelayLockReplies(config);
    StartDevices({config});
    SelectRecord(NetworkRecord(config, ToNetwork(config.address)), PATH_WIRED_LAN);
    struct sigaction act {
    }, saved{};
    act.sa_handler = ActOnTermination;
    // Must be in place before the dialog runs, and the saved action is put back only after the
    // watcher has been joined.
    sigaction(SIGTERM, &act, &saved);
    g_terminationActed = false;
    ExpectedMessageBoxes boxes;
    boxes.Expect(English().GetString(20018), MessageIcon::Information);
    CTransmitSettings dialog(&English(), &g_printerList);
    Address(dialog, CHG_LOCATION);
    Answer(dialog, {QString(kPassword)});

    // Starts as true so that a watcher that times out without seeing the lock fails the test
    // instead of passing it unnoticed.
    bool actedBeforeTheLock = true;
    // A thread of its own is needed because exec keeps this one busy until the run ends. It
    // samples the flag at the second lock-function request, the moment before which the action
    // must not have run.
    std::thread watch([&] {
        // The unlock, then the lock that closes the window.
        if (server().WaitForRequests("dev0", kLockFunction, 2, 20000, 'S'))
            actedBeforeTheLock = g_terminationActed.load();
    });
    {
        SignalAtUnlock signal(server(), "dev0", getpid(), SIGTERM);
        EXPECT_EQ(dialog.exec(), QDialog::Accepted);
        // Had no signal been sent, the checks below would prove nothing about the hold.
        EXPECT_TRUE(signal.sent());
    }
    // The join comes before actedBeforeTheLock is read: it is a plain bool written by the other
    // thread.
    watch.join();
    sigaction(SIGTERM, &saved, nullptr);
    EXPECT_FALSE(actedBeforeTheLock) << "the program's action waited for the device's window to close";
    EXPECT_TRUE(g_terminationActed) << "and came once it was closed";
    EXPECT_FALSE(server().device("dev0").State().windowOpen);
    EXPECT_EQ(server().device("dev0").State().settings.location, "Back office");
    EXPECT_TRUE(boxes.AllShown());
}
