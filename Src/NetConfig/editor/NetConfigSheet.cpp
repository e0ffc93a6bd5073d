#include "editor/NetConfigSheet.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

#include "editor/PrinterProp.h"
#include "editor/PrinterServerProp.h"
#include "editor/SettingsChangeRules.h"
#include "editor/TcpipProp.h"
#include "editor/WirelessProp.h"
#include "toolkit/ControlIds.h"
#include "toolkit/DiscardChanges.h"
#include "toolkit/MessageBox.h"
#include "toolkit/StringFormat.h"
#include "toolkit/StringKeys.h"
#include "toolkit/StringTable.h"
#include "toolkit/WindowCaptions.h"
#include "transmit/ModelNameRule.h"

namespace {

constexpr int kSheetTitleKey = 10000;
// These figures only fill in the confirmation question; nothing here waits for them.
constexpr int kSecondsWithRestart = 30, kSecondsWithoutRestart = 10;

using kestrone::MessageAnswer;
using kestrone::MessageButtons;
using kestrone::MessageIcon;

}  // namespace

CNetConfigSheet::CNetConfigSheet(const CStringTable* table, QWidget* parent) : QDialog(parent), m_pTable(table)
{
    setObjectName(QString::fromLatin1(kestrone::sections::kSettingsSheet));
    m_pTabs = new QTabWidget(this);
    m_pTabs->setUsesScrollButtons(true);
    // The tabs take the focus, not the frame around the pages, which a screen reader would
    // otherwise offer as a nameless focusable control (the policy also reaches the tab bar).
    m_pTabs->setFocusPolicy(Qt::NoFocus);
    m_pTabs->findChild<QTabBar*>()->setFocusPolicy(Qt::TabFocus);
    m_pOk = new QPushButton(QStringLiteral("OK"), this);
    m_pOk->setObjectName(QStringLiteral("ctl1"));
    m_pOk->setDefault(true);
    m_pCancel = new QPushButton(QStringLiteral("Cancel"), this);
    m_pCancel->setObjectName(QStringLiteral("ctl2"));
    m_pCancel->setAutoDefault(false);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_pOk);
    buttons->addWidget(m_pCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_pTabs, 1);
    layout->addLayout(buttons);

    connect(m_pOk, &QPushButton::clicked, this, &CNetConfigSheet::accept);
    connect(m_pCancel, &QPushButton::clicked, this, &CNetConfigSheet::reject);
    connect(m_pTabs, &QTabWidget::currentChanged, this, &CNetConfigSheet::OnTabChanged);
}

CNetConfigSheet::~CNetConfigSheet() = default;

void CNetConfigSheet::AddPage(CPropertyPage* page)
{
    page->SetStringTable(m_pTable);
    if (auto* server = qobject_cast<CPrinterServerProp*>(page)) {
        connect(server, &CPrinterServerProp::statusReadRunning, this, &CNetConfigSheet::OnStatusReadRunning);
        connect(server, &CPrinterServerProp::factoryResetConfirmed, this, &CNetConfigSheet::OnFactoryResetConfirmed);
    }
    m_pTabs->addTab(page, page->Title());
    // A widget that joins a window goes to the end of its focus chain, so the pages' fields
    // would follow OK and Cancel, which were made first: the buttons move behind each page,
    // and Tab runs tabs, the page's fields, OK, Cancel.
    QWidget::setTabOrder(previousInFocusChain(), m_pOk);
    QWidget::setTabOrder(m_pOk, m_pCancel);
}

int CNetConfigSheet::GetPageCount() const { return m_pTabs->count(); }

CPropertyPage* CNetConfigSheet::GetPage(int index) const
{
    // An index outside the tabs, such as the -1 of an empty sheet, gives null.
    return qobject_cast<CPropertyPage*>(m_pTabs->widget(index));
}

int CNetConfigSheet::GetActiveIndex() const { return m_pTabs->currentIndex(); }

void CNetConfigSheet::SetActivePage(int index)
{
    // The sheet's own moves between pages are not the user leaving a page.
    m_bSwitchingTab = true;
    m_pTabs->setCurrentIndex(index);
    m_bSwitchingTab = false;
    m_nShownTab = m_pTabs->currentIndex();
    if (CPropertyPage* page = GetPage(m_nShownTab))
        page->Activate(m_values);
}

