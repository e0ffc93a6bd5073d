#include "editor/WirelessDetail.h"

#include "editor/ControlGroups.h"
#include "toolkit/MessageBox.h"
#include "transmit/SettingsValidation.h"
#include "toolkit/StringFormat.h"
#include "toolkit/StringKeys.h"
#include "toolkit/StringTable.h"
#include "toolkit/WindowCaptions.h"
#include "ui_IDD_WIRELESS_DETAIL_DLG.h"

namespace {

constexpr int kMsgRateBase = 10400;     // 10400 + rate index
constexpr int kMsgDensityBase = 10453;  // low, medium, high
constexpr int kRates = 15;
constexpr int kDensities = 3;

}  // namespace

CWirelessDetail::CWirelessDetail(const CStringTable* table, QWidget* parent)
    : QDialog(parent), m_pTable(table), m_ui(std::make_unique<Ui::IDD_WIRELESS_DETAIL_DLG>())
{
    m_ui->setupUi(this);
    connect(m_ui->ctl1, &QPushButton::clicked, this, &CWirelessDetail::accept);
    connect(m_ui->ctl2, &QPushButton::clicked, this, &CWirelessDetail::reject);
    for (QCheckBox* check : {m_ui->ctl1001, m_ui->ctl1002, m_ui->ctl1128})
        connect(check, &QCheckBox::clicked, this, &CWirelessDetail::EnableValueControls);
}

CWirelessDetail::~CWirelessDetail() = default;

void CWirelessDetail::setVisible(bool visible)
{
    // The opening steps run once, after the caller has set the members and before the window is
    // laid out, so the layout grows with the texts.
    if (visible && !m_bInitialized) {
        m_bInitialized = true;
        OnInitDialog();
    }
    QDialog::setVisible(visible);
}

void CWirelessDetail::OnInitDialog()
{
    if (!m_pTable)
        return;
    kestrone::CaptionWindow(this, m_pTable, QString::fromLatin1(kestrone::sections::kWirelessDetail));
    EnableByCaps();
    SelectAuthentication();
    FillRates();
    FillDensities();
    m_ui->ctl1057->setText(QString::number(m_wRTSThreshold));
    m_ui->ctl1058->setText(QString::number(m_wFragmentThreshold));
    m_ui->ctl1127->setChecked(m_bPowerSave);
    m_ui->ctl1001->setChecked(m_bRTSEnable);
    m_ui->ctl1128->setChecked(m_bRoamingEnable);
    m_ui->ctl1002->setChecked(m_bFragmentEnable);
    EnableValueControls();
}

void CWirelessDetail::EnableByCaps()
{
    const uint8_t caps = m_bDetailCaps;
    if (!(caps & kCapPowerSave)) {
        m_ui->ctl1127->setEnabled(false);
        m_ui->ctl1133->setEnabled(false);
    }
    if (!(caps & kCapRoaming)) {
        m_ui->ctl1128->setEnabled(false);
        if (!(caps & kCapRoamingDensity))
            editor::EnableAll({m_ui->ctl1130, m_ui->colon1131, m_ui->ctl1132, m_ui->ctl1129}, false);
    }
    if (!(caps & kCapRts)) {
        m_ui->ctl1001->setEnabled(false);
        if (!(caps & kCapRtsThreshold))
            editor::EnableAll({m_ui->ctl1089, m_ui->colon1090, m_ui->ctl1094}, false);
    }
    if (!(caps & kCapFragment)) {
        m_ui->ctl1002->setEnabled(false);
        if (!(caps & kCapFragmentThreshold))
            editor::EnableAll({m_ui->ctl1091, m_ui->colon1092, m_ui->ctl1093}, false);
    }
}

void CWirelessDetail::SelectAuthentication()
{
    if (m_bWepSelected) {
        editor::CheckOnly({m_ui->ctl1053, m_ui->ctl1054}, m_bAuthentication == 0   ? m_ui->ctl1053
                                                          : m_bAuthentication == 1 ? m_ui->ctl1054
                                                                                   : nullptr);
        return;
    }
    // Authentication is WEP's; without it the page writes open system.
    editor::CheckOnly({m_ui->ctl1053, m_ui->ctl1054}, m_ui->ctl1053);
    editor::EnableAll({m_ui->ctl1095, m_ui->colon1096, m_ui->ctl1053, m_ui->ctl1054}, false);
}

