// The real main window in the network lab's admin namespace, offscreen, as a user works it:
// the search finds the boards of both subnets; a click selects the far board's row (on the
// second subnet, behind the router) and Enter opens its settings sheet; on the TCP/IP page
// its address is typed anew and on the wireless page WEP key 2 is chosen and typed; OK, Yes
// to the question, the administrator password typed into the transmit dialog's prompt. The
// board restarts at its new address (its state file), the list shows it there and a new
// search finds it there. Nothing the program put out meanwhile shows the password or the
// key: the library's trace, its log and standard error, every text of every window, the
// message boxes, the settings file it writes and the command line of any process it starts.
//
// The program's clock is injected: its long waits (the library's 5 s after the write, the
// 20 s restart wait) last until the board has moved to its new address, and no longer.
#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSet>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "../bench/LabOnly.h"
#include "ExpectedMessageBoxes.h"
#include "LabRun.h"
#include "ShellFixture.h"
#include "WirelessFixture.h"
#include "app/LeftView.h"
#include "app/NetConfigView.h"
#include "app/SettingsSheetWiring.h"
#include "editor/NetConfigSheet.h"
#include "editor/OpenSettingsSheet.h"
#include "editor/PasswordDialogs.h"
#include "editor/TcpipProp.h"
#include "editor/TransmitSettings.h"
#include "model/PrinterList.h"
#include "platform/Clock.h"
#include "toolkit/IPAddressCtrlEx.h"
#include "toolkit/StringFormat.h"
#include "transmit/TransmitResult.h"

using namespace kestrone;
using namespace kestrone::testing;

namespace {

// The far board of lab-devices.ini.in and what the test makes of it.
const char* const kFarMac = "02005E200214";
const char* const kOldAddress = "198.18.2.20";
const char* const kNewAddress = "198.18.2.77";
const char* const kPassword = "Far-admin-7719";
const char* const kWepKey = "Wq5#z";

const std::vector<e2e::Secret>& Secrets()
{
    static const std::vector<e2e::Secret> secrets{{"the administrator password", kPassword}, {"the WEP key", kWepKey}};
    return secrets;
}

// The program's clock: the steady clock, except that a wait of a second or more lasts, in
// real time, only until the far board has moved to its new address (bounded), and the clock
// then reads as if the whole wait had passed. The long waits asked for are kept.
class LabRestartClock : public IClock {
public:
    LabRestartClock() : m_previous(SetClock(this)) {}
    ~LabRestartClock() override { SetClock(m_previous); }