template <class T>
T* CNetConfigSheet::FindPage() const
{
    for (int i = 0; i < GetPageCount(); ++i)
        if (auto* page = qobject_cast<T*>(GetPage(i)))
            return page;
    return nullptr;
}

CPrinterProp* CNetConfigSheet::PrinterPage() const { return FindPage<CPrinterProp>(); }
CPrinterServerProp* CNetConfigSheet::PrintServerPage() const { return FindPage<CPrinterServerProp>(); }
CTcpipProp* CNetConfigSheet::TcpipPage() const { return FindPage<CTcpipProp>(); }
CWirelessProp* CNetConfigSheet::WirelessPage() const
{
    // With fewer than four pages the result is null, and GetChangeMask then leaves CHG_WIRELESS
    // unset.
    return GetPageCount() == 4 ? FindPage<CWirelessProp>() : nullptr;
}

QString CNetConfigSheet::String(int id) const { return m_pTable ? m_pTable->GetString(id) : QString(); }

void CNetConfigSheet::SetModelNameTarget(const STPRINTER_INFO* rec)
{
    m_values.pModelNameTarget = rec && ModelNameWritable(*rec) ? rec : nullptr;
}

// ---- Changes ----

int CNetConfigSheet::GetChangeMask()
{
    for (int i = 0; i < GetPageCount(); ++i)
        GetPage(i)->TakeEntries(m_values);
    const SheetValues& v = m_values;
    int mask = 0;
    if (PrinterPage()) {
        if (!v.location.Untouched(v.strLocation))
            mask |= CHG_LOCATION;
        if (v.strModelName != v.strShownModelName)
            mask |= CHG_MODEL_NAME;
    }
    if (PrintServerPage() && !v.adminName.Untouched(v.strAdminName))
        mask |= CHG_ADMIN;
    if (TcpipPage() && !TcpipUnchanged(v.tcpipFetched, v.tcpip, v.nIpModeAtOpen, v.nIpMode))
        mask |= CHG_TCPIP;
    if (WirelessPage() && !WirelessUnchanged(v.wirelessFetched, v.wireless))
        mask |= CHG_WIRELESS;
    return mask;
}

bool CNetConfigSheet::ValidatePage(CPropertyPage* page)
{
    if (!page || page->Collect(m_values))
        return true;
    // The page has shown its message and focused the faulty control; keep it in front.
    const int index = m_pTabs->indexOf(page);
    if (index != GetActiveIndex())
        SetActivePage(index);
    return false;
}

bool CNetConfigSheet::ValidateChangedPages(int mask)
{
    // Only changed groups are checked, so an untouched value the page would refuse does not block
    // OK. The first refusal ends the chain: with CHG_ADMIN and CHG_TCPIP set, a refusal by the
    // print server page means the TCP/IP page is not asked.
    if ((mask & (CHG_LOCATION | CHG_MODEL_NAME)) && !ValidatePage(PrinterPage()))
        return false;
    if ((mask & CHG_ADMIN) && !ValidatePage(PrintServerPage()))
        return false;
    if ((mask & CHG_TCPIP) && !ValidatePage(TcpipPage()))
        return false;
    return !(mask & CHG_WIRELESS) || ValidatePage(WirelessPage());
}

TRANSMIT_REQUEST CNetConfigSheet::ChangeRequest(int mask) const
{
    TRANSMIT_REQUEST r = FactoryDefaultRequest();
    r.nChangeMask = mask;
    r.strLocation = m_values.strLocation;
    r.strAdminName = m_values.strAdminName;
    r.tcpip = m_values.tcpip;
    r.wireless = m_values.wireless;
    r.strModelName = m_values.strModelName;
    r.pModelNameTarget = m_values.pModelNameTarget;
    return r;
}

TRANSMIT_REQUEST CNetConfigSheet::FactoryDefaultRequest() const
{
    TRANSMIT_REQUEST r;
    r.nChangeMask = CHG_FACTORY_DEFAULT;
    r.dwAddress = m_values.dwAddress;
    r.pMacAddress = m_values.pMacAddress;
    r.strPortName = m_values.strPortName;
    r.pComSettings = m_values.pComSettings;
    return r;
}

void CNetConfigSheet::OnStatusReadRunning(bool running)
{
    m_pOk->setEnabled(!running);
    m_pCancel->setEnabled(!running);
}

