// The address control: typing, the dot, Backspace and the arrows, paste, the tab stop, and
// reading the fields (IsValid, both GetAddress forms), always with real key events.
#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include "DialogTestSupport.h"
#include "toolkit/IPAddressCtrlEx.h"

using namespace testsupport;

namespace {

// A window with an edit before and after the control, as in a dialog.
class AddressControl : public ::testing::Test {
protected:
    void SetUp() override
    {
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(before);
        layout->addWidget(control);
        layout->addWidget(after);
        ShowActive(window);
        // The click puts the focus into the first field; the typing helpers send keys to the focus
        // widget, so the tests start from here.
        Click(control->Field(0));
        ASSERT_EQ(FocusWidget(), control->Field(0));
    }

    QStringList Fields() const
    {
        QStringList texts;
        for (int i = 0; i < CIPAddressCtrlEx::kFieldCount; ++i)
            texts << control->Field(i)->text();
        return texts;
    }
    // Gives -1 when the focus is outside the control.
    int FocusedField() const
    {
        for (int i = 0; i < CIPAddressCtrlEx::kFieldCount; ++i)
            if (FocusWidget() == control->Field(i))
                return i;
        return -1;
    }
    // Goes through the clipboard and Ctrl+V, so the text meets the control's own paste handling in
    // the focused field, unlike a direct setText.
    void Paste(const QString& text)
    {
        QGuiApplication::clipboard()->setText(text);
        PressKey(Qt::Key_V, Qt::ControlModifier);
    }