    uint64_t NowMs() override
    {
        const auto now = std::chrono::steady_clock::now().time_since_epoch();
        return uint64_t(std::chrono::duration_cast<std::chrono::milliseconds>(now).count()) + m_skippedMs.load();
    }
    void SleepMs(uint32_t ms) override
    {
        if (ms < 1000) {
            std::this_thread::sleep_for(std::chrono::milliseconds(ms));
            return;
        }
        const auto start = std::chrono::steady_clock::now();
        e2e::WaitUntilBoardMovedTo(kNewAddress, 15000);
        const auto waited = std::chrono::steady_clock::now() - start;
        const auto waitedMs = uint64_t(std::chrono::duration_cast<std::chrono::milliseconds>(waited).count());
        m_skippedMs += ms > waitedMs ? ms - waitedMs : 0;
        std::lock_guard<std::mutex> hold(m_lock);
        m_longSleeps.push_back(ms);
    }
    std::vector<uint32_t> LongSleeps() const
    {
        std::lock_guard<std::mutex> hold(m_lock);
        return m_longSleeps;
    }

private:
    IClock* m_previous;
    std::atomic<uint64_t> m_skippedMs{0};
    mutable std::mutex m_lock;
    std::vector<uint32_t> m_longSleeps;
};

// Qt's messages while it exists, passed on to the handler before it as well.
class QtLog {
public:
    QtLog() : m_previous(qInstallMessageHandler(Handle)) { s_self = this; }
    ~QtLog()
    {
        qInstallMessageHandler(m_previous);
        s_self = nullptr;
    }
    std::string Text() const
    {
        std::lock_guard<std::mutex> hold(m_lock);
        return m_text.toStdString();
    }

private:
    static void Handle(QtMsgType type, const QMessageLogContext& context, const QString& message)
    {
        if (QtLog* self = s_self) {
            {
                std::lock_guard<std::mutex> hold(self->m_lock);
                self->m_text += message + QLatin1Char('\n');
            }
            if (self->m_previous)
                self->m_previous(type, context, message);
        }
    }
    static inline QtLog* s_self = nullptr;
    QtMessageHandler m_previous;
    mutable std::mutex m_lock;
    QString m_text;
};

// Every text a person or an assistive tool can read from the program's widgets, the
// password-style edits showing what they echo.
QSet<QString> ScreenTexts()
{
    QSet<QString> texts;
    const auto add = [&texts](const QString& text) {
        if (!text.isEmpty())
            texts.insert(text);
    };
    for (QWidget* w : QApplication::allWidgets()) {
        for (const QString& text : {w->windowTitle(), w->toolTip(), w->statusTip(), w->whatsThis(), w->accessibleName(),
                                    w->accessibleDescription()})
            add(text);
        if (auto* label = qobject_cast<QLabel*>(w))
            add(label->text());
        if (auto* button = qobject_cast<QAbstractButton*>(w))
            add(button->text());
        if (auto* group = qobject_cast<QGroupBox*>(w))
            add(group->title());
        if (auto* combo = qobject_cast<QComboBox*>(w))
            for (int i = 0; i < combo->count(); ++i)
                add(combo->itemText(i));
        if (auto* edit = qobject_cast<QLineEdit*>(w)) {
            add(edit->displayText());
            add(edit->placeholderText());
        }
        if (auto* tabs = qobject_cast<QTabBar*>(w))
            for (int i = 0; i < tabs->count(); ++i)
                add(tabs->tabText(i));
        if (auto* tree = qobject_cast<QTreeWidget*>(w))
            for (QTreeWidgetItemIterator it(tree); *it; ++it)
                for (int column = 0; column < tree->columnCount(); ++column)
                    add((*it)->text(column));
        if (auto* bar = qobject_cast<QProgressBar*>(w))
            add(bar->text());
        if (QAccessibleInterface* a = QAccessible::queryAccessibleInterface(w))
            for (auto role : {QAccessible::Name, QAccessible::Description, QAccessible::Value, QAccessible::Help})
                add(a->text(role));
    }
    return texts;
}

QString Mac(const STPRINTER_INFO& info)
{
    const uint8_t* m = info.NicInfo.abMACAddress;
    return QString::asprintf("%02X%02X%02X%02X%02X%02X", m[0], m[1], m[2], m[3], m[4], m[5]);
}

// The store's record of the far board on the wireless path; false when it has none.
bool FarRecord(STPRINTER_INFO& record)
{
    for (int i = 0; i < g_printerList.GetPrinterCount(PATH_WIRELESS_LAN); ++i) {
        g_printerList.GetPrinter(i, PATH_WIRELESS_LAN, &record);
        if (Mac(record) == QLatin1String(kFarMac))
            return true;
    }
    return false;
}

std::string Dotted(uint32_t address)
{
    in_addr a{address};
    return inet_ntoa(a);
}

// Clicks the middle of a tab of the sheet.
void ClickTab(QWidget* sheet, int index)
{
    auto* bar = sheet->findChild<QTabWidget*>()->tabBar();
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(index).center());
}

// Types a dotted address into the control field by field over each field's text.
void TypeAddress(CIPAddressCtrlEx* control, const QString& dotted)
{
    const QStringList octets = dotted.split(QLatin1Char('.'));
    for (int i = 0; i < CIPAddressCtrlEx::kFieldCount; ++i) {
        QLineEdit* field = control->Field(i);
        QTest::mouseClick(field, Qt::LeftButton);
        field->selectAll();
        QTest::keyClicks(field, octets.value(i));
    }
}

class LabWindowTransmit : public ShellTest {
protected:
    bool NetworkIsSafe() const override { return InsideLabNamespace("e2e_lab_window_tests"); }
    void TearDown() override { g_printerList.RemoveAll(0xF); }

    // Searches the wired and the wireless LAN (subnet 2 through its directed broadcast) and
    // waits until both boards are listed.
    void SearchBothSubnets()
    {
        CUserSettings& settings = Frame().Settings();
        settings.m_nSearchPaths = (1 << PATH_WIRED_LAN) | (1 << PATH_WIRELESS_LAN);
        settings.m_bListSearch = true;
        settings.m_addressList = {SEARCH_ADDRESS{inet_addr("198.18.2.0"), inet_addr("255.255.255.0")}};
        Frame().RebuildPathTree();
        QApplication::processEvents();
        QTest::keyClick(&Frame(), Qt::Key_F5);
        STPRINTER_INFO far;
        QTRY_VERIFY_WITH_TIMEOUT(g_printerList.GetPrinterCount(PATH_WIRED_LAN) == 1 && FarRecord(far), 30000);
    }

    // Shows the wireless LAN path with a click on its entry of the tree.
    void ShowWirelessPath()
    {
        ClickPath(PATH_WIRELESS_LAN);
        ASSERT_EQ(g_printerList.m_nSelPathType, PATH_WIRELESS_LAN);
    }

