/*
 * Gives the wireless tests their data, their windows and their user input. A test starts from one
 * of two fixed records, alters its copy and loads it into the page, a sheet-like window or the
 * detail dialog, with strings from tables that are loaded once per language. Input then goes
 * through real key and mouse events on controls found by id, so the widgets' own handling is
 * exercised. What the page would write is read back with Collect, and Qt's log output can be
 * caught meanwhile.
 */
#include "WirelessFixture.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QVBoxLayout>

#include <cstring>
#include <map>
#include <string>

#include "toolkit/StringTable.h"

namespace wirelesstest {

// The tests count on these values: WEP with shared key, every detail offered, RTS on at 2000,
// fragmentation off. A change here shifts expected results in many of them. The record is returned
// by value, so a test may alter its copy freely.
NCF_WIRELESS_SETTINGS SetA()
{
    NCF_WIRELESS_SETTINGS r{};
    r.bChannel = 6;
    std::strcpy(r.szSSID, "QX-LAB");
    r.bAuthentication = 1;
    r.bSecurity = 1;
    r.bKeyIndex = 2;
    r.bKeyLength = 5;
    r.bCommMode = 1;
    r.bRTSEnable = 1;
    r.wRTSThreshold = 2000;
    r.bFragmentEnable = 0;
    r.wFragmentThreshold = 2346;
    r.bTxRate = 3;
    r.bPowerSave = 1;
    r.bRoamingEnable = 1;
    r.bRoamingDensity = 1;
    r.wWirelessType = 0x0001;
    r.bCommModeCaps = 0x03;
    r.bDetailCaps = 0x7F;
    // 31 sets bits 0 to 4, so bTxRate 3 is among the rates offered.
    r.dwTxRateCaps = 31;
    r.wChannelCaps = 0x07FF;
    r.wSecurityCapsInfra = 0x000F;
    r.wSecurityCapsAdhoc = 0x0003;
    return r;
}

// The counterpart to set A: the other register set and communication mode, security 3 instead of
// WEP, and caps without the on/off choices. Fields not assigned, such as bAuthentication and
// bRoamingEnable, are 0 through the `{}`.
NCF_WIRELESS_SETTINGS SetB()
{
    NCF_WIRELESS_SETTINGS r{};
    r.bChannel = 9;
    std::strcpy(r.szSSID, "QM-STORE");
    r.bSecurity = 3;
    r.bKeyIndex = 1;
    r.bCommMode = 0;
    r.bRTSEnable = 1;
    r.wRTSThreshold = 2347;
    r.bFragmentEnable = 1;
    r.wFragmentThreshold = 1024;
    r.bTxRate = 0;
    r.bModuleParam = 0x5A;
    r.bRoamingDensity = 2;
    r.wWirelessType = 0x0002;
    r.bCommModeCaps = 0x03;
    r.bDetailCaps = 0x55;  // power save, RTS and fragmentation values, roaming density
    r.dwTxRateCaps = 0x1FFF;
    r.wChannelCaps = 0x010F;
    r.wSecurityCapsInfra = 0x0007;
    r.wSecurityCapsAdhoc = 0x0007;
    return r;
}

// Callers pass on the address of the table, so it must not move: the static map holds each table
// by pointer until the program ends. A table that fails to load is reported once and stays in the
// map, so later calls return it without another try.
const CStringTable& Strings(const char* language)
{
    static std::map<std::string, std::unique_ptr<CStringTable>> tables;
    auto& table = tables[language];
    if (!table) {
        table = std::make_unique<CStringTable>();
        const QString path = QStringLiteral(KESTRONE_SOURCE_RESOURCES "/%1/String.ini").arg(language);
        EXPECT_EQ(table->Load(path), CStringTable::kLoaded) << path.toStdString();
    }
    return *table;
}

// s_self is set before the handler is installed, because Handle uses it unchecked; the destructor
// goes the opposite way. There is one s_self, so only one capture may exist at a time.
LogCapture::LogCapture()
{
    s_self = this;
    m_previous = qInstallMessageHandler(&LogCapture::Handle);
}

LogCapture::~LogCapture()
{
    qInstallMessageHandler(m_previous);
    s_self = nullptr;
}

// Messages are collected only and not passed to the previous handler, so they do not reach the
// usual output while a capture exists.
void LogCapture::Handle(QtMsgType, const QMessageLogContext&, const QString& message)
{
    s_self->m_text += message + '\n';
}

QString Entry(int id) { return Strings().GetString(id); }

SheetValues ReadAs(const NCF_WIRELESS_SETTINGS& fetched)
{
    SheetValues values;
    values.wirelessFetched = fetched;
    return values;
}

PageUnderTest::PageUnderTest(const NCF_WIRELESS_SETTINGS& fetched, const char* language)
    : page(std::make_unique<CWirelessProp>())
{
    page->SetStringTable(&Strings(language));
    page->Activate(ReadAs(fetched));
    testsupport::ShowActive(*page);
}

// `out` starts zeroed, so a field the page does not write reads as 0 and not as the fetched value.
NCF_WIRELESS_SETTINGS PageUnderTest::Collect() const
{
    NCF_WIRELESS_SETTINGS out{};
    page->CollectSettings(out);
    return out;
}

void TypeText(QWidget* widget, const QString& text)
{
    for (const QChar c : text) {
        // Characters without a key of their own arrive as a key event carrying the text, as an
        // input method delivers them.
        if (c.unicode() < 0x80)
            QTest::keyClick(widget, c.toLatin1());
        else
            QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
}

// Adds to what the edit holds. End is needed because the mouse click puts the cursor where it
// lands, which may be inside the text.
void TypeInto(QWidget* window, int editId, const QString& text)
{
    auto* edit = testsupport::Control<QLineEdit>(window, editId);
    QTest::mouseClick(edit, Qt::LeftButton);
    QTest::keyClick(edit, Qt::Key_End);
    TypeText(edit, text);
}

// Replaces the whole content; an empty `text` leaves the edit empty.
void Retype(QWidget* window, int editId, const QString& text)
{
    auto* edit = testsupport::Control<QLineEdit>(window, editId);
    QTest::mouseClick(edit, Qt::LeftButton);
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(edit, Qt::Key_Delete);
    TypeText(edit, text);
}

void ClickOn(QWidget* window, int id) { testsupport::Click(testsupport::Control<QWidget>(window, id)); }

// Home makes the start independent of the current entry, so index 2 is Home and two steps down. A
// list that is too short or disabled ends on another index and is reported.
void ChooseEntry(QWidget* window, int comboId, int index)
{
    auto* combo = testsupport::Control<QComboBox>(window, comboId);
    combo->setFocus(Qt::TabFocusReason);
    QTest::keyClick(combo, Qt::Key_Home);
    for (int i = 0; i < index; ++i)
        QTest::keyClick(combo, Qt::Key_Down);
    if (combo->currentIndex() != index)
        ADD_FAILURE() << "entry " << index << " of list " << comboId << " could not be chosen";
}

// The tab widget takes ownership of the page when it is added, so `page` must not be deleted
// separately. The window is only built and sized here, not shown.
SheetLikeWindow::SheetLikeWindow(const NCF_WIRELESS_SETTINGS& fetched, const char* language) : page(new CWirelessProp)
{
    const CStringTable& table = Strings(language);
    auto* layout = new QVBoxLayout(&window);
    auto* tabs = new QTabWidget;
    layout->addWidget(tabs);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(new QPushButton(table.GetDlgString("IDD_SETTING_PROP_SHEET", 1)));
    buttons->addWidget(new QPushButton(table.GetDlgString("IDD_SETTING_PROP_SHEET", 2)));
    layout->addLayout(buttons);
    // Three empty tabs put the wireless page at index 3, the index it has in the real sheet.
    for (const char* section : {"IDD_PRINTER_DLG", "IDD_PRINTER_SERVER_DLG", "IDD_TCPIP_DLG"})
        tabs->addTab(new QWidget, table.GetDlgString(section, 0));
    page->SetStringTable(&table);
    page->Activate(ReadAs(fetched));
    tabs->addTab(page, page->Title());
    tabs->setCurrentWidget(page);
    window.setWindowTitle(table.GetDlgString("IDD_SETTING_PROP_SHEET", 10000));
    window.resize(640, 480);
}

void LoadDetailDialog(CWirelessDetail& dialog, const NCF_WIRELESS_SETTINGS& fetched, bool wepSelected)
{
    CWirelessDetailValues values;
    values.LoadDetails(fetched);
    dialog.Load(values, {wepSelected ? 1 : 0, fetched.bDetailCaps, fetched.dwTxRateCaps});
}

// Security 1 and 2 both count as WEP. Tests that need the WEP state independent of the record call
// the overload above.
void LoadDetailDialog(CWirelessDetail& dialog, const NCF_WIRELESS_SETTINGS& fetched)
{
    LoadDetailDialog(dialog, fetched, fetched.bSecurity == 1 || fetched.bSecurity == 2);
}

}  // namespace wirelesstest
