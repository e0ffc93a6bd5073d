// The search path, serial search and timeout dialogs: what they show, what OK returns, the
// timeout's reading and range, and Cancel asking only after a change.
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

#include "DialogTestSupport.h"
#include "ExpectedMessageBoxes.h"
#include "SerialPortFixture.h"
#include "searchoptions/SearchCom.h"
#include "searchoptions/SearchMethod.h"
#include "searchoptions/Timeout.h"

using namespace testsupport;
using kestrone::MessageAnswer;
using kestrone::MessageButtons;
using kestrone::MessageIcon;
using kestrone::testing::ExpectedMessageBoxes;

namespace {

// Tests three dialogs that share one contract: Load sets the starting values, OK makes the getter
// return the edited ones, and Cancel leaves it returning what was loaded. Cancel after a change
// and a refused timeout bring up a message box inside the click, so the expectation is queued
// first. ExpectCancelAsks runs the whole Cancel exchange for all three dialogs and leaves the
// dialog closed. The serial tests set up the ports through SerialPortFixture before they build a
// dialog.
constexpr int IDOK = 1, IDCANCEL = 2;

void ExpectDiscardQuestion(ExpectedMessageBoxes& boxes, MessageAnswer answer)
{
    boxes.Expect("discard?", MessageIcon::Question, MessageButtons::YesNo, answer);
}

// Cancel after a change: asks, No keeps the dialog open, Yes closes it.
void ExpectCancelAsks(QDialog& dialog)
{
    ExpectedMessageBoxes boxes;
    // The two answers are queued one at a time, so the second Cancel click has to bring up the
    // question again.
    ExpectDiscardQuestion(boxes, MessageAnswer::No);
    Click(Control<QPushButton>(&dialog, IDCANCEL));
    EXPECT_TRUE(dialog.isVisible()) << "No keeps the dialog open";
    ExpectDiscardQuestion(boxes, MessageAnswer::Yes);
    Click(Control<QPushButton>(&dialog, IDCANCEL));
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
}

// --- search paths ---------------------------------------------------------------------------

struct PathCase {
    // Both are bit sets over the same four paths; the second holds the ones that cannot be chosen.
    int searchPaths, unavailable;
    std::vector<int> clicks;  // boxes clicked, by id
    int returned;             // SearchPaths() after OK
    const char* why;
};

TEST(SearchMethodDialog, OkReturnsTheTickedPathsThatCanBeOffered)
{
    DialogStrings strings;
    // OK returns the ticked boxes alone, and an unavailable path is shown unticked: 0xF with 0x8
    // unavailable gives 0x7. Clicking 1099 and 1100 adds 0x4 and 0x8 to 0x1, which makes 0xD. In
    // the last case 1100 is disabled, so the click on it changes nothing.
    const PathCase cases[] = {
        {0x7, 0x0, {}, 0x7, "as it was"},
        {0xF, 0x8, {}, 0x7, "an unavailable path is dropped from the set"},
        {0x2, 0x2, {}, 0x0, "even when it is the only one"},
        {0x7, 0x0, {1097, 1098, 1099}, 0x0, "an empty set is accepted"},
        {0x1, 0x0, {1099, 1100}, 0xD, "paths added"},
        {0x7, 0x8, {1100}, 0x7, "a disabled box cannot be ticked"},
    };
    for (const PathCase& c : cases) {
        CSearchMethod dialog(&strings.table());
        dialog.Load(c.searchPaths, c.unavailable);
        ShowActive(dialog);
        EXPECT_EQ(dialog.windowTitle(), "Paths");
        // Bit 1 belongs to box 1097 and doubles with each id, up to 8 for box 1100.
        int bit = 1;
        for (int id : {1097, 1098, 1099, 1100}) {
            const QCheckBox* box = Control<QCheckBox>(&dialog, id);
            EXPECT_EQ(box->isEnabled(), !(c.unavailable & bit)) << c.why << " " << id;
            EXPECT_EQ(box->isChecked(), (c.searchPaths & bit) && !(c.unavailable & bit)) << c.why << " " << id;
            bit <<= 1;
        }
        for (int id : c.clicks)
            Click(Control<QCheckBox>(&dialog, id));
        Click(Control<QPushButton>(&dialog, IDOK));
        EXPECT_EQ(dialog.result(), QDialog::Accepted) << c.why;
        EXPECT_EQ(dialog.SearchPaths(), c.returned) << c.why;
    }
}

TEST(SearchMethodDialog, CancelAsksOnlyAfterAChange)
{
    DialogStrings strings;
    CSearchMethod unchanged(&strings.table());
    unchanged.Load(0xF, 0x8);  // 0x8 shown unticked, which the user did not do
    ShowActive(unchanged);
    Click(Control<QPushButton>(&unchanged, IDCANCEL));
    EXPECT_FALSE(unchanged.isVisible());
    // The value still holds the bit of the unavailable path, 0x8, which OK would have dropped.
    EXPECT_EQ(unchanged.SearchPaths(), 0xF) << "Cancel returns nothing";

    CSearchMethod changed(&strings.table());
    changed.Load(0x7, 0);
    ShowActive(changed);
    Click(Control<QCheckBox>(&changed, 1098));
    ExpectCancelAsks(changed);
    EXPECT_EQ(changed.SearchPaths(), 0x7);
}

// --- serial search --------------------------------------------------------------------------

struct PortCase {
    std::vector<int> present;
    int storedPort;
    QStringList items;
    QString selected;
    int returnedPort;
    const char* why;
};

TEST(SearchComPorts, ThePortListHoldsThePortsThatArePresent)
{
    DialogStrings strings;
    // A stored port that is gone gives way to the lowest one present, and with no ports 3 goes in
    // and 1 comes out. The ports 256, 2 and 100 tell number order from text order, which would put
    // COM100 before COM2.
    const PortCase cases[] = {
        {{1, 5}, 3, {"COM1", "COM5"}, "COM1", 1, "a stored port that is gone selects the first"},
        {{1, 5}, 5, {"COM1", "COM5"}, "COM5", 5, "the stored port"},
        {{}, 3, {}, "", 1, "no serial port at all gives port 1"},
        {{256, 2, 100}, 256, {"COM2", "COM100", "COM256"}, "COM256", 256, "ascending, up to COM256"},
    };
    for (const PortCase& c : cases) {
        SerialPortFixture ports;  // a fresh tree for each case
        for (int n : c.present)
            ports.AddPort(n);
        CSearchCom dialog(&strings.table());
        // The fields are port, baud row, parity row and flow row. The port is a real port number,
        // while the others are positions in their lists.
        dialog.Load({c.storedPort, 0, 0, 0});
        ShowActive(dialog);
        QStringList items;
        const QComboBox* list = Control<QComboBox>(&dialog, CSearchCom::IDC_PORT);
        for (int i = 0; i < list->count(); ++i)
            items << list->itemText(i);
        EXPECT_EQ(items, c.items) << c.why;
        EXPECT_EQ(Control<QComboBox>(&dialog, CSearchCom::IDC_PORT)->currentText(), c.selected) << c.why;
        Click(Control<QPushButton>(&dialog, IDOK));
        EXPECT_EQ(dialog.result(), QDialog::Accepted) << c.why;
        EXPECT_EQ(dialog.Values().nPort, c.returnedPort) << c.why;
    }
}

class SearchComDialog : public ::testing::Test {
protected:
    static void Open(CSearchCom& dialog, COM_SETTINGS stored)
    {
        dialog.Load(stored);
        ShowActive(dialog);
    }
    static COM_SETTINGS Members(const CSearchCom& dialog) { return dialog.Values(); }

