// The dialogs as the main frame's commands run them: modal, each given the frame's values and
// handing them back on OK only. The modal dialog is driven from a timer once it is up.
#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <arpa/inet.h>

#include <functional>
#include <utility>

#include <gtest/gtest.h>

#include "DialogTestSupport.h"
#include "SerialPortFixture.h"
#include "searchoptions/SearchDialogs.h"
#include "toolkit/IPAddressCtrlEx.h"

using namespace testsupport;

namespace {

// Runs four dialog functions through one table of cases, once to OK and once to Cancel. A case's
// run call blocks in the modal dialog's event loop, so the test first arms a timer with
// WhenModalShown; the callback then works the dialog from inside that loop and clicks the closing
// button. When run returns, the test checks its FrameValues against what the case expects, or
// after Cancel against a default-constructed set.
constexpr int IDOK = 1, IDCANCEL = 2;

// Runs `drive` on the modal dialog as soon as one is shown.
void WhenModalShown(std::function<void(QWidget*)> drive)
{
    // On the heap and without a parent, because this function returns before the dialog is even
    // created; the timer deletes itself once it has found a visible modal dialog.
    auto* poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, [poll, drive] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || !modal->isVisible())
            return;
        // Stopped before anything else: the wait below and the callback process events, and a
        // timer still ticking would drive the same dialog again.
        poll->stop();
        poll->deleteLater();
        modal->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(modal));
        drive(modal);
    });
    poll->start(5);
}

struct FrameValues {
    int timeout = 30;
    int searchPaths = 0x7;
    QList<SEARCH_ADDRESS> list{{inet_addr("10.0.0.0"), inet_addr("255.0.0.0")}};
    bool listSearch = false;
    bool changed = false;
    COM_SETTINGS com{2, 1, 1, 1};
};

struct CommandCase {
    const char* command;
    std::function<bool(const CStringTable*, FrameValues&)> run;
    std::function<void(QWidget*)> edit;  // what the user changes before OK or Cancel
    std::function<void(const FrameValues&)> expectAfterOk;
};

const std::vector<CommandCase>& Commands()
{
    static const std::vector<CommandCase> cases = {
        {"ID_TOOL_TIMEOUT",
         [](const CStringTable* t, FrameValues& v) { return searchdialogs::EditTimeout(nullptr, t, v.timeout); },
         [](QWidget* dialog) {
             // The field opens with 30: End and Backspace leave 3, and typing 5 makes 35.
             Click(Control<QLineEdit>(dialog, 1000));
             PressKey(Qt::Key_End);
             PressKey(Qt::Key_Backspace);
             TypeKeys("5");
         },
         [](const FrameValues& v) { EXPECT_EQ(v.timeout, 35); }},
        {"ID_TOOL_SEARCH",
         [](const CStringTable* t, FrameValues& v) {
             // 0x8 is the unavailable set. Box 1098 carries bit 0x2, so unticking it turns 0x7
             // into 0x5.
             return searchdialogs::EditSearchPaths(nullptr, t, v.searchPaths, 0x8);
         },
         [](QWidget* dialog) { Click(Control<QCheckBox>(dialog, 1098)); },
         [](const FrameValues& v) { EXPECT_EQ(v.searchPaths, 0x5); }},
        {"ID_TOOL_IP",
         [](const CStringTable* t, FrameValues& v) {
             return searchdialogs::EditIpSearch(nullptr, t, v.list, v.listSearch, v.changed);
         },
         [](QWidget* dialog) {
             // List search starts off, which leaves the address controls and the Add button
             // disabled, so the box is ticked first.
             Click(Control<QCheckBox>(dialog, 1077));
             for (auto [id, typed] : {std::pair{1002, "192.168.0.0"}, {1003, "255.255.0.0"}}) {
                 Click(Control<CIPAddressCtrlEx>(dialog, id)->Field(0));
                 TypeKeys(typed);
             }
             Click(Control<QPushButton>(dialog, 1061));
         },
         [](const FrameValues& v) {
             EXPECT_TRUE(v.listSearch);
             EXPECT_TRUE(v.changed);
             EXPECT_EQ(v.list, (QList<SEARCH_ADDRESS>{{inet_addr("10.0.0.0"), inet_addr("255.0.0.0")},
                                                      {inet_addr("192.168.0.0"), inet_addr("255.255.0.0")}}))
                 << "the frame's list is the rows";
         }},
        {"ID_TOOL_COM",
         [](const CStringTable* t, FrameValues& v) { return searchdialogs::EditSerialSearch(nullptr, t, v.com); },
         [](QWidget* dialog) {
             // Control 1101 moves from row 1 to row 2, and nParityIndex is the one field that may
             // differ afterwards.
             kestrone::FindControl(dialog, 1101)->setFocus();
             PressKey(Qt::Key_Down);
         },
         [](const FrameValues& v) {
             EXPECT_EQ(v.com.nPort, 2);
             EXPECT_EQ(v.com.nBaudIndex, 1);
             EXPECT_EQ(v.com.nParityIndex, 2);
             EXPECT_EQ(v.com.nFlowIndex, 1);
         }},
    };
    return cases;
}

TEST(SearchDialogCommands, OkHandsTheValuesBack)
{
    DialogStrings strings;
    SerialPortFixture ports;
    ports.AddPort(1);
    // Port 2 is the stored port and has to be present, or the dialog would select the first port
    // and hand back 1.
    ports.AddPort(2);
    for (const CommandCase& c : Commands()) {
        SCOPED_TRACE(c.command);
        FrameValues values;
        // Capturing by reference holds because run, called in the same pass, does not return until
        // the callback has closed the dialog.
        WhenModalShown([&](QWidget* dialog) {
            c.edit(dialog);
            Click(Control<QPushButton>(dialog, IDOK));
        });
        EXPECT_TRUE(c.run(&strings.table(), values));
        c.expectAfterOk(values);
    }
}

TEST(SearchDialogCommands, CancelWithoutAChangeHandsNothingBack)
{
    DialogStrings strings;
    SerialPortFixture ports;
    ports.AddPort(2);
    for (const CommandCase& c : Commands()) {
        SCOPED_TRACE(c.command);
        FrameValues values;
        WhenModalShown([](QWidget* dialog) { Click(Control<QPushButton>(dialog, IDCANCEL)); });
        EXPECT_FALSE(c.run(&strings.table(), values));
        // A second default object is the yardstick, so new defaults in FrameValues need no edit
        // here.
        const FrameValues untouched;
        EXPECT_EQ(values.timeout, untouched.timeout);
        EXPECT_EQ(values.searchPaths, untouched.searchPaths);
        EXPECT_EQ(values.list, untouched.list);
        EXPECT_EQ(values.listSearch, untouched.listSearch);
        EXPECT_EQ(values.com.nParityIndex, untouched.com.nParityIndex);
    }
}

}  // namespace