void CWirelessDetail::FillRates()
{
    m_ui->ctl1056->clear();
    for (int i = 0; i < kRates; ++i)
        if (m_dwTxRateCaps & (1u << i))
            m_ui->ctl1056->addItem(m_pTable->GetString(kMsgRateBase + i), i);
    m_ui->ctl1056->setCurrentIndex(m_ui->ctl1056->findData(int(m_bTxRate)));
}

void CWirelessDetail::FillDensities()
{
    m_ui->ctl1129->clear();
    for (int i = 0; i < kDensities; ++i)
        m_ui->ctl1129->addItem(m_pTable->GetString(kMsgDensityBase + i));
    m_ui->ctl1129->setCurrentIndex(m_bRoamingDensity < kDensities ? m_bRoamingDensity : -1);
}

void CWirelessDetail::EnableValueControls()
{
    const uint8_t caps = m_bDetailCaps;
    m_ui->ctl1057->setEnabled(caps & kCapRts ? m_ui->ctl1001->isChecked() : bool(caps & kCapRtsThreshold));
    m_ui->ctl1058->setEnabled(caps & kCapFragment ? m_ui->ctl1002->isChecked() : bool(caps & kCapFragmentThreshold));
    m_ui->ctl1129->setEnabled(caps & kCapRoaming ? m_ui->ctl1128->isChecked() : bool(caps & kCapRoamingDensity));
}

bool CWirelessDetail::ReadThreshold(QLineEdit* edit, int minimum, int maximum, uint16_t& value)
{
    uint16_t typed = 0;
    const int fault = CheckThreshold(edit->text(), minimum, maximum, typed);
    if (fault == 0) {
        value = typed;
        return true;
    }
    const QString pattern = m_pTable->GetString(fault);
    const QString text = fault == MSG_VALUE_RANGE ? kestrone::FormatEntry(pattern, {minimum, maximum}) : pattern;
    kestrone::ShowMessageBox(this, text, kestrone::MessageIcon::Exclamation);
    edit->setFocus(Qt::OtherFocusReason);
    edit->selectAll();
    return false;
}

void CWirelessDetail::accept()
{
    if (!m_pTable)
        return;
    // A disabled check box keeps the value passed in, which need not be 0 or 1.
    const auto readCheck = [](QCheckBox* check, int& member) {
        if (check->isEnabled())
            member = check->isChecked() ? 1 : 0;
    };
    readCheck(m_ui->ctl1127, m_bPowerSave);
    readCheck(m_ui->ctl1001, m_bRTSEnable);
    readCheck(m_ui->ctl1128, m_bRoamingEnable);
    readCheck(m_ui->ctl1002, m_bFragmentEnable);
    if (m_ui->ctl1056->currentIndex() >= 0)
        m_bTxRate = uint8_t(m_ui->ctl1056->currentData().toInt());
    if (m_bWepSelected) {
        if (m_ui->ctl1053->isChecked())
            m_bAuthentication = 0;
        else if (m_ui->ctl1054->isChecked())
            m_bAuthentication = 1;
    }
    // The thresholds are taken only when both pass.
    uint16_t rts = m_wRTSThreshold;
    uint16_t fragment = m_wFragmentThreshold;
    if (m_ui->ctl1057->isEnabled() && !ReadThreshold(m_ui->ctl1057, 0, kRtsThresholdMax, rts))
        return;
    if (m_ui->ctl1058->isEnabled() &&
        !ReadThreshold(m_ui->ctl1058, kFragmentThresholdMin, kFragmentThresholdMax, fragment))
        return;
    m_wRTSThreshold = rts;
    m_wFragmentThreshold = fragment;
    if (m_ui->ctl1129->isEnabled() && m_ui->ctl1129->currentIndex() >= 0)
        m_bRoamingDensity = uint8_t(m_ui->ctl1129->currentIndex());
    QDialog::accept();
}
