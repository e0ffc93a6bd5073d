// The wireless page offscreen, driven with key and mouse events: what it offers for the
// interface's capabilities, the mode change, the key rules as typed, its check of the entries
// in their order and the record it collects.
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include <cstring>
#include <string>
#include <vector>

#include "WirelessFixture.h"

namespace wirelesstest {
namespace {

using P = CWirelessProp;

// Entry texts in list order, so a comparison with a literal vector checks count, order and wording
// at once.
std::vector<QString> Entries(const QComboBox* combo)
{
    std::vector<QString> texts;
    for (int i = 0; i < combo->count(); ++i)
        texts.push_back(combo->itemText(i));
    return texts;
}

// A key slot is 15 bytes: a 1 in the first byte when a key was written, then up to 13 key bytes.
// `slot` counts from 0 to 3, so the key of IDC_KEY2 is slot 1, bytes 15 to 29. There is no range
// check here. The braces hold two pointers, which cannot become uint8_t elements, so the vector
// takes them as a begin and end range.
std::vector<uint8_t> Slot(const NCF_WIRELESS_SETTINGS& r, int slot)
{
    return {r.abKeyData + slot * 15, r.abKeyData + slot * 15 + 15};
}

// Each case builds a new page from one record and compares the controls with what the capabilities
// and the security value should give. Nothing is typed, so what is seen comes from the opening
// steps alone.
TEST(WirelessPage, OpensWithTheFetchedValuesAndOnlyWhatTheInterfaceOffers)
{
    struct Case {
        const char* why;
        NCF_WIRELESS_SETTINGS fetched;
        bool adhocEnabled, adhocChecked, infraChecked, channelEnabled;
        // Holds the control id of the radio button, which is also the form in which m_nSecurity
        // keeps the choice.
        int security;  // radio checked
        bool wepEnabled, wpaEnabled;
        // Entries count from 0 while bKeyIndex counts from 1, so key 2 is entry 1. Outside WEP
        // both lists have no selection, hence -1.
        int keyInUse, keyLength;  // list entries, -1 none
    };
    NCF_WIRELESS_SETTINGS infraOnly = SetA();
    // With this value ad hoc is not offered; the channel list follows the ad hoc mode and so stays
    // disabled as well.
    infraOnly.bCommModeCaps = 0x02;
    NCF_WIRELESS_SETTINGS wep128 = SetA();
    // Security 2 is 128-bit WEP, which selects length entry 1; key index 4 selects key entry 3.
    wep128.bSecurity = 2;
    wep128.bKeyIndex = 4;
    NCF_WIRELESS_SETTINGS noWpaInfra = SetA();
    noWpaInfra.bSecurity = 4;
    // WPA needs bit 2 or bit 3 of the mode's capabilities. 0x0003 has neither, so the fetched WPA
    // value 4 cannot be shown and the page opens with no security.
    noWpaInfra.wSecurityCapsInfra = 0x0003;
    NCF_WIRELESS_SETTINGS badIndex = SetA();
    badIndex.bKeyIndex = 7;
    const Case cases[] = {
        {"set A: infrastructure, WEP 64-bit, key 2", SetA(), true, false, true, false, P::IDC_SEC_WEP, true, true, 1,
         0},
        {"set B: ad hoc, WPA", SetB(), true, true, false, true, P::IDC_SEC_WPA, true, true, -1, -1},
        {"infrastructure only: ad hoc and the channel stay disabled", infraOnly, false, false, true, false,
         P::IDC_SEC_WEP, true, true, 1, 0},
        {"WEP 128-bit with key 4", wep128, true, false, true, false, P::IDC_SEC_WEP, true, true, 3, 1},
        {"WPA that the mode does not offer falls back to none", noWpaInfra, true, false, true, false, P::IDC_SEC_NONE,
         true, false, -1, -1},
        {"a key index outside 1-4 shows key 1", badIndex, true, false, true, false, P::IDC_SEC_WEP, true, true, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        PageUnderTest t(c.fetched);
        EXPECT_EQ(t.Control<QRadioButton>(P::IDC_ADHOC)->isEnabled(), c.adhocEnabled);
        EXPECT_EQ(t.Control<QRadioButton>(P::IDC_ADHOC)->isChecked(), c.adhocChecked);
        EXPECT_EQ(t.Control<QRadioButton>(P::IDC_INFRASTRUCTURE)->isChecked(), c.infraChecked);
        EXPECT_EQ(t.Control<QComboBox>(P::IDC_CHANNEL)->isEnabled(), c.channelEnabled);
        EXPECT_TRUE(t.Control<QRadioButton>(c.security)->isChecked());
        EXPECT_EQ(t.page->m_nSecurity, c.security);
        EXPECT_EQ(t.Control<QRadioButton>(P::IDC_SEC_WEP)->isEnabled(), c.wepEnabled);
        EXPECT_EQ(t.Control<QRadioButton>(P::IDC_SEC_WPA)->isEnabled(), c.wpaEnabled);
        EXPECT_EQ(t.Control<QComboBox>(P::IDC_KEY_IN_USE)->currentIndex(), c.keyInUse);
        EXPECT_EQ(t.Control<QComboBox>(P::IDC_KEY_LENGTH)->currentIndex(), c.keyLength);
        const bool wep = c.security == P::IDC_SEC_WEP;
        // The four WEP edits are enabled only under WEP and the passphrase edit only under WPA.
        // They open empty in either case: a stored key is not shown, and an empty edit later means
        // that the stored one is kept.
        for (int id : {P::IDC_KEY1, P::IDC_KEY2, P::IDC_KEY3, P::IDC_KEY4, P::IDC_PRE_SHARED_KEY}) {
            auto* edit = t.Control<QLineEdit>(id);
            EXPECT_TRUE(edit->text().isEmpty()) << id;
            EXPECT_EQ(edit->echoMode(), QLineEdit::Password) << id;
            EXPECT_EQ(edit->isEnabled(), id == P::IDC_PRE_SHARED_KEY ? c.security == P::IDC_SEC_WPA : wep) << id;
        }
        EXPECT_EQ(t.Control<QLineEdit>(P::IDC_SSID)->text(), QString::fromLatin1(c.fetched.szSSID));
        // The key format stays text and is never shown.
        EXPECT_TRUE(t.Control<QRadioButton>(P::IDC_RADIO_WPA_PS_KEY_TEXT)->isChecked());
        // The fixture has already shown the page, so a false isVisible means that the button
        // itself is hidden and not merely that its window is not up yet.
        EXPECT_FALSE(t.Control<QRadioButton>(P::IDC_RADIO_WPA_PS_KEY_TEXT)->isVisible());
        EXPECT_FALSE(t.Control<QRadioButton>(P::IDC_RADIO_WPA_PS_KEY_HEX)->isVisible());
        EXPECT_EQ(t.Control<QLineEdit>(P::IDC_PRE_SHARED_KEY)->maxLength(), 63);
    }
}

// Set B is used for the channels because its list has a gap: position and channel number differ
// there, which set A's unbroken 1 to 11 would not reveal.
TEST(WirelessPage, ListsTheKeysTheLengthsAndTheAllowedChannels)
{
    PageUnderTest a(SetA());
    EXPECT_EQ(Entries(a.Control<QComboBox>(P::IDC_KEY_IN_USE)),
              (std::vector<QString>{"Key 1", "Key 2", "Key 3", "Key 4"}));
    EXPECT_EQ(Entries(a.Control<QComboBox>(P::IDC_KEY_LENGTH)), (std::vector<QString>{Entry(10451), Entry(10452)}));
    EXPECT_EQ(a.Control<QComboBox>(P::IDC_CHANNEL)->count(), 11);

    PageUnderTest b(SetB());
    auto* channels = b.Control<QComboBox>(P::IDC_CHANNEL);
    EXPECT_EQ(Entries(channels), (std::vector<QString>{"1", "2", "3", "4", "9"}));
    // The channel number travels as item data. Position 4 holds channel 9, so code that derives
    // the channel from the position would give 5.
    EXPECT_EQ(channels->itemData(4).toInt(), 9);
    EXPECT_EQ(channels->currentText(), "9");
    b.ChooseEntry(P::IDC_CHANNEL, 2);
    // Entry 2 is the third one, channel 3, and the collected record must carry the channel and not
    // the index.
    EXPECT_EQ(b.Collect().bChannel, 3);
}

TEST(WirelessPage, KeyNumbersGoThroughTheSafeFormatter)
{
    // A translated entry with a conversion the formatter does not fill keeps it as text.
    testsupport::TempFolder folder;
    // Declared before the page so that it is destroyed after it; the page is handed the table's
    // address.
    CStringTable table;
    ASSERT_EQ(table.Load(QString::fromStdString(
                  folder.Write("String.ini", "[String Table]\n10450=\"key %d %n %s\"\n[IDD_WIRELESS_DLG]\n0=\"W\"\n"))),
              CStringTable::kLoaded);
    // A bare page instead of PageUnderTest, because the fixture would set the installation's
    // string table. The table has to be set before Activate so that the key list is filled from
    // it.
    CWirelessProp page;
    page.SetStringTable(&table);
    page.Activate(ReadAs(SetA()));
    auto* keys = testsupport::Control<QComboBox>(&page, P::IDC_KEY_IN_USE);
    ASSERT_EQ(keys->count(), 4);
    // Entry 2 is key 3: %d takes the number, while %n and %s stay in the text as written and no
    // argument is fetched for them.
    EXPECT_EQ(keys->itemText(2), "key 3 %n %s");
}

// Starts from set A in infrastructure with WEP and clicks ad hoc. The two answers are checked
// against the same controls, so a No that leaves a half-changed page shows up as much as a Yes
// that forgets a step.
TEST(WirelessPage, ModeChangeAsksAndFallsBackToNoSecurity)
{
    struct Case {
        const char* why;
        MessageAnswer answer;
        bool adhocAfter;
        int securityAfter;
        bool keyKept;
        bool wpaEnabled;
    };
    const Case cases[] = {
        {"No: the previous mode and everything else stay", MessageAnswer::No, false, P::IDC_SEC_WEP, true, true},
        {"Yes: none, keys emptied, ad hoc offers WEP only", MessageAnswer::Yes, true, P::IDC_SEC_NONE, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        PageUnderTest t(SetA());
        // Gives the mode change something to lose: the key must survive a No and be gone after a
        // Yes.
        t.TypeInto(P::IDC_KEY3, "abcde");
        kestrone::testing::ExpectedMessageBoxes boxes;
        // Registered before the click, because the question comes up while the click is being
        // handled and needs its answer by then.
        boxes.Expect(Entry(20031), MessageIcon::Exclamation, MessageButtons::YesNo, c.answer);
        t.ClickOn(P::IDC_ADHOC);
        EXPECT_TRUE(boxes.AllShown());
        EXPECT_EQ(t.Control<QRadioButton>(P::IDC_ADHOC)->isChecked(), c.adhocAfter);
        EXPECT_EQ(t.Control<QRadioButton>(P::IDC_INFRASTRUCTURE)->isChecked(), !c.adhocAfter);
        // The member must agree with the radio buttons. After a No the click has already moved the
        // button, so both have to be back on infrastructure.
        EXPECT_EQ(t.page->m_nCommMode, c.adhocAfter ? P::IDC_ADHOC : P::IDC_INFRASTRUCTURE);
        EXPECT_EQ(t.Control<QComboBox>(P::IDC_CHANNEL)->isEnabled(), c.adhocAfter);
        EXPECT_TRUE(t.Control<QRadioButton>(c.securityAfter)->isChecked());
        EXPECT_EQ(t.Control<QLineEdit>(P::IDC_KEY3)->text(), c.keyKept ? "abcde" : "");
        EXPECT_TRUE(t.Control<QRadioButton>(P::IDC_SEC_WEP)->isEnabled());
        // Set A offers WPA in infrastructure only, so it is disabled once ad hoc is in effect and
        // stays enabled after a No.
        EXPECT_EQ(t.Control<QRadioButton>(P::IDC_SEC_WPA)->isEnabled(), c.wpaEnabled);
        // Clicking the mode in effect again asks nothing.
        t.ClickOn(c.adhocAfter ? P::IDC_ADHOC : P::IDC_INFRASTRUCTURE);
    }
}

TEST(WirelessPage, AdHocWithoutSecurityCapsOffersNeither)
{
    NCF_WIRELESS_SETTINGS f = SetA();
    // Only the ad hoc capabilities are cleared. The page still opens in infrastructure with WEP,
    // so it is the mode change that has to apply the other mode's capabilities.
    f.wSecurityCapsAdhoc = 0;
    PageUnderTest t(f);
    kestrone::testing::ExpectedMessageBoxes boxes;
    boxes.Expect(Entry(20031), MessageIcon::Exclamation, MessageButtons::YesNo, MessageAnswer::Yes);
    t.ClickOn(P::IDC_ADHOC);
    EXPECT_FALSE(t.Control<QRadioButton>(P::IDC_SEC_WEP)->isEnabled());
    EXPECT_FALSE(t.Control<QRadioButton>(P::IDC_SEC_WPA)->isEnabled());
    EXPECT_FALSE(t.Control<QWidget>(1077)->isEnabled());
    EXPECT_FALSE(t.Control<QWidget>(1084)->isEnabled());
    EXPECT_TRUE(t.Control<QRadioButton>(P::IDC_SEC_NONE)->isChecked());
}

// A 64-bit key is 5 bytes, typed as 5 characters or 10 hex digits; a 128-bit key is 13 bytes, 13
// characters or 26 digits. The edit's limit stops longer input while typing, whereas short keys
// and characters that are no hex digits are accepted by the edit and refused by ValidateInput.
TEST(WirelessPage, WepKeysAreTypedToTheirLength)
{
    struct Case {
        const char* why;
        int length;  // key-length entry
        bool hex;
        QString typed;
        QString shown;
        bool passes;
    };
    const Case cases[] = {
        {"64-bit text: five characters pass, a sixth cannot be typed", 0, false, "abcdef", "abcde", true},
        {"64-bit text: four characters fail", 0, false, "abcd", "abcd", false},
        {"64-bit hex: ten digits pass", 0, true, "0123456789a", "0123456789", true},
        {"64-bit hex: five characters fail", 0, true, "abcde", "abcde", false},
        {"64-bit hex: a letter that is no digit fails", 0, true, "012345678g", "012345678g", false},
        {"128-bit text: thirteen characters", 1, false, "abcdefghijklmn", "abcdefghijklm", true},
        {"128-bit hex: twenty-six digits", 1, true, "0123456789ABCDEF0123456789F", "0123456789ABCDEF0123456789", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        PageUnderTest t(SetA());
        // Length and hex box are set before typing, since changing the length cuts typed keys and
        // changing the box empties them.
        t.ChooseEntry(P::IDC_KEY_LENGTH, c.length);
        if (c.hex)
            t.ClickOn(P::IDC_CHECK_INPUT_WEPKEY_HEX);
        ASSERT_EQ(t.Control<QCheckBox>(P::IDC_CHECK_INPUT_WEPKEY_HEX)->isChecked(), c.hex);
        // Key 2 is the key in use in set A, so a well-formed entry also satisfies the rule that
        // the key in use must be present.
        t.TypeInto(P::IDC_KEY2, c.typed);
        EXPECT_EQ(t.Control<QLineEdit>(P::IDC_KEY2)->text(), c.shown);
        kestrone::testing::ExpectedMessageBoxes boxes;
        if (!c.passes)
            boxes.Expect(Entry(20006), MessageIcon::Exclamation);
        EXPECT_EQ(t.page->ValidateInput(), c.passes);
        EXPECT_TRUE(boxes.AllShown());
        if (!c.passes) {
            EXPECT_EQ(testsupport::FocusedControlId(), P::IDC_KEY2);
            // The refused key is selected in full, so the user's next keystroke replaces it.
            EXPECT_EQ(t.Control<QLineEdit>(P::IDC_KEY2)->selectedText(), c.shown);
        }
    }
}

// Types full 128-bit keys into the first and the last edit, shortens the length, then toggles the
// hex box. Using two edits shows that the cut is not limited to one of them.
TEST(WirelessPage, ShorterKeyLengthCutsTheTypedKeysAndTheHexBoxEmptiesThem)
{
    for (bool hex : {false, true}) {
        SCOPED_TRACE(hex ? "hex" : "text");
        PageUnderTest t(SetA());
        t.ChooseEntry(P::IDC_KEY_LENGTH, 1);
        if (hex)
            t.ClickOn(P::IDC_CHECK_INPUT_WEPKEY_HEX);
        const QString key = hex ? "00112233445566778899AABBCC" : "ABCDEFGHIJKLM";
        t.TypeInto(P::IDC_KEY1, key);
        t.TypeInto(P::IDC_KEY4, key);
        ASSERT_EQ(t.Control<QLineEdit>(P::IDC_KEY1)->text(), key);
        t.ChooseEntry(P::IDC_KEY_LENGTH, 0);
        // The same 5 key bytes take 10 digits in hex and 5 characters as text, so the 26 digits
        // are cut to "0011223344" and the 13 letters to "ABCDE".
        const int chars = hex ? 10 : 5;
        EXPECT_EQ(t.page->m_nKeyChars, chars);
        for (int id : {P::IDC_KEY1, P::IDC_KEY4}) {
            EXPECT_EQ(t.Control<QLineEdit>(id)->text(), key.left(chars));
            EXPECT_EQ(t.Control<QLineEdit>(id)->maxLength(), chars);
        }
        // The click toggles the box, so the hex round goes on to text and the text round to hex;
        // the limit therefore becomes the other form's, 5 after hex and 10 after text. Typed
        // characters are dropped, not converted.
        t.ClickOn(P::IDC_CHECK_INPUT_WEPKEY_HEX);
        EXPECT_TRUE(t.Control<QLineEdit>(P::IDC_KEY1)->text().isEmpty());
        EXPECT_EQ(t.Control<QLineEdit>(P::IDC_KEY1)->maxLength(), hex ? 5 : 10);
    }
}

// An empty edit stands for the key stored in the device. That is accepted only while the security,
// length and key index are those read, here 64-bit WEP with key 2, which is entry 1 and length
// entry 0.
TEST(WirelessPage, KeyInUseMustBeTypedUnlessModeLengthAndIndexStay)
{
    struct Case {
        const char* why;
        int keyInUse, length;
        int typedKey;  // edit typed into, 0 none
        bool passes;
    };
    const Case cases[] = {
        {"the same WEP with no key typed", 1, 0, 0, true},
        {"another key in use without its key", 2, 0, 0, false},
        {"another key in use with only another key typed", 2, 0, P::IDC_KEY2, false},
        {"another key in use with that key typed", 2, 0, P::IDC_KEY3, true},
        {"128-bit without a key", 1, 1, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        NCF_WIRELESS_SETTINGS fetched = SetA();
        // Byte 15 is the first byte of slot 1 and marks it as filled; byte 16 is the first byte of
        // key 2 itself.
        fetched.abKeyData[15] = 1;  // slots as read: left alone when their edit stays empty
        fetched.abKeyData[16] = 0x77;
        PageUnderTest t(fetched);
        t.ChooseEntry(P::IDC_KEY_IN_USE, c.keyInUse);
        t.ChooseEntry(P::IDC_KEY_LENGTH, c.length);
        // Types a key of exactly the chosen length, so that only the missing-key rule decides and
        // not the length rule.
        if (c.typedKey)
            t.TypeInto(c.typedKey, c.length ? "abcdefghijklm" : "abcde");
        kestrone::testing::ExpectedMessageBoxes boxes;
        if (!c.passes)
            boxes.Expect(Entry(20012), MessageIcon::Exclamation);
        EXPECT_EQ(t.page->ValidateInput(), c.passes);
        EXPECT_TRUE(boxes.AllShown());
        // Collected also after a refusal, so the index and the untouched slot are checked for the
        // refused cases too.
        const NCF_WIRELESS_SETTINGS out = t.Collect();
        EXPECT_EQ(out.bKeyIndex, c.keyInUse + 1);
        // Typing into the edit of key 2 rewrites slot 1, so the comparison with the slot as read
        // holds only for the other cases.
        if (c.typedKey != P::IDC_KEY2) {
            EXPECT_EQ(Slot(out, 1), Slot(fetched, 1));
        }
    }
}

TEST(WirelessPage, PreSharedKeyRules)
{
    struct Case {
        const char* why;
        NCF_WIRELESS_SETTINGS fetched;
        QString typed;
        // The string table id of the expected message: 20015 for a missing passphrase, 20033 for a
        // malformed one.
        int message;  // 0 passes
    };
    // The last entry is eight characters once decoded, so its length is fine and the ö alone
    // causes the refusal. In the literal the escape \xb6 ends before the r, which is no hex digit.
    const Case cases[] = {
        {"a device using WPA keeps its passphrase with the field empty", SetB(), "", 0},
        {"WEP to WPA needs a passphrase", SetA(), "", 20015},
        {"seven characters are too few", SetA(), "1234567", 20033},
        {"eight characters", SetA(), "12345678", 0},
        {"sixty-three characters", SetA(), QString(63, 'p'), 0},
        {"a character above 0x7F", SetA(), QString::fromUtf8("passw\xc3\xb6rd"), 20033},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        PageUnderTest t(c.fetched);
        // Security 3 is WPA, so set B already has the field enabled. Set A opens with WEP and must
        // be switched first, or the typing would go to a disabled edit.
        if (c.fetched.bSecurity != 3) {
            t.ClickOn(P::IDC_SEC_WPA);
            ASSERT_TRUE(t.Control<QLineEdit>(P::IDC_PRE_SHARED_KEY)->isEnabled());
        }
        t.TypeInto(P::IDC_PRE_SHARED_KEY, c.typed);
        kestrone::testing::ExpectedMessageBoxes boxes;
        if (c.message)
            boxes.Expect(Entry(c.message), MessageIcon::Exclamation);
        EXPECT_EQ(t.page->ValidateInput(), c.message == 0);
        EXPECT_TRUE(boxes.AllShown());
        if (c.message) {
            EXPECT_EQ(testsupport::FocusedControlId(), P::IDC_PRE_SHARED_KEY);
        }
    }
    // A sixty-fourth character cannot be typed.
    PageUnderTest t(SetB());
    t.TypeInto(P::IDC_PRE_SHARED_KEY, QString(64, 'q'));
    EXPECT_EQ(t.Control<QLineEdit>(P::IDC_PRE_SHARED_KEY)->text().size(), 63);
}

// With set B an empty passphrase is accepted as long as nothing changes. Here the mode change
// resets the security to none, and choosing WPA again in the new mode no longer counts as keeping
// the stored passphrase.
TEST(WirelessPage, EmptyPassphraseAfterAModeChangeIsRefused)
{
    PageUnderTest t(SetB());
    kestrone::testing::ExpectedMessageBoxes boxes;
    boxes.Expect(Entry(20031), MessageIcon::Exclamation, MessageButtons::YesNo, MessageAnswer::Yes);
    t.ClickOn(P::IDC_INFRASTRUCTURE);
    t.ClickOn(P::IDC_SEC_WPA);
    // Registered after the clicks and before ValidateInput, so the two messages are expected in
    // the order in which they come up.
    boxes.Expect(Entry(20015), MessageIcon::Exclamation);
    EXPECT_FALSE(t.page->ValidateInput());
    EXPECT_TRUE(boxes.AllShown());
}

TEST(WirelessPage, SsidRules)
{
    struct Case {
        const char* why;
        QString typed;  // replaces the SSID
        QString shown;
        bool passes;
    };
    // The length limit works while typing, but a character above 0x7F does appear in the edit and
    // is refused only by ValidateInput. Set A's WEP settings stay as read, so the SSID alone
    // decides the result.
    const Case cases[] = {
        {"thirty-two characters; a thirty-third cannot be typed", QString(33, 's'), QString(32, 's'), true},
        {"empty", "", "", false},
        {"a character above 0x7F", QString::fromUtf8("caf\xc3\xa9"), QString::fromUtf8("caf\xc3\xa9"), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        PageUnderTest t(SetA());
        Retype(t.page.get(), P::IDC_SSID, c.typed);
        EXPECT_EQ(t.Control<QLineEdit>(P::IDC_SSID)->text(), c.shown);
        kestrone::testing::ExpectedMessageBoxes boxes;
        if (!c.passes)
            boxes.Expect(Entry(20008), MessageIcon::Exclamation);
        EXPECT_EQ(t.page->ValidateInput(), c.passes);
        EXPECT_TRUE(boxes.AllShown());
        if (!c.passes) {
            EXPECT_EQ(testsupport::FocusedControlId(), P::IDC_SSID);
        }
    }
}

// Sets up three wrong entries at once and repairs them one by one; each ValidateInput call must
// report the next one, with a single message per call.
TEST(WirelessPage, ChecksRunInTheirOrder)
{
    // A bad SSID is reported before a bad key, a malformed key before a missing one.
    PageUnderTest t(SetA());
    // Entry 3 is key 4, while the record uses key 2, so key 4 has to be typed. It stays empty
    // until the last step.
    t.ChooseEntry(P::IDC_KEY_IN_USE, 3);
    t.TypeInto(P::IDC_KEY1, "abc");
    t.TypeInto(P::IDC_SSID, QString::fromUtf8("\xc3\xa9"));
    kestrone::testing::ExpectedMessageBoxes boxes;
    boxes.Expect(Entry(20008), MessageIcon::Exclamation);
    EXPECT_FALSE(t.page->ValidateInput());
    // End puts the cursor after the é and drops any selection, so Backspace removes that one
    // character and leaves "QX-LAB". With the whole text selected it would empty the SSID, which
    // is refused as well.
    QTest::keyClick(t.Control<QLineEdit>(P::IDC_SSID), Qt::Key_End);
    QTest::keyClick(t.Control<QLineEdit>(P::IDC_SSID), Qt::Key_Backspace);
    boxes.Expect(Entry(20006), MessageIcon::Exclamation);
    EXPECT_FALSE(t.page->ValidateInput());
    EXPECT_EQ(testsupport::FocusedControlId(), P::IDC_KEY1);
    // Typing goes to the end of the edit, so "abc" becomes "abcde", a complete 64-bit key. Now
    // only the missing key 4 is left to report.
    t.TypeInto(P::IDC_KEY1, "de");
    boxes.Expect(Entry(20012), MessageIcon::Exclamation);
    EXPECT_FALSE(t.page->ValidateInput());
    t.TypeInto(P::IDC_KEY4, "fghij");
    EXPECT_TRUE(t.page->ValidateInput());
    EXPECT_TRUE(boxes.AllShown());
}

// Each case sets the page from the top down and compares the collected security fields, the start
// of one key slot and some fields that the page does not edit.
TEST(WirelessPage, CollectsTheSecurityRecord)
{
    struct Case {
        const char* why;
        NCF_WIRELESS_SETTINGS fetched;
        int security;
        // List entries; -1 leaves the list alone, as under WPA or no security, where the lists are
        // disabled.
        int keyInUse, length;
        bool hex;
        int keyEdit;
        QString key;
        // The expected record. For WEP bKeyLength counts key bytes and not typed characters: ten
        // hex digits give 5.
        uint8_t bSecurity, bKeyIndex, bKeyLength, bAuthentication;
        int slot;
        std::vector<uint8_t> slotBytes;  // first bytes of that slot
    };
    NCF_WIRELESS_SETTINGS wpaB = SetB();
    // A WEP key goes into its slot after the marking 1; hex "0a1B..." is packed two digits to a
    // byte, 0x0A, 0x1B. A passphrase has no marker and starts at byte 0 of abKeyData, with its
    // length, 10 for "passphrase", in bKeyLength. Under WPA the key index stays as read, 2 for set
    // A, while choosing none sets it to 1. WPA kept with an empty field reports length 0 and no
    // characters.
    const Case cases[] = {
        {"WEP 64-bit text key 2",
         SetA(),
         P::IDC_SEC_WEP,
         1,
         0,
         false,
         P::IDC_KEY2,
         "Ab1#z",
         1,
         2,
         5,
         1,
         1,
         {1, 'A', 'b', '1', '#', 'z', 0}},
        {"WEP 64-bit hex key 3, high nibble first",
         SetA(),
         P::IDC_SEC_WEP,
         2,
         0,
         true,
         P::IDC_KEY3,
         "0a1B2c3D4e",
         1,
         3,
         5,
         1,
         2,
         {1, 0x0A, 0x1B, 0x2C, 0x3D, 0x4E, 0}},
        {"WEP 128-bit text key 4 in slot 3",
         SetA(),
         P::IDC_SEC_WEP,
         3,
         1,
         false,
         P::IDC_KEY4,
         "abcdefghijklm",
         2,
         4,
         13,
         1,
         3,
         {1, 'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h', 'i', 'j', 'k', 'l', 'm', 0}},
        {"none: key index 1, no key, no authentication",
         SetA(),
         P::IDC_SEC_NONE,
         -1,
         -1,
         false,
         0,
         "",
         0,
         1,
         0,
         0,
         1,
         {0}},
        {"WPA in set A's infrastructure: variant 4",
         SetA(),
         P::IDC_SEC_WPA,
         -1,
         -1,
         false,
         P::IDC_PRE_SHARED_KEY,
         "passphrase",
         4,
         2,
         10,
         0,
         0,
         {'p', 'a', 's', 's', 'p', 'h', 'r', 'a', 's', 'e', 0}},
        {"WPA kept on set B", wpaB, P::IDC_SEC_WPA, -1, -1, false, 0, "", 3, 1, 0, 0, 0, {0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        PageUnderTest t(c.fetched);
        if (!t.Control<QRadioButton>(c.security)->isChecked())
            t.ClickOn(c.security);
        if (c.keyInUse >= 0)
            t.ChooseEntry(P::IDC_KEY_IN_USE, c.keyInUse);
        if (c.length >= 0)
            t.ChooseEntry(P::IDC_KEY_LENGTH, c.length);
        if (c.hex)
            t.ClickOn(P::IDC_CHECK_INPUT_WEPKEY_HEX);
        if (c.keyEdit)
            t.TypeInto(c.keyEdit, c.key);
        const NCF_WIRELESS_SETTINGS out = t.Collect();
        EXPECT_EQ(out.bSecurity, c.bSecurity);
        EXPECT_EQ(out.bKeyIndex, c.bKeyIndex);
        EXPECT_EQ(out.bKeyLength, c.bKeyLength);
        EXPECT_EQ(out.bAuthentication, c.bAuthentication);
        // Compares as many bytes as the case lists. The zero at the end of a list checks that
        // nothing follows the key or passphrase.
        const std::vector<uint8_t> got(out.abKeyData + c.slot * 15, out.abKeyData + c.slot * 15 + c.slotBytes.size());
        EXPECT_EQ(got, c.slotBytes);
        // What the user cannot change here comes back as read.
        EXPECT_EQ(out.wWirelessType, c.fetched.wWirelessType);
        EXPECT_EQ(out.bModuleParam, c.fetched.bModuleParam);
        EXPECT_EQ(out.dwTxRateCaps, c.fetched.dwTxRateCaps);
    }
}

// Bit 2 of the current mode's capabilities gives variant 3 and bit 3 gives variant 4; with both,
// as in 0x000C, 4 wins. In each case the fetched value and the other mode's capabilities would
// lead to the opposite variant, so using the wrong source fails the test.
TEST(WirelessPage, WpaVariantFollowsTheModesCapsNotTheFetchedValue)
{
    struct Case {
        const char* why;
        uint8_t fetchedSecurity;
        uint8_t commMode;
        uint16_t capsInfra, capsAdhoc;
        uint8_t written;
    };
    const Case cases[] = {
        {"infrastructure offers bit 3", 3, 1, 0x000C, 0x0004, 4},
        {"infrastructure offers bit 2 only", 4, 1, 0x0004, 0x000C, 3},
        {"ad hoc offers bit 3", 3, 0, 0x0004, 0x0008, 4},
        {"ad hoc offers bit 2 only", 4, 0, 0x000C, 0x0004, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        NCF_WIRELESS_SETTINGS f = SetB();
        f.bSecurity = c.fetchedSecurity;
        f.bCommMode = c.commMode;
        f.wSecurityCapsInfra = c.capsInfra;
        f.wSecurityCapsAdhoc = c.capsAdhoc;
        PageUnderTest t(f);
        // WPA is checked even where the fetched variant is not the one offered, such as 4 with
        // only bit 2 set: either variant counts as WPA.
        ASSERT_TRUE(t.Control<QRadioButton>(P::IDC_SEC_WPA)->isChecked());
        EXPECT_EQ(t.Collect().bSecurity, c.written);
    }
}

TEST(WirelessPage, CollectsModeChannelAndSsid)
{
    PageUnderTest t(SetA());
    NCF_WIRELESS_SETTINGS out = t.Collect();
    EXPECT_EQ(out.bCommMode, 1);
    EXPECT_EQ(out.bChannel, 6);
    EXPECT_STREQ(out.szSSID, "QX-LAB");
    // Covers the bytes ahead of abKeyData only; the key data and whatever comes after it are left
    // out of this comparison.
    EXPECT_EQ(std::memcmp(&out, &t.page->m_fetched, offsetof(NCF_WIRELESS_SETTINGS, abKeyData)), 0)
        << "the page shows the device's values unchanged";

    kestrone::testing::ExpectedMessageBoxes boxes;
    boxes.Expect(Entry(20031), MessageIcon::Exclamation, MessageButtons::YesNo, MessageAnswer::Yes);
    t.ClickOn(P::IDC_ADHOC);
    // Set A's list runs from 1 without a gap, so entry 10 is channel 11.
    t.ChooseEntry(P::IDC_CHANNEL, 10);
    t.TypeInto(P::IDC_SSID, "-2");
    out = t.Collect();
    EXPECT_EQ(out.bCommMode, 0);
    EXPECT_EQ(out.bChannel, 11);
    EXPECT_STREQ(out.szSSID, "QX-LAB-2");
    // The accepted mode change has reset the security, and nothing has chosen another since.
    EXPECT_EQ(out.bSecurity, 0);

    // A channel the list does not hold stays as read rather than becoming 0.
    NCF_WIRELESS_SETTINGS odd = SetB();
    // Set B lists 1 to 4 and 9, so 13 has no entry to select and the list shows none.
    odd.bChannel = 13;
    PageUnderTest u(odd);
    EXPECT_EQ(u.Control<QComboBox>(P::IDC_CHANNEL)->currentIndex(), -1);
    EXPECT_EQ(u.Collect().bChannel, 13);
}

TEST(WirelessPage, FitsTheSheetAt640x480)
{
    // The page on the fourth tab of a 640 x 480 window laid out as the sheet is: nothing
    // needs scrolling in any language.
    for (const char* language : {"EN", "DE", "RU"}) {
        for (const NCF_WIRELESS_SETTINGS& fetched : {SetA(), SetB()}) {
            SCOPED_TRACE(language);
            SheetLikeWindow sheet(fetched, language);
            // Shown before measuring, because the layout and the scroll ranges are settled only
            // once the window is up.
            testsupport::ShowActive(sheet.window);
            // A window that its contents had forced larger would also need no scrolling, so the
            // size is checked first.
            ASSERT_EQ(sheet.window.size(), QSize(640, 480));
            auto* scroll = sheet.page->findChild<QScrollArea*>();
            ASSERT_NE(scroll, nullptr);
            // A scroll bar's maximum of 0 means that the contents fit into the visible area in
            // that direction.
            EXPECT_EQ(scroll->verticalScrollBar()->maximum(), 0);
            EXPECT_EQ(scroll->horizontalScrollBar()->maximum(), 0);
        }
    }
}

// No message box is expected here, as there is no text to show in one.
TEST(WirelessPage, WithoutAStringTableItRefusesSilently)
{
    CWirelessProp page;
    page.Activate(ReadAs(SetA()));
    // The same untouched record passes when a table is set, so the refusal comes from the missing
    // table.
    EXPECT_FALSE(page.ValidateInput());
    NCF_WIRELESS_SETTINGS out{};
    // `out` starts zeroed, so the full-size comparison shows that the whole record is filled in
    // from the one read, key data included.
    page.CollectSettings(out);
    EXPECT_EQ(std::memcmp(&out, &page.m_fetched, sizeof out), 0);
}

}  // namespace
}  // namespace wirelesstest
