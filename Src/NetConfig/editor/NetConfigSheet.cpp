#include "editor/NetConfigSheet.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

#include "toolkit/ControlIds.h"
#include "editor/DeviceRead.h"
#include "editor/DeviceReads.h"
#include "toolkit/DiscardChanges.h"
#include "model/MainWindowLink.h"
#include "transmit/ModelNameRule.h"
#include "toolkit/MessageBox.h"
#include "editor/PrinterProp.h"
#include "editor/PrinterServerProp.h"
#include "editor/SettingsChangeRules.h"
#include "toolkit/StringFormat.h"
#include "toolkit/StringKeys.h"
#include "toolkit/StringTable.h"
#include "editor/TcpipProp.h"
#include "toolkit/WindowCaptions.h"
#include "editor/WirelessProp.h"

namespace {

constexpr int kSheetTitleKey = 10000;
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
    page->SetSheet(this);
    page->SetStringTable(m_pTable);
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
        page->Activate();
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
    return GetPageCount() == 4 ? FindPage<CWirelessProp>() : nullptr;
}

QString CNetConfigSheet::String(int id) const { return m_pTable ? m_pTable->GetString(id) : QString(); }

// ---- Device reads ----

editor::DEVICE_WAY CNetConfigSheet::DeviceWay() const
{
    editor::DEVICE_WAY way{m_nPathType, m_dwAddress, m_pMacAddress, m_strPortName, m_pComSettings, {}};
    if (IMainWindowLink* link = MainWindowLink())
        way.nMaxTimeout = link->GetSearchTimeout();
    return way;
}

int CNetConfigSheet::FetchWiFiStatus(NCF_WIFI_STATUS& out)
{
    editor::CDeviceReads reads(DeviceWay());
    return editor::RunDeviceRead([&] { return reads.FetchWiFiStatus(out); });
}

void CNetConfigSheet::SetModelNameTarget(STPRINTER_INFO* rec)
{
    m_pModelNameTarget = rec && ModelNameWritable(*rec) ? rec : nullptr;
}

// ---- Changes ----

int CNetConfigSheet::GetChangeMask()
{
    int mask = 0;
    if (CPrinterProp* printer = PrinterPage()) {
        printer->ReadControls();
        m_strLocation = printer->m_strLocation;
        if (!printer->m_fetchedLocation.Untouched(m_strLocation))
            mask |= CHG_LOCATION;
        m_strModelName = printer->m_strModelName;
        if (m_strModelName != printer->m_strShownModelName)
            mask |= CHG_MODEL_NAME;
    }
    if (CPrinterServerProp* server = PrintServerPage()) {
        server->ReadControls();
        m_strAdminName = server->m_strAdminName;
        if (!server->m_fetchedAdminName.Untouched(m_strAdminName))
            mask |= CHG_ADMIN;
    }
    if (CTcpipProp* tcpip = TcpipPage()) {
        tcpip->CollectSettings(m_tcpip);
        if (!TcpipUnchanged(tcpip->m_fetched, m_tcpip, tcpip->m_nModeAtOpen, tcpip->GetSelectedMode()))
            mask |= CHG_TCPIP;
    }
    if (CWirelessProp* wireless = WirelessPage()) {
        wireless->CollectSettings(m_wireless);
        if (!WirelessUnchanged(wireless->m_fetched, m_wireless))
            mask |= CHG_WIRELESS;
    }
    return mask;
}

bool CNetConfigSheet::ValidatePage(CPropertyPage* page)
{
    if (!page || page->ValidateInput())
        return true;
    // The page has shown its message and focused the faulty control; keep it in front.
    const int index = m_pTabs->indexOf(page);
    if (index != GetActiveIndex())
        SetActivePage(index);
    return false;
}

bool CNetConfigSheet::ValidateChangedPages(int mask)
{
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
    r.strLocation = m_strLocation;
    r.strAdminName = m_strAdminName;
    r.tcpip = m_tcpip;
    r.wireless = m_wireless;
    r.strModelName = m_strModelName;
    r.pModelNameTarget = m_pModelNameTarget;
    return r;
}

TRANSMIT_REQUEST CNetConfigSheet::FactoryDefaultRequest() const
{
    TRANSMIT_REQUEST r;
    r.nChangeMask = CHG_FACTORY_DEFAULT;
    r.dwAddress = m_dwAddress;
    r.pMacAddress = m_pMacAddress;
    r.strPortName = m_strPortName;
    r.pComSettings = m_pComSettings;
    return r;
}

void CNetConfigSheet::EndTransmitted()
{
    m_bTransmitted = 1;
    QDialog::accept();
}

bool CNetConfigSheet::RunTransmit(const TRANSMIT_REQUEST& request)
{
    return m_transmit && m_transmit(this, request);
}

// ---- Window ----

void CNetConfigSheet::setVisible(bool visible)
{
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
    FitToPages();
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
        if (CPropertyPage* page = GetPage(left); page && !page->ValidateInput())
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
    if (mask == 0) {
        QDialog::accept();
        return;
    }
    const int seconds = mask & (CHG_TCPIP | CHG_WIRELESS) ? kSecondsWithRestart : kSecondsWithoutRestart;
    const QString question = kestrone::FormatEntry(String(kMsgConfirmTransmit), {seconds});
    if (kestrone::ShowMessageBox(this, question, MessageIcon::Question, MessageButtons::YesNo) != MessageAnswer::Yes)
        return;
    if (!RunTransmit(ChangeRequest(mask)))
        return;  // the transmit dialog has reported why; every entry stays
    EndTransmitted();
}

bool CNetConfigSheet::MayDiscard()
{
    return GetChangeMask() == 0 || kestrone::ConfirmDiscardChanges(this, m_pTable);
}

void CNetConfigSheet::reject()
{
    if (!m_pTable)
        return;
    if (MayDiscard())
        QDialog::reject();
}
