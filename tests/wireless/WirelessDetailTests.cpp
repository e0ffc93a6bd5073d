// The wireless detail dialog offscreen: what the interface's detail capabilities enable, the
// authentication that belongs to WEP, the rate and density lists, the threshold checks as
// typed, and that the values of disabled controls come back as they were passed in. Also the
// way there: the page's detail button, OK and Cancel.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

#include <functional>
#include <vector>

#include "WirelessFixture.h"

namespace wirelesstest {
namespace {

using D = CWirelessDetail;

// The dialog with the detail values of a record, shown.
struct DetailUnderTest {
    // The record is loaded before the dialog is shown, so the clicks and keys that follow meet
    // filled controls. Without a second argument WEP counts as selected whatever the record's
    // bSecurity says, which leaves the authentication radios enabled.
    explicit DetailUnderTest(const NCF_WIRELESS_SETTINGS& r, bool wepSelected = true) : dialog(&Strings())
    {
        LoadDetailDialog(dialog, r, wepSelected);
        testsupport::ShowActive(dialog);
    }
    template <class T>
    T* Control(int id)
    {
        return testsupport::Control<T>(&dialog, id);
    }
    void Retype(int editId, const QString& text) { wirelesstest::Retype(&dialog, editId, text); }
    // Button 1 is OK and button 2 is Cancel. An OK that the threshold checks refuse leaves the
    // dialog visible, so tests look at result() or isVisible() before they draw conclusions from
    // Values().
    void PressOk() { testsupport::Click(Control<QWidget>(1)); }