    QTreeWidgetItem* FarRow() const
    {
        CNetConfigView* list = Frame().ListView();
        for (int row = 0; row < list->RowCount(); ++row)
            if (list->topLevelItem(row)->text(1) == QLatin1String(kFarMac))
                return list->topLevelItem(row);
        return nullptr;
    }

    // What the user does in each window the Enter on the row opens, as each one comes up. A
    // timer each: the sheet's OK runs the transmit dialog inside the sheet timer's call,
    // and a timer does not fire again while its call runs.
    void DriveTheWindows()
    {
        m_sheetTimer.setInterval(5);
        QObject::connect(&m_sheetTimer, &QTimer::timeout, [this] {
            auto* sheet = qobject_cast<CNetConfigSheet*>(QApplication::activeModalWidget());
            if (!sheet || !sheet->m_bInitialized || !sheet->isVisible())
                return;
            m_sheetTimer.stop();
            m_sheetDriven = true;
            // The opening ends with the sheet: what the injected clock slept until then.
            QObject::connect(sheet, &QObject::destroyed, [this] {
                m_sheetClosed = true;
                m_sleepsUntilClosed = m_clock.LongSleeps();
            });
            ChangeOnTheSheet(*sheet);
        });
        m_promptTimer.setInterval(5);
        QObject::connect(&m_promptTimer, &QTimer::timeout, [this] {
            QWidget* modal = QApplication::activeModalWidget();
            m_transmitDialogSeen = m_transmitDialogSeen || qobject_cast<CTransmitSettings*>(modal);
            auto* prompt = qobject_cast<CPassword*>(modal);
            if (!prompt) {
                m_promptAnswered = false;
                return;
            }
            if (m_promptAnswered || !prompt->isVisible())
                return;
            m_promptAnswered = true;
            // The prompt comes back after a failure: then it is cancelled, so the test ends.
            if (++m_prompts > 1) {
                ADD_FAILURE() << "the password prompt came back: the transmission failed";
                QTest::mouseClick(FindControlAs<QPushButton>(prompt, 2), Qt::LeftButton);
                return;
            }
            auto* edit = FindControlAs<QLineEdit>(prompt, CPassword::IDC_PASSWORD);
            ASSERT_NE(edit, nullptr);
            QTest::keyClicks(edit, kPassword);
            m_texts.unite(ScreenTexts());
            QTest::mouseClick(FindControlAs<QPushButton>(prompt, 1), Qt::LeftButton);
        });
        m_sheetTimer.start();
        m_promptTimer.start();
        // What every window shows, while they come and go.
        m_screenWatch.setInterval(20);
        QObject::connect(&m_screenWatch, &QTimer::timeout, [this] { m_texts.unite(ScreenTexts()); });
        m_screenWatch.start();
    }

    void ChangeOnTheSheet(CNetConfigSheet& sheet)
    {
        sheet.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&sheet));
        ClickTab(&sheet, 2);
        ASSERT_NE(sheet.TcpipPage(), nullptr);
        TypeAddress(sheet.TcpipPage()->m_ipAddress, QLatin1String(kNewAddress));
        ClickTab(&sheet, 3);
        CWirelessProp* wireless = sheet.WirelessPage();
        ASSERT_NE(wireless, nullptr);
        ASSERT_TRUE(wireless->isVisible());
        wirelesstest::ClickOn(wireless, CWirelessProp::IDC_SEC_WEP);
        wirelesstest::ChooseEntry(wireless, CWirelessProp::IDC_KEY_IN_USE, 1);
        wirelesstest::TypeInto(wireless, CWirelessProp::IDC_KEY2, QLatin1String(kWepKey));
        m_texts.unite(ScreenTexts());
        QTest::mouseClick(sheet.OkButton(), Qt::LeftButton);
    }

    e2e::TraceCollector m_trace;
    QtLog m_log;
    e2e::OutputCapture m_stderr{STDERR_FILENO};
    e2e::ProcessWatch m_processes;
    LabRestartClock m_clock;
    ExpectedMessageBoxes m_boxes;
    QTimer m_sheetTimer, m_promptTimer, m_screenWatch;
    QSet<QString> m_texts;
    bool m_sheetDriven = false, m_transmitDialogSeen = false, m_sheetClosed = false;
    std::vector<uint32_t> m_sleepsUntilClosed;
    bool m_promptAnswered = false;  // while the prompt it answered is up
    int m_prompts = 0;
};

}  // namespace

