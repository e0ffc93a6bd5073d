#include "searchoptions/SearchOptions.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QScrollBar>
#include <QTreeWidget>

#include <arpa/inet.h>

#include <algorithm>
#include <array>

#include "toolkit/IPAddressCtrlEx.h"
#include "toolkit/MessageBox.h"
#include "toolkit/StringEntries.h"
#include "toolkit/StringFormat.h"
#include "toolkit/StringKeys.h"
#include "toolkit/StringTable.h"
#include "ui_IDD_SEARCH.h"

using kestrone::FormatEntry;
using kestrone::MessageAnswer;
using kestrone::MessageButtons;
using kestrone::MessageIcon;
using kestrone::ShowMessageBox;

namespace {

// "String Table" entries of this dialog.
constexpr int kHeaderAddress = kestrone::entries::kListHeaderAddress;
constexpr int kHeaderMask = kestrone::entries::kListHeaderMask;
constexpr int kMsgNotValid = 20000;     // address or mask to add is not valid
constexpr int kMsgListed = 20001;       // network already listed
constexpr int kMsgHostAddress = 20002;  // the typed address and its network ("dddds")
constexpr int kMsgAddNetwork = 20003;   // add the network instead?
constexpr int kMsgNetworkZero = 20034;  // network 0.0.0.0 ("dddd")

// Messages built of two entries put the second on a line of its own.
const QString kLineBreak = QStringLiteral("\n");

using Octets = std::array<uint8_t, 4>;

QString DottedText(const Octets& b) { return QStringLiteral("%1.%2.%3.%4").arg(b[0]).arg(b[1]).arg(b[2]).arg(b[3]); }

QString DottedText(uint32_t networkOrder)
{
    const auto* b = reinterpret_cast<const uint8_t*>(&networkOrder);
    return DottedText(Octets{b[0], b[1], b[2], b[3]});
}

// The classic address parser, in network byte order; it gives INADDR_NONE (all ones) for a
// text that is no address, so 255.255.255.255 cannot be told from a bad text.
uint32_t ParseAddress(const QString& text) { return inet_addr(text.toLatin1().constData()); }

// Reads the four fields; false unless all four are filled with values up to 255.
bool ReadFourFields(const CIPAddressCtrlEx& control, Octets& b)
{
    return control.GetAddress(b[0], b[1], b[2], b[3]) == 4;
}

bool AllBytes(const Octets& b, uint8_t value)
{
    return b[0] == value && b[1] == value && b[2] == value && b[3] == value;
}

// The two columns share the list's width equally: the list is made wide enough for the wider
// header in both halves, with room for the scroll bar that a long list shows.
void FitHeaders(QTreeWidget* list)
{
    const QHeaderView* header = list->header();
    const int widest = std::max(header->sectionSizeHint(0), header->sectionSizeHint(1));
    list->setMinimumWidth(2 * widest + 2 * list->frameWidth() + list->verticalScrollBar()->sizeHint().width());
}

}  // namespace

CSearchOptions::CSearchOptions(const CStringTable* table, QWidget* parent)
    : COptionsDialog(table, parent), m_ui(std::make_unique<Ui::IDD_SEARCH>())
{
    m_ui->setupUi(this);
    m_listSearch = m_ui->ctl1077;
    m_address = m_ui->ctl1002;
    m_mask = m_ui->ctl1003;
    m_subnetList = m_ui->ctl1004;
    m_addButton = m_ui->ctl1061;
    m_removeButton = m_ui->ctl1062;
    m_okButton = m_ui->ctl1;
    m_addressLabel = m_ui->ctl1133;
    m_maskLabel = m_ui->ctl1134;
    m_subnetGroup = m_ui->ctl1132;

    m_subnetList->header()->setSectionsClickable(false);
    m_subnetList->header()->setSectionResizeMode(QHeaderView::Stretch);  // half the width each
    m_subnetList->installEventFilter(this);

    connect(m_listSearch, &QCheckBox::clicked, this, &CSearchOptions::OnCheckSearch);
    connect(m_addButton, &QPushButton::clicked, this, &CSearchOptions::OnAdd);
    connect(m_removeButton, &QPushButton::clicked, this, &CSearchOptions::OnRemove);
    connect(m_subnetList, &QTreeWidget::itemSelectionChanged, this, &CSearchOptions::UpdateControls);
    BindButtons(m_okButton, m_ui->ctl2);
}

CSearchOptions::~CSearchOptions() = default;

void CSearchOptions::Load(const CIpSearchValues& values)
{
    m_values = values;
    m_bListSearch = values.m_bListSearch;
}

void CSearchOptions::OnInitDialog()
{
    CaptionFrom(kestrone::sections::kSearchOptions);
    m_address->SetAccessibleBaseName(m_addressLabel->text());
    m_mask->SetAccessibleBaseName(m_maskLabel->text());
    // The list has no label of its own: a screen reader names it by its group's title.
    m_subnetList->setAccessibleName(m_subnetGroup->title());
    if (Strings().IsLoaded()) {
        m_subnetList->headerItem()->setText(0, Strings().GetString(kHeaderAddress));
        m_subnetList->headerItem()->setText(1, Strings().GetString(kHeaderMask));
    }
    FitHeaders(m_subnetList);

    m_subnetList->clear();
    for (const SEARCH_ADDRESS& entry : m_values.m_addressList.mid(0, kMaxSearchAddresses))
        InsertRow(DottedText(entry.dwAddress), DottedText(entry.dwSubnetMask));

    m_bListSearchAtOpen = m_bListSearch;
    m_listSearch->setChecked(m_bListSearch);
    UpdateControls();
}