    CWirelessDetail dialog;
};

// Each row loads set A with its own caps and ticks and compares eleven controls. The rule behind
// the rows: where the on/off choice is offered, the tick decides whether the value can be edited;
// where it is not, the value's own bit decides.
TEST(WirelessDetail, EnablesWhatTheDetailCapsOffer)
{
    struct Case {
        const char* why;
        uint8_t caps;
        int rtsOn, fragmentOn, roamingOn;
        // enabled: power check, its group, RTS check, RTS edit, RTS group, fragment check,
        // fragment edit, fragment group, roaming check, density list, roaming group
        std::vector<bool> enabled;
    };
    // The order must match the columns of `enabled`, because the loop pairs the two by index:
    // ids[3] is the RTS edit 1057 and is compared with enabled[3].
    const int ids[] = {1127, 1133, 1001, 1057, 1094, 1002, 1058, 1093, 1128, 1129, 1132};
    // For the RTS edit: 0x7F unticked gives disabled, 0x55 unticked gives enabled because there is
    // no check box to tick, and 0x2A ticked gives enabled although the value bit is clear. With
    // 0x00 the ticks are all set and still nothing is enabled.
    const Case cases[] = {
        {"everything offered, all ticked", 0x7F, 1, 1, 1, {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}},
        {"everything offered, nothing ticked", 0x7F, 0, 0, 0, {1, 1, 1, 0, 1, 1, 0, 1, 1, 0, 1}},
        {"values without the on/off choices", 0x55, 0, 0, 0, {1, 1, 0, 1, 1, 0, 1, 1, 0, 1, 1}},
        {"nothing offered", 0x00, 1, 1, 1, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"on/off choices without values", 0x2A, 1, 1, 1, {0, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        NCF_WIRELESS_SETTINGS r = SetA();
        r.bDetailCaps = c.caps;
        r.bRTSEnable = c.rtsOn;
        r.bFragmentEnable = c.fragmentOn;
        r.bRoamingEnable = c.roamingOn;
        DetailUnderTest t(r);
        for (size_t i = 0; i < std::size(ids); ++i)
            EXPECT_EQ(t.Control<QWidget>(ids[i])->isEnabled(), c.enabled[i]) << "control " << ids[i];
    }
}

// Set A offers everything (caps 0x7F), so the three check boxes can be clicked and the ticks alone
// decide here. The second click shows that the value follows the box in both directions after the
// dialog has been loaded.
TEST(WirelessDetail, TickingAChoiceEnablesItsValue)
{
    NCF_WIRELESS_SETTINGS r = SetA();
    r.bRTSEnable = 0;
    r.bFragmentEnable = 0;
    r.bRoamingEnable = 0;
    DetailUnderTest t(r);
    // Only the first pair spells out its type. The element type of the list is deduced from it,
    // and the plain braces after it convert to that type.
    for (auto [check, value] : {std::pair{1001, 1057}, {1002, 1058}, {1128, 1129}}) {
        EXPECT_FALSE(t.Control<QWidget>(value)->isEnabled()) << value;
        testsupport::Click(t.Control<QWidget>(check));
        EXPECT_TRUE(t.Control<QWidget>(value)->isEnabled()) << value;
        testsupport::Click(t.Control<QWidget>(check));
        EXPECT_FALSE(t.Control<QWidget>(value)->isEnabled()) << value;
    }
}

// The value that comes out is the radio's only if a radio was checked and enabled at OK; otherwise
// it is the one passed in. So 7 checks neither radio and leaves as 7, and without WEP a 1 leaves
// as 1 although open system is the radio shown.
TEST(WirelessDetail, AuthenticationBelongsToWep)
{
    struct Case {
        const char* why;
        bool wep;
        uint8_t passedIn;
        bool openChecked, sharedChecked, enabled;
        int choose;  // radio clicked before OK, 0 none
        uint8_t out;
    };
    const Case cases[] = {
        {"WEP, open system", true, 0, true, false, true, 0, 0},
        {"WEP, shared key", true, 1, false, true, true, 0, 1},
        {"WEP, shared key chosen", true, 0, true, false, true, D::IDC_AUTH_SHARED_KEY, 1},
        {"WEP, a value no radio stands for stays", true, 7, false, false, true, 0, 7},
        {"no WEP: open system shown, disabled, value kept", false, 1, true, false, false, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        NCF_WIRELESS_SETTINGS r = SetA();
        r.bAuthentication = c.passedIn;
        DetailUnderTest t(r, c.wep);
        EXPECT_EQ(t.Control<QRadioButton>(D::IDC_AUTH_OPEN_SYSTEM)->isChecked(), c.openChecked);
        EXPECT_EQ(t.Control<QRadioButton>(D::IDC_AUTH_SHARED_KEY)->isChecked(), c.sharedChecked);
        // 1095 has to be enabled and disabled together with the two radios.
        for (int id : {1095, D::IDC_AUTH_OPEN_SYSTEM, D::IDC_AUTH_SHARED_KEY})
            EXPECT_EQ(t.Control<QWidget>(id)->isEnabled(), c.enabled) << id;
        if (c.choose)
            testsupport::Click(t.Control<QWidget>(c.choose));
        t.PressOk();
        // In four of the five rows the expected value equals the one passed in, so the value alone
        // could not tell an accepted OK from a refused one.
        EXPECT_EQ(t.dialog.result(), QDialog::Accepted);
        EXPECT_EQ(t.dialog.Values().m_bAuthentication, c.out);
    }
}

// The rate list has one item per set bit of dwTxRateCaps, with text 10400 plus the bit number and
// the bit number as item data. Position and rate therefore differ as soon as a bit is missing.
TEST(WirelessDetail, RateAndDensityLists)
{
    NCF_WIRELESS_SETTINGS r = SetA();
    r.dwTxRateCaps = 0x11;  // bits 0 and 4 only
    // This is a rate number, not a list position: rate 4 is the second item here, so the current
    // index must be 1.
    r.bTxRate = 4;
    DetailUnderTest t(r);
    auto* rates = t.Control<QComboBox>(D::IDC_TX_RATE);
    ASSERT_EQ(rates->count(), 2);
    EXPECT_EQ(rates->itemText(0), Entry(10400));
    EXPECT_EQ(rates->itemText(1), Entry(10404));
    EXPECT_EQ(rates->itemData(1).toInt(), 4);
    EXPECT_EQ(rates->currentIndex(), 1);
    auto* density = t.Control<QComboBox>(D::IDC_DENSITY);
    ASSERT_EQ(density->count(), 3);
    EXPECT_EQ(density->itemText(2), Entry(10455));
    EXPECT_EQ(density->currentIndex(), 1);

    // One step up moves from rate 4 at index 1 to rate 0 at index 0; one step down moves the
    // density from 1, set A's value, to 2.
    rates->setFocus();
    QTest::keyClick(rates, Qt::Key_Up);
    density->setFocus();
    QTest::keyClick(density, Qt::Key_Down);
    t.PressOk();
    EXPECT_EQ(t.dialog.Values().m_bTxRate, 0);
    EXPECT_EQ(t.dialog.Values().m_bRoamingDensity, 2);

    // Set B offers thirteen rates, 10400 to 10412 in order.
    DetailUnderTest b(SetB());
    auto* bRates = b.Control<QComboBox>(D::IDC_TX_RATE);
    ASSERT_EQ(bRates->count(), 13);
    EXPECT_EQ(bRates->itemText(12), Entry(10412));
}

// The last two columns are what Values() holds after OK. In refused rows they are set A's 2000 and
// 2346, since a refused OK stores nothing. Both limits of each range are tried together with the
// first number beyond the upper one, and for fragmentation also the one below the lower.
TEST(WirelessDetail, ThresholdChecks)
{
    struct Case {
        const char* why;
        int edit;
        QString typed;
        QString message;  // empty: passes
        uint16_t rts, fragment;
    };
    // The texts are written out with their limits, so the finished message is compared and not
    // just the choice of string entry.
    const QString rtsRange = "Enter a value from 0 to 2347.";
    const QString fragmentRange = "Enter a value from 256 to 2346.";
    const Case cases[] = {
        {"RTS 2347 passes", 1057, "2347", "", 2347, 2346},
        {"RTS 0 passes", 1057, "0", "", 0, 2346},
        {"RTS 2348 is out of range", 1057, "2348", rtsRange, 2000, 2346},
        {"RTS empty", 1057, "", Entry(20011), 2000, 2346},
        {"RTS with a letter", 1057, "12a", Entry(20011), 2000, 2346},
        {"RTS with a sign", 1057, "-1", Entry(20011), 2000, 2346},
        {"fragmentation 256 passes", 1058, "256", "", 2000, 256},
        {"fragmentation 2346 passes", 1058, "2346", "", 2000, 2346},
        {"fragmentation 255 is out of range", 1058, "255", fragmentRange, 2000, 2346},
        {"fragmentation 2347 is out of range", 1058, "2347", fragmentRange, 2000, 2346},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        NCF_WIRELESS_SETTINGS r = SetA();
        // Set A has fragmentation off. Its edit would then be disabled and its value not examined,
        // and the 1058 rows would test nothing.
        r.bFragmentEnable = 1;
        DetailUnderTest t(r);
        // Power management cleared too: a refused OK takes none of the values, this one neither.
        testsupport::Click(t.Control<QWidget>(D::IDC_CHECK_POWER_MANAGEMENT));
        t.Retype(c.edit, c.typed);
        kestrone::testing::ExpectedMessageBoxes boxes;
        // The box has to be announced before OK is pressed, because it appears while the press is
        // still being handled. Rows that pass announce none.
        if (!c.message.isEmpty())
            boxes.Expect(c.message, MessageIcon::Exclamation);
        t.PressOk();
        EXPECT_TRUE(boxes.AllShown());
        EXPECT_EQ(t.dialog.isVisible(), !c.message.isEmpty());
        EXPECT_EQ(t.dialog.Values().m_wRTSThreshold, c.rts);
        EXPECT_EQ(t.dialog.Values().m_wFragmentThreshold, c.fragment);
        EXPECT_EQ(t.dialog.Values().m_bPowerSave, c.message.isEmpty() ? 0 : 1);
        if (!c.message.isEmpty()) {
            // After a refusal the focus is on the offending edit with its whole text selected, so
            // the next key replaces it. The text is still as typed, for example "12a": letters are
            // accepted while typing and rejected at OK.
            EXPECT_EQ(testsupport::FocusedControlId(), c.edit);
            EXPECT_EQ(t.Control<QLineEdit>(c.edit)->selectedText(), c.typed);
        }
    }
}

TEST(WirelessDetail, DisabledControlsKeepWhatWasPassedIn)
{
    // RTS cleared: its threshold is not examined. Nothing offered: every value as passed in,
    // even ones a check box could not show.
    NCF_WIRELESS_SETTINGS r = SetA();
    DetailUnderTest t(r);
    t.Retype(1057, "junk");
    // The box is cleared after the typing, because a disabled edit takes no keys. "junk" would be
    // refused at OK if the box were still ticked.
    testsupport::Click(t.Control<QWidget>(D::IDC_CHECK_RTS));
    t.PressOk();
    EXPECT_EQ(t.dialog.result(), QDialog::Accepted);
    EXPECT_EQ(t.dialog.Values().m_bRTSEnable, 0);
    EXPECT_EQ(t.dialog.Values().m_wRTSThreshold, 2000);

    NCF_WIRELESS_SETTINGS none = SetA();
    none.bDetailCaps = 0;
    // 5 is neither 0 nor 1, so a value read back from the check box would show up as a difference.
    none.bPowerSave = 5;
    none.bRoamingEnable = 1;
    none.bRoamingDensity = 2;
    none.wFragmentThreshold = 7;  // out of range, but not examined
    DetailUnderTest u(none);
    EXPECT_FALSE(u.Control<QWidget>(D::IDC_DENSITY)->isEnabled());
    u.PressOk();
    EXPECT_EQ(u.dialog.result(), QDialog::Accepted);
    EXPECT_EQ(u.dialog.Values().m_bPowerSave, 5);
    EXPECT_EQ(u.dialog.Values().m_bRTSEnable, 1);
    EXPECT_EQ(u.dialog.Values().m_bRoamingEnable, 1);
    EXPECT_EQ(u.dialog.Values().m_bRoamingDensity, 2);
    EXPECT_EQ(u.dialog.Values().m_wFragmentThreshold, 7);
    EXPECT_EQ(u.dialog.Values().m_wRTSThreshold, 2000);
}

TEST(WirelessDetail, FitsTheMainWindowsSizeInEveryLanguage)
{
    for (const char* language : {"JA", "EN", "SC", "TC", "DE", "ES", "FR", "IT", "NL", "PT", "RU"}) {
        for (const NCF_WIRELESS_SETTINGS& r : {SetA(), SetB()}) {
            CWirelessDetail dialog(&Strings(language));
            // This overload derives the WEP state from the record: set A has security 1 and loads
            // with WEP, set B has 3 and loads without, so both states are measured.
            LoadDetailDialog(dialog, r);
            testsupport::ShowActive(dialog);
            EXPECT_LE(dialog.frameGeometry().width(), 640) << language;
            EXPECT_LE(dialog.frameGeometry().height(), 480) << language;
        }
    }
}

// Runs `inDialog` on the detail dialog once the page's button has opened it.
void WithDetailDialog(PageUnderTest& t, const std::function<void(CWirelessDetail&)>& inDialog)
{
    bool ran = false;
    // The click below returns only when the modal dialog has closed, so the work on the dialog is
    // queued first and runs inside the dialog's own event loop. The captured references stay valid
    // for that time.
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<CWirelessDetail*>(QApplication::activeModalWidget());
        // A failed ASSERT leaves only this lambda, not the test. `ran` then stays false, and the
        // check after the click reports it as well.
        ASSERT_NE(dialog, nullptr) << "the detail dialog did not open";
        ran = true;
        inDialog(*dialog);
        // If `inDialog` left the dialog open, for instance after a failed check, it is closed
        // here; otherwise the click that opened it would never return.
        if (dialog->isVisible())
            dialog->reject();
    });
    t.ClickOn(CWirelessProp::IDC_WIRELESS_DETAIL_SETTING);
    EXPECT_TRUE(ran);
}

// Both rounds make the same three changes in the dialog and differ only in the button pressed.
// After Cancel the page must still collect set A's values.
TEST(WirelessDetail, PageTakesTheValuesBackOnOkOnly)
{
    for (bool ok : {true, false}) {
        SCOPED_TRACE(ok ? "OK" : "Cancel");
        PageUnderTest t(SetA());
        WithDetailDialog(t, [&](CWirelessDetail& d) {
            EXPECT_EQ(d.Values().m_bTxRate, 3);
            EXPECT_EQ(d.Values().m_wRTSThreshold, 2000);
            // WEP selected on the page and every detail offered (caps 0x7F): all choices open.
            for (int id : {D::IDC_AUTH_OPEN_SYSTEM, D::IDC_AUTH_SHARED_KEY, D::IDC_CHECK_POWER_MANAGEMENT,
                           D::IDC_CHECK_RTS, D::IDC_CHECK_ROAMING, D::IDC_CHECK_FRAGMENT})
                EXPECT_TRUE(testsupport::Control<QWidget>(&d, id)->isEnabled()) << id;
            testsupport::Click(testsupport::Control<QWidget>(&d, D::IDC_CHECK_POWER_MANAGEMENT));
            testsupport::Click(testsupport::Control<QWidget>(&d, D::IDC_AUTH_OPEN_SYSTEM));
            auto* rts = testsupport::Control<QLineEdit>(&d, D::IDC_RTS_THRESHOLD);
            // End puts the cursor behind 2000 and Backspace makes it 200, which lies within 0 to
            // 2347, so OK is not refused.
            QTest::mouseClick(rts, Qt::LeftButton);
            QTest::keyClick(rts, Qt::Key_End);
            QTest::keyClick(rts, Qt::Key_Backspace);
            testsupport::Click(testsupport::Control<QWidget>(&d, ok ? 1 : 2));
        });
        const NCF_WIRELESS_SETTINGS out = t.Collect();
        EXPECT_EQ(out.bPowerSave, ok ? 0 : 1);
        EXPECT_EQ(out.bAuthentication, ok ? 0 : 1);
        EXPECT_EQ(out.wRTSThreshold, ok ? 200 : 2000);
    }
}

TEST(WirelessDetail, AuthenticationIsWrittenOnlyWithWep)
{
    // Shared key chosen while WEP was selected; after a switch to WPA the page writes 0 and
    // the dialog shows open system, disabled.
    PageUnderTest t(SetA());
    t.ClickOn(CWirelessProp::IDC_SEC_WPA);
    EXPECT_EQ(t.Collect().bAuthentication, 0);
    WithDetailDialog(t, [](CWirelessDetail& d) {
        EXPECT_FALSE(testsupport::Control<QRadioButton>(&d, D::IDC_AUTH_SHARED_KEY)->isEnabled());
        EXPECT_TRUE(testsupport::Control<QRadioButton>(&d, D::IDC_AUTH_OPEN_SYSTEM)->isChecked());
        EXPECT_FALSE(testsupport::Control<QRadioButton>(&d, D::IDC_AUTH_OPEN_SYSTEM)->isEnabled());
        // OK rather than Cancel: the page takes the values back, and the disabled radios must
        // return the 1 passed in, not the open system they show.
        testsupport::Click(testsupport::Control<QWidget>(&d, 1));
    });
    // The page keeps the chosen 1 in its member while Collect writes 0, which is why going back to
    // WEP brings shared key back.
    EXPECT_EQ(t.page->m_bAuthentication, 1);
    EXPECT_EQ(t.Collect().bAuthentication, 0);
    t.ClickOn(CWirelessProp::IDC_SEC_WEP);
    EXPECT_EQ(t.Collect().bAuthentication, 1);
}

}  // namespace
}  // namespace wirelesstest