TEST_F(LabWindowTransmit, NewAddressOfABoardOnTheSecondSubnetThroughTheSheetAndThePasswordPrompt)
{
    const auto started = std::chrono::steady_clock::now();
    ASSERT_EQ(e2e::FarBoardState()["running-address"], kOldAddress) << "the lab's far board";
    ASSERT_TRUE(Start());
    ConnectSettingsSheet(Frame());
    QTRY_VERIFY_WITH_TIMEOUT(!Frame().IsExaminingPorts(), 30000);
    SearchBothSubnets();
    ShowWirelessPath();
    STPRINTER_INFO before;
    ASSERT_TRUE(FarRecord(before));
    EXPECT_EQ(Dotted(before.NicInfo.dwReserved), "198.18.2.255") << "found through subnet 2's directed broadcast";

    // The row selected with a click, the sheet opened with Enter.
    CNetConfigView* list = Frame().ListView();
    QTreeWidgetItem* row = FarRow();
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->text(0), kOldAddress);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(row).center());
    ASSERT_TRUE(row->isSelected());

    m_boxes.Expect(FormatEntry(English(CNetConfigSheet::kMsgConfirmTransmit), {30}), MessageIcon::Question,
                   MessageButtons::YesNo, MessageAnswer::Yes);
    m_boxes.Expect(English(TransmitMessageFor(0).nMessageId), MessageIcon::Information);
    DriveTheWindows();
    QTest::keyClick(list, Qt::Key_Return);  // the reads start; the sheet opens once they end
    QTRY_VERIFY_WITH_TIMEOUT(m_sheetClosed, 120000);
    m_promptTimer.stop();
    EXPECT_TRUE(m_sheetDriven);
    EXPECT_EQ(m_prompts, 1) << "the transmit dialog asked for the password once";
    EXPECT_TRUE(m_transmitDialogSeen);
    EXPECT_TRUE(m_boxes.AllShown());
    EXPECT_EQ(m_sleepsUntilClosed, (std::vector<uint32_t>{5000}))
        << "the library's wait after the write; the board, looked for at once, was back with its new values";

    // The board restarted at its new address with the new key.
    std::map<std::string, std::string> state = e2e::FarBoardState();
    EXPECT_EQ(state["running-address"], kNewAddress);
    EXPECT_EQ(state["restarts"], "1");
    EXPECT_EQ(state["security"], "1") << "WEP 64-bit";
    EXPECT_EQ(state["key-index"], "1") << "key 2, counted from 0";
    EXPECT_TRUE(state["wep-key2"] == QByteArray(kWepKey).toHex().toUpper().toStdString())
        << "the key typed reached the board (the state file holds it in hex)";

    // The list shows it there, reachable at its new address, still found through subnet 2.
    STPRINTER_INFO after;
    ASSERT_TRUE(FarRecord(after));
    EXPECT_EQ(Dotted(after.NicInfo.dwIPAddress), kNewAddress);
    EXPECT_TRUE(after.wFlags & PIF_REACHABLE);
    ASSERT_EQ(FarRow(), row);
    EXPECT_EQ(row->text(0), kNewAddress);

    // A new search finds it there too.
    QTest::keyClick(&Frame(), Qt::Key_F5);
    QTRY_VERIFY_WITH_TIMEOUT(FarRow() && FarRow()->text(0) == QLatin1String(kNewAddress), 30000);
    QTRY_VERIFY_WITH_TIMEOUT(!Frame().IsExaminingPorts(), 30000);
    if (const char* shots = std::getenv("KESTRONE_SHOTS")) {
        QDir().mkpath(QString::fromLocal8Bit(shots));
        Frame().grab().save(QString::fromLocal8Bit(shots) + QStringLiteral("/after-transmit.png"));
    }
    m_texts.unite(ScreenTexts());
    m_screenWatch.stop();
    Stop();
    std::printf("window run: %.1f s in real time; the library's 5 s passed on the injected clock\n",
                std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count());

    // Nothing the program put out shows a secret.
    const std::string trace = m_trace.Text();
    EXPECT_NE(trace.find("NCFSetSettings"), std::string::npos) << "the trace was collected";
    QString screen;
    for (const QString& text : m_texts)
        screen += text + QLatin1Char('\n');
    EXPECT_TRUE(screen.contains(QLatin1String(kNewAddress))) << "the screen texts were collected";
    QString boxes;
    for (const ShownMessage& box : m_boxes.Shown())
        boxes += box.text + QLatin1Char('\n');
    const std::string settings = e2e::FileText(m_program.SettingsFile());
    EXPECT_FALSE(settings.empty()) << "the settings file was written";
    std::string commandLines;
    for (const auto& [pid, line] : m_processes.CommandLines())
        commandLines += line;
    const std::pair<const char*, std::string> outputs[] = {
        {"the trace", trace},
        {"the log", m_log.Text()},
        {"standard error", m_stderr.Text()},
        {"the screen", screen.toStdString()},
        {"the message boxes", boxes.toStdString()},
        {"the settings file", settings},
        {"the command lines of the processes it started", commandLines},
    };
    for (const auto& [what, text] : outputs)
        EXPECT_EQ(e2e::SecretsShownIn(text, Secrets()), "") << "shown in " << what;
}