    DialogStrings strings;
    SerialPortFixture ports;
};

TEST_F(SearchComDialog, TheLineSettingsShowTheStoredRowsAndReturnTheChosenOnes)
{
    ports.AddPort(1);
    ports.AddPort(4);
    CSearchCom dialog(&strings.table());
    // Row 5 of the rates is 115200, row 2 of the parities is even and row 1 of the flow settings
    // is rts.
    Open(dialog, {4, 5, 2, 1});
    EXPECT_EQ(dialog.windowTitle(), "Serial search");
    auto* baud = Control<QComboBox>(&dialog, CSearchCom::IDC_BAUDRATE);
    auto* parity = Control<QComboBox>(&dialog, CSearchCom::IDC_PARITY);
    auto* flow = Control<QComboBox>(&dialog, CSearchCom::IDC_FLOW_CONTROL);
    EXPECT_EQ(baud->count(), 6);
    EXPECT_EQ(baud->itemText(1), "14400");
    EXPECT_EQ(baud->currentText(), "115200");
    EXPECT_EQ(parity->itemText(0), "parity none");
    EXPECT_EQ(parity->currentText(), "parity even");
    EXPECT_EQ(flow->count(), 3) << "the fourth flow setting cannot be chosen here";
    EXPECT_EQ(flow->currentText(), "flow rts");

    // The keyboard moves the selections, as a user would.
    baud->setFocus();
    PressKey(Qt::Key_Up);
    flow->setFocus();
    PressKey(Qt::Key_Down);
    Control<QComboBox>(&dialog, CSearchCom::IDC_PORT)->setFocus();
    // The port list moves by row and not by number: one step up from COM4 is COM1, the only other
    // port present.
    PressKey(Qt::Key_Up);
    Click(Control<QPushButton>(&dialog, IDOK));
    const COM_SETTINGS chosen = Members(dialog);
    EXPECT_EQ(chosen.nPort, 1);
    EXPECT_EQ(chosen.nBaudIndex, 4);
    EXPECT_EQ(chosen.nParityIndex, 2);
    EXPECT_EQ(chosen.nFlowIndex, 2);
}

TEST_F(SearchComDialog, StoredIndicesOutsideTheListsSelectNothingAndReturnZero)
{
    ports.AddPort(2);
    CSearchCom dialog(&strings.table());
    // Each index misses its list in its own way: 7 is beyond the six rates, -1 is below the first
    // row, and 3 is the flow setting this dialog does not offer. An empty selection has the index
    // -1, yet OK hands back 0.
    Open(dialog, {2, 7, -1, 3});
    EXPECT_EQ(Control<QComboBox>(&dialog, CSearchCom::IDC_BAUDRATE)->currentIndex(), -1);
    Click(Control<QPushButton>(&dialog, IDOK));
    const COM_SETTINGS chosen = Members(dialog);
    EXPECT_EQ(chosen.nBaudIndex, 0);
    EXPECT_EQ(chosen.nParityIndex, 0);
    EXPECT_EQ(chosen.nFlowIndex, 0);
}

TEST_F(SearchComDialog, CancelAsksOnlyAfterAChange)
{
    ports.AddPort(1);
    // The second port gives Down somewhere to go in the port list; with COM1 alone the selection
    // could not move and there would be no change to ask about.
    ports.AddPort(5);
    CSearchCom unchanged(&strings.table());
    Open(unchanged, {3, 0, 0, 0});  // COM3 is gone: COM1 shown, which the user did not choose
    Click(Control<QPushButton>(&unchanged, IDCANCEL));
    EXPECT_FALSE(unchanged.isVisible());
    EXPECT_EQ(unchanged.Values().nPort, 3) << "Cancel returns nothing";

    // Each combo box is moved alone in a new dialog, so a change that goes unnoticed in one of
    // them cannot hide behind another.
    for (int id :
         {CSearchCom::IDC_PORT, CSearchCom::IDC_BAUDRATE, CSearchCom::IDC_PARITY, CSearchCom::IDC_FLOW_CONTROL}) {
        CSearchCom changed(&strings.table());
        Open(changed, {1, 0, 0, 0});
        Control<QComboBox>(&changed, id)->setFocus();
        PressKey(Qt::Key_Down);
        ExpectCancelAsks(changed);
        EXPECT_EQ(Members(changed).nPort, 1);
        EXPECT_EQ(Members(changed).nBaudIndex, 0);
    }
}

// --- timeout --------------------------------------------------------------------------------

class TimeoutDialog : public ::testing::Test {
protected:
    void Open(int timeout)
    {
        // The new dialog replaces the previous one, so a pointer from Edit does not outlast the
        // next Open.
        m_dialog = std::make_unique<CTimeout>(&strings.table());
        m_dialog->Load(timeout);
        ShowActive(*m_dialog);
    }
    QLineEdit* Edit() { return Control<QLineEdit>(m_dialog.get(), CTimeout::IDC_TIMEOUT); }
    // Replaces the edit's text by typing, as a user does.
    void Retype(const QString& keys)
    {
        Click(Edit());
        // Select all and Delete empty the field first, or the keys would be added to the loaded
        // number.
        PressKey(Qt::Key_A, Qt::ControlModifier);
        PressKey(Qt::Key_Delete);
        TypeKeys(keys);
    }

