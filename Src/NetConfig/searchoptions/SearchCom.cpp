#include "searchoptions/SearchCom.h"

#include "ports/ComPortNaming.h"
#include "toolkit/StringFormat.h"
#include "toolkit/StringKeys.h"
#include "toolkit/StringTable.h"
#include "toolkit/UserSettings.h"
#include "ui_IDD_SEARCH_COM.h"

namespace {

using ports::kComNameEntry;                                  // "COM%d"
constexpr int kParityEntries[] = {10600, 10601, 10602};      // none, odd, even
constexpr int kFlowEntries[] = {10610, 10611, 10612};        // none, RTS/CTS, DTR/DSR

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
    connect(m_ui->ctl1, &QPushButton::clicked, this, &CSearchCom::accept);
    connect(m_ui->ctl2, &QPushButton::clicked, this, &CSearchCom::reject);
}

CSearchCom::~CSearchCom() = default;

void CSearchCom::OnInitDialog()
{
    CaptionFrom(kestrone::sections::kSearchCom);
    FillPortList();

    for (int rate : kBaudRates)
        m_ui->ctl1100->addItem(QString::number(rate));
    m_ui->ctl1100->setCurrentIndex(nBaudIndex);
    for (int entry : kParityEntries)
        m_ui->ctl1101->addItem(Strings().GetString(entry));
    m_ui->ctl1101->setCurrentIndex(nParityIndex);
    for (int entry : kFlowEntries)
        m_ui->ctl1102->addItem(Strings().GetString(entry));
    m_ui->ctl1102->setCurrentIndex(nFlowIndex);

    // A stored port that is no longer there is no change the user made.
    m_atOpen = GetSelections();
}

void CSearchCom::FillPortList()
{
    QComboBox* ports = m_ui->ctl1099;
    const QString name = Strings().GetString(kComNameEntry);
    for (int n = CUserSettings::kMinComPort; n <= CUserSettings::kMaxComPort; ++n)
        if (IsComPortPresent(n))
            ports->addItem(kestrone::FormatEntry(name, {n}), n);
    const int stored = ports->findData(nPort);
    ports->setCurrentIndex(stored >= 0 ? stored : 0);
}

COM_SETTINGS CSearchCom::GetSelections() const
{
    const QComboBox* ports = m_ui->ctl1099;
    return COM_SETTINGS{ports->currentIndex() < 0 ? 1 : ports->currentData().toInt(), SelectedPosition(m_ui->ctl1100),
                        SelectedPosition(m_ui->ctl1101), SelectedPosition(m_ui->ctl1102)};
}

bool CSearchCom::IsChanged() { return !(GetSelections() == m_atOpen); }

void CSearchCom::accept()
{
    const COM_SETTINGS chosen = GetSelections();
    nPort = chosen.nPort;
    nBaudIndex = chosen.nBaudIndex;
    nParityIndex = chosen.nParityIndex;
    nFlowIndex = chosen.nFlowIndex;
    COptionsDialog::accept();
}