void CNetConfigSheet::OnFactoryResetConfirmed()
{
    if (RunTransmit(FactoryDefaultRequest()))
        EndTransmitted();
}

void CNetConfigSheet::EndTransmitted()
{
    m_bTransmitted = 1;
    // The base version is called because the sheet's own accept would collect the changes and ask
    // for confirmation again.
    QDialog::accept();
}

bool CNetConfigSheet::RunTransmit(const TRANSMIT_REQUEST& request) { return m_transmit && m_transmit(this, request); }

// ---- Window ----

void CNetConfigSheet::setVisible(bool visible)
{
    // Showing and executing a dialog both come through here. The setup runs once, before the base
    // call, so title, pages and size are ready when the window appears; hiding and showing again
    // keeps the entries.
    if (visible && !m_bOpened) {
        m_bOpened = true;
        OnInitDialog();
    }
    QDialog::setVisible(visible);
}

void CNetConfigSheet::OnInitDialog()
{
    if (m_pTable) {
        const QString section = QString::fromLatin1(kestrone::sections::kSettingsSheet);
        setWindowTitle(m_pTable->GetDlgString(section, kSheetTitleKey));
        kestrone::SetControlText(m_pOk, m_pTable->GetDlgString(section, kOkId));
        kestrone::SetControlText(m_pCancel, m_pTable->GetDlgString(section, kCancelId));
    }
    // Every page makes its controls and loads its values once, in page order.
    for (int i = 0; i < GetPageCount(); ++i)
        SetActivePage(i);
    SetActivePage(0);
    // Comes after the activations, since the size depends on the controls the pages have made.
    FitToPages();
    // Set last: from here on, leaving a tab makes its page check itself.
    m_bInitialized = 1;
}

void CNetConfigSheet::FitToPages()
{
    if (GetPageCount() == 0)
        return;
    QSize content(0, 0), page(0, 0);
    for (int i = 0; i < GetPageCount(); ++i) {
        content = content.expandedTo(GetPage(i)->ContentSizeHint());
        page = page.expandedTo(GetPage(i)->sizeHint());
    }
    // What the sheet adds around its pages: the tabs, the buttons, the margins.
    const QSize around = sizeHint() - page;
    // The minimum size is applied last and so wins over the maximum. If the pages want 700 x 300
    // and the surroundings take 20 x 80, the wish of 720 x 380 becomes 640 x 380.
    resize((content + around).boundedTo(QSize(kMaxWidth, kMaxHeight)).expandedTo(minimumSizeHint()));
}

void CNetConfigSheet::OnTabChanged(int index)
{
    if (m_bSwitchingTab)
        return;
    const int left = m_nShownTab;
    if (m_bInitialized && left >= 0 && left != index) {
        // Back to the page being left while it checks itself: its message and focus belong to it.
        SetActivePage(left);
        if (CPropertyPage* page = GetPage(left); page && !page->Collect(m_values))
            return;
    }
    SetActivePage(index);
}

void CNetConfigSheet::accept()
{
    if (!m_pTable)
        return;
    const int mask = GetChangeMask();
    if (!ValidateChangedPages(mask))
        return;
    // Nothing to send: the sheet closes as accepted, but m_bTransmitted keeps its value, so the
    // two outcomes can be told apart.
    if (mask == 0) {
        QDialog::accept();
        return;
    }
    // One restart group is enough for the longer figure: a location change alone says 10 seconds,
    // together with a TCP/IP change 30.
    const int seconds = mask & (CHG_TCPIP | CHG_WIRELESS) ? kSecondsWithRestart : kSecondsWithoutRestart;
    const QString question = kestrone::FormatEntry(String(kMsgConfirmTransmit), {seconds});
    if (kestrone::ShowMessageBox(this, question, MessageIcon::Question, MessageButtons::YesNo) != MessageAnswer::Yes)
        return;
    if (!RunTransmit(ChangeRequest(mask)))
        return;  // the transmit dialog has reported why; every entry stays
    EndTransmitted();
}

bool CNetConfigSheet::MayDiscard() { return GetChangeMask() == 0 || kestrone::ConfirmDiscardChanges(this, m_pTable); }

void CNetConfigSheet::reject()
{
    if (!m_pTable)
        return;
    if (MayDiscard())
        QDialog::reject();
}