    DialogStrings strings;
    std::unique_ptr<CTimeout> m_dialog;
};

struct TimeoutCase {
    const char* typed;
    bool accepted;
    int timeout;  // Timeout() afterwards
    const char* why;
};

TEST_F(TimeoutDialog, OkTakesSixToOneHundredTwentySeconds)
{
    // Reading skips leading blanks, takes an optional sign and stops at the first character that
    // is not a digit; the result must lie from 6 to 120. So 42abc gives 42, while 4 2 gives 4 and
    // is refused. A refused entry leaves Timeout at the loaded 30.
    const TimeoutCase cases[] = {
        {"6", true, 6, "the lowest"},
        {"120", true, 120, "the highest"},
        {"5", false, 30, "below the range"},
        {"121", false, 30, "above the range"},
        {"  42abc", true, 42, "leading blanks, and reading stops at the first non-digit"},
        {"+17", true, 17, "a sign"},
        {"-7", false, 30, "a negative number"},
        {"abc", false, 30, "letters alone read as 0"},
        {"", false, 30, "nothing typed reads as 0"},
        {"99999999999999999999", false, 30, "a number too large for an int"},
        {"4 2", false, 30, "a blank ends the number"},
    };
    for (const TimeoutCase& c : cases) {
        Open(30);
        EXPECT_EQ(Edit()->text(), "30");
        Retype(c.typed);
        // Accepted values queue nothing, because OK then closes the dialog without a message.
        ExpectedMessageBoxes boxes;
        if (!c.accepted)
            boxes.Expect("from 6 to 120", MessageIcon::Stop);
        Click(Control<QPushButton>(m_dialog.get(), IDOK));
        EXPECT_TRUE(boxes.AllShown()) << c.why;
        EXPECT_EQ(m_dialog->isVisible(), !c.accepted) << c.why;
        EXPECT_EQ(m_dialog->Timeout(), c.timeout) << c.why;
        if (!c.accepted) {
            EXPECT_EQ(FocusWidget(), Edit()) << "back in the edit to correct it: " << c.why;
        }
    }
}

TEST_F(TimeoutDialog, CancelAsksOnlyWhenTheValueTypedDiffers)
{
    Open(6);
    EXPECT_EQ(m_dialog->windowTitle(), "Timeout");
    // Typed as 06 and read as 6: the comparison with the loaded value is made on numbers and not
    // on the text.
    Retype("06");
    Click(Control<QPushButton>(m_dialog.get(), IDCANCEL));
    EXPECT_FALSE(m_dialog->isVisible()) << "the same value in other digits is no change";

    Open(6);
    Retype("7");
    ExpectCancelAsks(*m_dialog);
    EXPECT_EQ(m_dialog->Timeout(), 6) << "Cancel returns nothing";
}

}  // namespace
