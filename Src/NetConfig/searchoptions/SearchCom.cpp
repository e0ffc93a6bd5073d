#include "searchoptions/SearchCom.h"

#include "ports/ComPortNaming.h"
#include "toolkit/ComPortTexts.h"
#include "toolkit/StringFormat.h"
#include "toolkit/StringKeys.h"
#include "toolkit/StringTable.h"
#include "toolkit/UserSettings.h"
#include "ui_IDD_SEARCH_COM.h"

namespace {

using ports::kComNameEntry;                              // "COM%d"
constexpr int kParityEntries[] = {10600, 10601, 10602};  // none, odd, even
constexpr int kFlowEntries[] = {10610, 10611, 10612};    // none, RTS/CTS, DTR/DSR

bool operator==(const COM_SETTINGS& a, const COM_SETTINGS& b)
{
    return a.nPort == b.nPort && a.nBaudIndex == b.nBaudIndex && a.nParityIndex == b.nParityIndex &&
           a.nFlowIndex == b.nFlowIndex;
}

int SelectedPosition(const QComboBox* list) { return list->currentIndex() < 0 ? 0 : list->currentIndex(); }

}  // namespace

CSearchCom::CSearchCom(const CStringTable* table, QWidget* parent)
    : COptionsDialog(table, parent), m_ui(std::make_unique<Ui::IDD_SEARCH_COM>())
{
    m_ui->setupUi(this);
    m_portList = m_ui->ctl1099;
    m_baudRate = m_ui->ctl1100;
    m_parity = m_ui->ctl1101;
    m_flowControl = m_ui->ctl1102;
    BindButtons(m_ui->ctl1, m_ui->ctl2);
}

CSearchCom::~CSearchCom() = default;

void CSearchCom::OnInitDialog()
{
    CaptionFrom(kestrone::sections::kSearchCom);
    FillPortList();

    for (int rate : kBaudRates)
        m_baudRate->addItem(QString::number(rate));
    m_baudRate->setCurrentIndex(m_com.nBaudIndex);
    for (int entry : kParityEntries)
        m_parity->addItem(Strings().GetString(entry));
    m_parity->setCurrentIndex(m_com.nParityIndex);
    for (int entry : kFlowEntries)
        m_flowControl->addItem(Strings().GetString(entry));
    m_flowControl->setCurrentIndex(m_com.nFlowIndex);

    // A stored port that is no longer there is no change the user made.
    m_atOpen = GetSelections();
}

void CSearchCom::FillPortList()
{
    const QString name = Strings().GetString(kComNameEntry);
    const ports::ComPortNames comNames = kestrone::ComPortNamesFrom(Strings());
    for (int n = CUserSettings::kMinComPort; n <= CUserSettings::kMaxComPort; ++n)
        if (IsComPortPresent(n, comNames))
            m_portList->addItem(kestrone::FormatEntry(name, {n}), n);
    const int stored = m_portList->findData(m_com.nPort);
    m_portList->setCurrentIndex(stored >= 0 ? stored : 0);
}

COM_SETTINGS CSearchCom::GetSelections() const
{
    return COM_SETTINGS{m_portList->currentIndex() < 0 ? 1 : m_portList->currentData().toInt(),
                        SelectedPosition(m_baudRate), SelectedPosition(m_parity), SelectedPosition(m_flowControl)};
}

bool CSearchCom::IsChanged() { return !(GetSelections() == m_atOpen); }

void CSearchCom::accept()
{
    m_com = GetSelections();
    COptionsDialog::accept();
}