    QWidget window;
    // The layout in SetUp makes the window the parent of these three, and it deletes them with
    // itself. They are added in this order so that Tab and Shift+Tab each have a neighbour to
    // reach.
    QLineEdit* before = new QLineEdit;
    CIPAddressCtrlEx* control = new CIPAddressCtrlEx;
    QLineEdit* after = new QLineEdit;
};

struct TypingCase {
    const char* keys;
    QStringList fields;
    int focusedField;
    const char* why;
};

TEST_F(AddressControl, TypingFillsTheFieldsAndMovesOn)
{
    // In "19216811" the fields 192 and 168 fill up and move on, which leaves 11 in field 2. In
    // "1.2.3.4.5" the fourth dot has nowhere to go, so the 5 joins the 4 and gives 45.
    const TypingCase cases[] = {
        {"192.168.1.25", {"192", "168", "1", "25"}, 3, "a dot moves on to the next field"},
        {"19216811", {"192", "168", "11", ""}, 2, "a third digit moves on by itself"},
        {"10..5", {"10", "5", "", ""}, 1, "a dot in an empty field does nothing"},
        {".7", {"7", "", "", ""}, 0, "nor in the first field before any digit"},
        {"1 2 3 4", {"1", "2", "3", "4"}, 3, "a blank works as a dot"},
        {"1a2-b/", {"12", "", "", ""}, 0, "anything but digits is ignored"},
        {"1.2.3.4.5", {"1", "2", "3", "45"}, 3, "the last field has no next one"},
        {"300.1.1.1", {"300", "1", "1", "1"}, 3, "a field above 255 can be typed"},
    };
    for (const TypingCase& c : cases) {
        // The case before may have left text and the focus in a later field, so both are reset.
        control->ClearAddress();
        Click(control->Field(0));
        TypeKeys(QString::fromLatin1(c.keys));
        EXPECT_EQ(Fields(), c.fields) << c.why;
        EXPECT_EQ(FocusedField(), c.focusedField) << c.why;
    }
}

TEST_F(AddressControl, BackspaceAndTheArrowsCrossTheFields)
{
    QSignalSpy changed(control, &CIPAddressCtrlEx::addressChanged);
    // The third digit of 192 already moves on, and the dot then falls into an empty field, where
    // it does nothing. So 16 lands in field 1.
    TypeKeys("192.16");
    EXPECT_GT(changed.count(), 0);
    PressKey(Qt::Key_Backspace);
    PressKey(Qt::Key_Backspace);
    EXPECT_EQ(Fields(), (QStringList{"192", "", "", ""}));
    EXPECT_EQ(FocusedField(), 1) << "Backspace deletes within the field first";

    // Field 1 is empty now, so this press only moves the focus and deletes nothing; the next one
    // takes the 2 of 192.
    PressKey(Qt::Key_Backspace);
    EXPECT_EQ(FocusedField(), 0) << "Backspace at the start goes back";
    EXPECT_EQ(control->Field(0)->cursorPosition(), 3) << "to the end of the field";
    PressKey(Qt::Key_Backspace);
    EXPECT_EQ(Fields(), (QStringList{"19", "", "", ""}));

    // Two presses remove the 1 and the 9 that are left; the third finds the first field empty and
    // must stay there.
    for (int i = 0; i < 3; ++i)
        PressKey(Qt::Key_Backspace);
    EXPECT_EQ(FocusedField(), 0) << "the first field has none before it";
    EXPECT_TRUE(control->IsBlank());

    // 10 has two digits, so here it is the dot that moves on. The cursor stands behind 20: two
    // Lefts bring it to the start of the field, and the third crosses over.
    TypeKeys("10.20");
    PressKey(Qt::Key_Left);
    PressKey(Qt::Key_Left);
    EXPECT_EQ(FocusedField(), 1);
    PressKey(Qt::Key_Left);
    EXPECT_EQ(FocusedField(), 0) << "Left at the start goes back";
    // A single Right crosses back, so the Left before it must have put the cursor at the end of
    // field 0, not at its start.
    PressKey(Qt::Key_Right);
    EXPECT_EQ(FocusedField(), 1) << "Right at the end goes on";
    EXPECT_EQ(control->Field(1)->cursorPosition(), 0);
}

TEST_F(AddressControl, TheControlIsOneTabStop)
{
    // The dot moves the focus to field 1, so the Tab is pressed in a field that still has others
    // after it.
    TypeKeys("1.2");
    PressKey(Qt::Key_Tab);
    EXPECT_EQ(FocusWidget(), after) << "Tab from a later field leaves the control";
    PressKey(Qt::Key_Backtab);
    EXPECT_EQ(FocusWidget(), control->Field(0)) << "coming back enters at the first field";
    Click(control->Field(2));
    PressKey(Qt::Key_Backtab);
    EXPECT_EQ(FocusWidget(), before) << "Shift+Tab from a later field leaves it too";
}

struct PasteCase {
    QString pasted;
    QStringList fields;  // after pasting into field 0, which held "1"
    bool readsValid;     // all four fields read as an address
    const char* why;
};

TEST_F(AddressControl, PasteFillsAllFieldsOrIsRefused)
{
    // The 2 is inserted behind the 1 and gives 12. Refused text leaves the 1 as it was, with no
    // part of it kept. 999 has only three digits and so fills the fields, but it does not read as
    // an address.
    const PasteCase cases[] = {
        {"192.168.1.25", {"192", "168", "1", "25"}, true, "a whole address fills every field"},
        {"  10.0.0.1\n", {"10", "0", "0", "1"}, true, "blanks around it are dropped"},
        {"2", {"12", "", "", ""}, false, "digits go into the field"},
        {"1234", {"1", "", "", ""}, false, "more digits than the field holds are refused"},
        {"1.2.3", {"1", "", "", ""}, false, "three groups are no address"},
        {"1.2.3.4.5", {"1", "", "", ""}, false, "nor five"},
        {"printer-1", {"1", "", "", ""}, false, "text that is no address is refused"},
        {"1.2.3.x", {"1", "", "", ""}, false, "a group that is no number"},
        {"1234.1.1.1", {"1", "", "", ""}, false, "a group of four digits"},
        {"999.1.1.1", {"999", "1", "1", "1"}, false, "a group above 255 never reads"},
        {QString(100000, u'7'), {"1", "", "", ""}, false, "a very long number"},
        {"10.0.0.1" + QString(100000, u'x'), {"1", "", "", ""}, false, "a very long text"},
        {"\xd9\xa3.1.1.1", {"1", "", "", ""}, false, "digits of another script"},
    };
    for (const PasteCase& c : cases) {
        control->ClearAddress();
        Click(control->Field(0));
        TypeKeys("1");
        Paste(c.pasted);
        EXPECT_EQ(Fields(), c.fields) << c.why;
        uint32_t address = 1;
        EXPECT_EQ(control->GetAddress(address) == 4, c.readsValid) << c.why;
    }
    Paste("172.16.5.4");
    EXPECT_EQ(FocusedField(), 3) << "the cursor ends in the last field";
    // The focus is in the last field now, and the paste still replaces all four: a whole address
    // fills the control from whichever field it is pasted into.
    QGuiApplication::clipboard()->setText("10.9.8.7");
    PressKey(Qt::Key_Insert, Qt::ShiftModifier);
    EXPECT_EQ(Fields(), (QStringList{"10", "9", "8", "7"})) << "Shift+Insert pastes too";
}

struct ReadCase {
    QStringList fields;  // put there from outside, as no key could
    bool valid;
    int filled;
    uint32_t address;
    const char* why;
};

TEST_F(AddressControl, FieldsReadOnlyWhenEachIsEmptyOrANumberUpTo255)
{
    // Field 0 is the highest byte: 192, 168, 1, 25 are C0, A8, 01, 19. With 10 and 5 in fields 0
    // and 2 the value is 0x0A000500 and the count 2. A blank control and a spoiled one both give
    // count 0 and address 0, so only IsValid tells them apart.
    const ReadCase cases[] = {
        {{"192", "168", "1", "25"}, true, 4, 0xC0A80119, "four fields"},
        {{"", "", "", ""}, true, 0, 0, "blank"},
        {{"10", "", "5", ""}, true, 2, 0x0A000500, "blank fields read as 0 and are not counted"},
        {{"0", "0", "0", "0"}, true, 4, 0, "zeros are filled fields"},
        {{"255", "255", "255", "255"}, true, 4, 0xFFFFFFFF, "255 is the largest"},
        {{"007", "1", "1", "1"}, true, 4, 0x07010101, "leading zeros are decimal"},
        {{"256", "1", "1", "1"}, false, 0, 0, "a field above 255 spoils the whole address"},
        {{"1", "1", "1", "99999999999"}, false, 0, 0, "a huge number"},
        {{"1a", "1", "1", "1"}, false, 0, 0, "a field that is not only digits"},
        {{"+1", "1", "1", "1"}, false, 0, 0, "a sign"},
        {{" 1", "1", "1", "1"}, false, 0, 0, "a blank"},
        {{"\u0663", "1", "1", "1"}, false, 0, 0, "a digit of another script"},
    };
    for (const ReadCase& c : cases) {
        for (int i = 0; i < CIPAddressCtrlEx::kFieldCount; ++i)
            control->Field(i)->setText(c.fields[i]);
        EXPECT_EQ(control->IsValid(), c.valid) << c.why;
        // The outputs start at 9, a value no row expects, so a call that left them untouched would
        // show: even an invalid address has to set them to 0.
        uint8_t b[4] = {9, 9, 9, 9};
        EXPECT_EQ(control->GetAddress(b[0], b[1], b[2], b[3]), c.filled) << c.why;
        EXPECT_EQ(uint32_t(b[0]) << 24 | uint32_t(b[1]) << 16 | uint32_t(b[2]) << 8 | b[3], c.address) << c.why;
        uint32_t address = 9;
        EXPECT_EQ(control->GetAddress(address), c.filled) << c.why;
        EXPECT_EQ(address, c.address) << c.why;
    }
    // This also replaces the invalid text left by the last row; 0A, 01, 02, 03 are shown as
    // decimal numbers without leading zeros.
    control->SetAddress(0x0A010203);
    EXPECT_EQ(Fields(), (QStringList{"10", "1", "2", "3"}));
}

TEST_F(AddressControl, FieldsAreNamedAfterTheLabel)
{
    // The & that marks the shortcut key and the colon at the end belong to the visible label and
    // are dropped from the spoken name. Each field adds its number, counted from 1, so the first
    // is "Subnet mask 1".
    control->SetAccessibleBaseName("&Subnet mask:");
    EXPECT_EQ(control->accessibleName(), "Subnet mask");
    for (int i = 0; i < CIPAddressCtrlEx::kFieldCount; ++i)
        EXPECT_EQ(control->Field(i)->accessibleName(), QString("Subnet mask %1").arg(i + 1));
    control->SetAccessibleBaseName(QString::fromUtf8("IP アドレス\xef\xbc\x9a"));  // full-width colon
    EXPECT_EQ(control->accessibleName(), QString::fromUtf8("IP アドレス"));
}

}  // namespace