void CSearchOptions::UpdateData() { m_bListSearch = m_listSearch->isChecked(); }

void CSearchOptions::UpdateControls()
{
    const bool on = m_bListSearch;
    m_address->setEnabled(on);
    m_mask->setEnabled(on);
    m_subnetList->setEnabled(on);
    m_addButton->setEnabled(on && m_subnetList->topLevelItemCount() < kMaxSearchAddresses);
    m_removeButton->setEnabled(on && !m_subnetList->selectedItems().isEmpty());
}

void CSearchOptions::OnCheckSearch()
{
    UpdateData();
    UpdateControls();
}

bool CSearchOptions::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_subnetList && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_A && key->modifiers() == Qt::ControlModifier) {
            m_subnetList->selectAll();
            return true;
        }
        if (key->key() == Qt::Key_Delete && key->modifiers() == Qt::NoModifier) {
            OnRemove();
            return true;
        }
    }
    return COptionsDialog::eventFilter(watched, event);
}

void CSearchOptions::OnRemove()
{
    for (int row = m_subnetList->topLevelItemCount() - 1; row >= 0; --row)
        if (m_subnetList->topLevelItem(row)->isSelected())
            delete m_subnetList->takeTopLevelItem(row);
    UpdateControls();
    m_okButton->setFocus();
}

void CSearchOptions::OnAdd()
{
    UpdateData();
    // The button is disabled on a full list; nothing may add a 21st row.
    if (m_subnetList->topLevelItemCount() >= kMaxSearchAddresses)
        return;
    const QString notValid = Strings().GetString(kMsgNotValid);

    Octets address{}, mask{};
    if (!ReadFourFields(*m_address, address) || AllBytes(address, 0) || AllBytes(address, 255)) {
        ShowMessageBox(this, notValid, MessageIcon::Exclamation);
        m_address->setFocus();
        return;
    }
    if (!ReadFourFields(*m_mask, mask) || AllBytes(mask, 255)) {
        ShowMessageBox(this, notValid, MessageIcon::Exclamation);
        m_mask->setFocus();
        return;
    }

    Octets network{};
    for (size_t i = 0; i < network.size(); ++i)
        network[i] = address[i] & mask[i];
    const bool typedNetwork = network == address;

    if (AllBytes(network, 0)) {
        const QString zero =
            FormatEntry(Strings().GetString(kMsgNetworkZero), {network[0], network[1], network[2], network[3]});
        ShowMessageBox(this, zero + kLineBreak + notValid, MessageIcon::Exclamation);
        m_address->setFocus();
        return;
    }

    const QString netText = DottedText(network);
    const QString maskText = DottedText(mask);
    const QString hostAddress =
        FormatEntry(Strings().GetString(kMsgHostAddress), {address[0], address[1], address[2], address[3], netText});
    if (IsListed(netText)) {
        const QString listed = Strings().GetString(kMsgListed);
        ShowMessageBox(this, typedNetwork ? listed : hostAddress + kLineBreak + listed, MessageIcon::Exclamation);
        m_address->setFocus();
        return;
    }
    if (!typedNetwork && ShowMessageBox(this, hostAddress + kLineBreak + Strings().GetString(kMsgAddNetwork),
                                        MessageIcon::Information, MessageButtons::OkCancel) != MessageAnswer::Ok) {
        m_address->setFocus();
        return;
    }

    InsertRow(netText, maskText);
    UpdateControls();
    m_address->setFocus();
}

void CSearchOptions::InsertRow(const QString& network, const QString& mask)
{
    int row = 0;
    while (row < m_subnetList->topLevelItemCount() &&
           QString::compare(m_subnetList->topLevelItem(row)->text(0), network, Qt::CaseInsensitive) <= 0)
        ++row;
    m_subnetList->insertTopLevelItem(row, new QTreeWidgetItem(QStringList{network, mask}));
}

bool CSearchOptions::IsListed(const QString& network) const
{
    for (int row = 0; row < m_subnetList->topLevelItemCount(); ++row)
        if (QString::compare(m_subnetList->topLevelItem(row)->text(0), network, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

bool CSearchOptions::IsChanged()
{
    UpdateData();
    if (m_bListSearch != m_bListSearchAtOpen)
        return true;
    if (!m_bListSearch)
        return false;
    const QList<SEARCH_ADDRESS>& atOpen = m_values.m_addressList;
    if (m_subnetList->topLevelItemCount() != atOpen.size())
        return true;
    for (int row = 0; row < m_subnetList->topLevelItemCount(); ++row) {
        const SEARCH_ADDRESS shown{ParseAddress(m_subnetList->topLevelItem(row)->text(0)),
                                   ParseAddress(m_subnetList->topLevelItem(row)->text(1))};
        if (!atOpen.contains(shown))
            return true;
    }
    return false;
}

void CSearchOptions::accept()
{
    m_bChanged = IsChanged();
    m_values.m_bListSearch = m_bListSearch;
    m_values.m_addressList.clear();
    for (int row = 0; row < m_subnetList->topLevelItemCount() && m_values.m_addressList.size() < kMaxSearchAddresses;
         ++row) {
        const uint32_t address = ParseAddress(m_subnetList->topLevelItem(row)->text(0));
        const uint32_t mask = ParseAddress(m_subnetList->topLevelItem(row)->text(1));
        if (address == INADDR_NONE || mask == INADDR_NONE)
            continue;
        m_values.m_addressList.append(SEARCH_ADDRESS{address, mask});
    }
    COptionsDialog::accept();
}
