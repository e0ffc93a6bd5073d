// The main window's serial option command and timer 2, in the real window on the injected
// clock: the serial options re-examine the port only when one of their four values changed,
// and a network search start stops the no-device timer, which a start after the third empty
// refresh arms afresh.
#include <QApplication>
#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

#include <arpa/inet.h>

#include "ExpectedMessageBoxes.h"
#include "HeldClock.h"
#include "PortSimulators.h"
#include "ShellFixture.h"
#include "app/CommandIds.h"
#include "model/PrinterList.h"

using namespace kestrone;
using namespace kestrone::testing;
using testsupport::HeldClock;

namespace {

// Counts the timer events that reach a window (its ticks).
class TimerEventCounter : public QObject {
public:
    explicit TimerEventCounter(QObject* watched) { watched->installEventFilter(this); }
    int Count() const { return m_count; }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Timer)
            ++m_count;
        return false;
    }

private:
    int m_count = 0;
};

class SearchOrchestration : public ShellTest {
protected:
    void TearDown() override { g_printerList.RemoveAll(0xF); }
    void WaitForPorts()
    {
        EXPECT_TRUE(QTest::qWaitFor([&] { return !Frame().IsExaminingPorts(); }, 30000));
    }
    // Lets the window handle timer events until three more have come: at least one is a tick
    // of timer 2 while it runs (its other timer comes every 2 s, timer 2 every 250 ms).
    void LetTimer2Tick(const TimerEventCounter& ticks)
    {
        const int seen = ticks.Count();
        EXPECT_TRUE(QTest::qWaitFor([&] { return ticks.Count() >= seen + 3; }, 30000));
    }
    // The IP search options dialog answers OK with another address list.
    void IpOptionsChangeTheList()
    {
        Frame().Dialogs().ipSearch = [](QWidget*, QList<SEARCH_ADDRESS>& list, bool& listSearch, bool& changed) {
            list = {SEARCH_ADDRESS{inet_addr("192.168.5.0"), inet_addr("255.255.255.0")}};
            listSearch = true;
            changed = true;
            return true;
        };
    }

    PortSimulators m_ports;  // the ports layer sees the test's own tree, never this machine's ports
};

}  // namespace

TEST_F(SearchOrchestration, SerialOptionsReexamineThePortOnlyWhenOneOfTheirValuesChanged)
{
    ASSERT_TRUE(Start());
    Frame().Settings().m_nSearchPaths |= CUserSettings::kPathSerial;  // which offers the serial options
    const COM_SETTINGS before{3, 5, 0, 0};
    struct Row {
        const char* why;
        bool ok;
        COM_SETTINGS chosen;
        bool examined;
    };
    const Row rows[] = {
        {"OK on the same four values", true, before, false},
        {"Cancel", false, COM_SETTINGS{4, 2, 1, 1}, false},
        {"another port", true, COM_SETTINGS{4, 5, 0, 0}, true},
        {"another baud rate", true, COM_SETTINGS{3, 2, 0, 0}, true},
        {"another parity", true, COM_SETTINGS{3, 5, 1, 0}, true},
        {"another flow control", true, COM_SETTINGS{3, 5, 0, 1}, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        Frame().Settings().m_comSettings = before;
        STPRINTER_INFO earlier;  // what the last serial search found
        earlier.NicInfo.abMACAddress[5] = 0x33;
        g_printerList.RemoveAll(1u << PATH_SERIAL);
        g_printerList.AddPrinter(earlier, PATH_SERIAL);
        const QString pane = Frame().StatusPane(2)->text();
        Frame().Dialogs().serialSearch = [&row](QWidget*, COM_SETTINGS& com) {
            com = row.chosen;
            return row.ok;
        };
        Frame().OnCommand(ID_TOOL_COM);
        EXPECT_EQ(Frame().IsExaminingPorts(), row.examined);
        WaitForPorts();
        const COM_SETTINGS& now = Frame().Settings().m_comSettings;
        const COM_SETTINGS& expected = row.examined ? row.chosen : before;
        EXPECT_EQ(now.nPort, expected.nPort);
        EXPECT_EQ(now.nBaudIndex, expected.nBaudIndex);
        EXPECT_EQ(now.nParityIndex, expected.nParityIndex);
        EXPECT_EQ(now.nFlowIndex, expected.nFlowIndex);
        // No device behind the ports here: an examination leaves the serial list empty.
        EXPECT_EQ(g_printerList.GetPrinterCount(PATH_SERIAL), row.examined ? 0 : 1);
        if (!row.examined) {
            EXPECT_EQ(Frame().StatusPane(2)->text(), pane);
        }
    }
}

TEST_F(SearchOrchestration, ANetworkSearchStartStopsTimer2AndTheThirdEmptyRefreshArmsItAfresh)
{
    HeldClock clock;
    ASSERT_TRUE(Start());  // the first refresh finds nothing
    TimerEventCounter ticks(&Frame());
    Frame().Settings().m_nTimeout = 6;  // 9 s
    Frame().OnCommand(ID_REFRESH);
    Frame().OnCommand(ID_REFRESH);  // the third empty refresh arms timer 2
    clock.Advance(8'000);
    LetTimer2Tick(ticks);
    IpOptionsChangeTheList();
    Frame().OnCommand(ID_TOOL_IP);  // a network search starts: 9 s from now
    clock.Advance(1'000);           // when the first arming would have fired
    LetTimer2Tick(ticks);           // strict message boxes: a box here fails the test
    clock.Advance(7'999);
    LetTimer2Tick(ticks);
    ExpectedMessageBoxes boxes;
    boxes.Expect(English(20036), MessageIcon::Information);
    clock.Advance(1);
    EXPECT_TRUE(QTest::qWaitFor([&] { return boxes.AllShown(); }, 30000));
}
