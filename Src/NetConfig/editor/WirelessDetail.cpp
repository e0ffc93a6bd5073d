/*
 * Lets the user edit the detailed wireless values within what the device offers. The caller hands
 * both over with Load before the first showing, which fills the controls and disables what the
 * capability bits rule out. Clicking one of the three optional settings then enables or disables
 * its value control. OK collects the controls into a copy that replaces m_values only if the
 * enabled thresholds pass, so Cancel or a refused entry leaves the loaded values as they were.
 */
#include "editor/WirelessDetail.h"

#include "editor/ControlGroups.h"
#include "toolkit/MessageBox.h"
#include "toolkit/StringFormat.h"
#include "toolkit/StringKeys.h"
#include "toolkit/StringTable.h"
#include "toolkit/WindowCaptions.h"
#include "transmit/SettingsValidation.h"
#include "ui_IDD_WIRELESS_DETAIL_DLG.h"

namespace {

constexpr int kMsgRateBase = 10400;     // 10400 + rate index
constexpr int kMsgDensityBase = 10453;  // low, medium, high
// Rate indexes run from 0 to 14, each a bit of the offer's rate mask, with texts 10400 to 10414.
constexpr int kRates = 15;
constexpr int kDensities = 3;

}  // namespace

CWirelessDetail::CWirelessDetail(const CStringTable* table, QWidget* parent)
    : QDialog(parent), m_pTable(table), m_ui(std::make_unique<Ui::IDD_WIRELESS_DETAIL_DLG>())
{
    m_ui->setupUi(this);
    m_okButton = m_ui->ctl1;
    m_cancelButton = m_ui->ctl2;
    m_txRate = m_ui->ctl1056;
    m_authLabel = m_ui->ctl1095;
    m_authColon = m_ui->colon1096;
    m_authOpenSystem = m_ui->ctl1053;
    m_authSharedKey = m_ui->ctl1054;
    m_powerSave = m_ui->ctl1127;
    m_powerGroup = m_ui->ctl1133;
    m_rtsThreshold = m_ui->ctl1057;
    m_fragmentThreshold = m_ui->ctl1058;
    m_density = m_ui->ctl1129;
    // Each of these three groups a check box with its value control and carries two capability
    // bits, one for the check box and one for the value alone, so the same loops can serve them
    // all.
    m_rts = {m_ui->ctl1001, m_rtsThreshold, m_ui->ctl1089, m_ui->colon1090, m_ui->ctl1094, kCapRts, kCapRtsThreshold};
    m_roaming = {m_ui->ctl1128, m_density,   m_ui->ctl1130,     m_ui->colon1131,
                 m_ui->ctl1132, kCapRoaming, kCapRoamingDensity};
    m_fragment = {m_ui->ctl1002, m_fragmentThreshold, m_ui->ctl1091,        m_ui->colon1092,
                  m_ui->ctl1093, kCapFragment,        kCapFragmentThreshold};

    connect(m_okButton, &QPushButton::clicked, this, &CWirelessDetail::accept);
    connect(m_cancelButton, &QPushButton::clicked, this, &CWirelessDetail::reject);
    // The clicked signal comes from the user and not from setChecked, which is why OnInitDialog
    // has to call EnableValueControls itself.
    for (const OptionalSetting* setting : {&m_rts, &m_roaming, &m_fragment})
        connect(setting->choice, &QCheckBox::clicked, this, &CWirelessDetail::EnableValueControls);
}

CWirelessDetail::~CWirelessDetail() = default;

// Must be called before the first showing: the controls are filled only once, so a later call
// would change the data but not what is displayed.
void CWirelessDetail::Load(const CWirelessDetailValues& values, const CWirelessDetailOffer& offer)
{
    m_values = values;
    m_offer = offer;
}

void CWirelessDetail::setVisible(bool visible)
{
    // The opening steps run once, after the caller has loaded the values and before the window
    // is laid out, so the layout grows with the texts.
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
    m_rtsThreshold->setText(QString::number(m_values.m_wRTSThreshold));
    m_fragmentThreshold->setText(QString::number(m_values.m_wFragmentThreshold));
    m_powerSave->setChecked(m_values.m_bPowerSave);
    m_rts.choice->setChecked(m_values.m_bRTSEnable);
    m_roaming.choice->setChecked(m_values.m_bRoamingEnable);
    m_fragment.choice->setChecked(m_values.m_bFragmentEnable);
    // Comes last because it depends on the check marks set just above.
    EnableValueControls();
}

// Only disables controls, so it relies on their being enabled beforehand.
void CWirelessDetail::EnableByCaps()
{
    const uint8_t caps = m_offer.m_bDetailCaps;
    if (!(caps & kCapPowerSave))
        editor::EnableAll({m_powerSave, m_powerGroup}, false);
    // The value controls themselves follow in EnableValueControls.
    for (const OptionalSetting* setting : {&m_rts, &m_roaming, &m_fragment}) {
        if (caps & setting->choiceCap)
            continue;
        // The device cannot switch this setting, but its value may still be adjustable. With
        // kCapRtsThreshold and without kCapRts, the check box is greyed while the label and the
        // threshold stay usable.
        setting->choice->setEnabled(false);
        if (!(caps & setting->valueCap))
            editor::EnableAll({setting->label, setting->colon, setting->group}, false);
    }
}

void CWirelessDetail::SelectAuthentication()
{
    if (m_offer.m_bWepSelected) {
        const uint8_t authentication = m_values.m_bAuthentication;
        // A stored value other than 0 or 1 selects neither button, and Collect then leaves it
        // unchanged.
        editor::CheckOnly({m_authOpenSystem, m_authSharedKey}, authentication == 0   ? m_authOpenSystem
                                                               : authentication == 1 ? m_authSharedKey
                                                                                     : nullptr);
        return;
    }
    // Authentication is WEP's; without it the page writes open system.
    editor::CheckOnly({m_authOpenSystem, m_authSharedKey}, m_authOpenSystem);
    editor::EnableAll({m_authLabel, m_authColon, m_authOpenSystem, m_authSharedKey}, false);
}

void CWirelessDetail::FillRates()
{
    m_txRate->clear();
    // Rates that are not offered are skipped, so a row number is not a rate index and the index is
    // kept as item data. A mask of 0x5 gives rows 0 and 1 for rates 0 and 2.
    for (int i = 0; i < kRates; ++i)
        if (m_offer.m_dwTxRateCaps & (1u << i))
            m_txRate->addItem(m_pTable->GetString(kMsgRateBase + i), i);
    // findData gives -1 for a rate that is not offered. The box then shows no selection, and
    // Collect keeps the old rate unless the user picks one.
    m_txRate->setCurrentIndex(m_txRate->findData(int(m_values.m_bTxRate)));
}

void CWirelessDetail::FillDensities()
{
    m_density->clear();
    for (int i = 0; i < kDensities; ++i)
        m_density->addItem(m_pTable->GetString(kMsgDensityBase + i));
    // A density of 3 or more has no entry and is shown as no selection instead of a wrong one.
    m_density->setCurrentIndex(m_values.m_bRoamingDensity < kDensities ? m_values.m_bRoamingDensity : -1);
}

void CWirelessDetail::EnableValueControls()
{
    // Where the device supports the check box, its mark decides whether the value can be edited.
    // Otherwise the value's own capability bit decides, whatever the mark shows.
    const uint8_t caps = m_offer.m_bDetailCaps;
    for (const OptionalSetting* setting : {&m_rts, &m_roaming, &m_fragment})
        setting->value->setEnabled(caps & setting->choiceCap ? setting->choice->isChecked()
                                                             : bool(caps & setting->valueCap));
}

// Writes to value only when the text passes. On a fault it shows the message, returns the focus to
// the field with its text selected for retyping, and gives false.
bool CWirelessDetail::ReadThreshold(QLineEdit* edit, int minimum, int maximum, uint16_t& value)
{
    uint16_t typed = 0;
    const int fault = CheckThreshold(edit->text(), minimum, maximum, typed);
    if (fault == 0) {
        value = typed;
        return true;
    }
    const QString pattern = m_pTable->GetString(fault);
    // The fault code is itself the message number, and only the range message has places for the
    // two limits.
    const QString text = fault == MSG_VALUE_RANGE ? kestrone::FormatEntry(pattern, {minimum, maximum}) : pattern;
    kestrone::ShowMessageBox(this, text, kestrone::MessageIcon::Exclamation);
    edit->setFocus(Qt::OtherFocusReason);
    edit->selectAll();
    return false;
}

// Values arrives holding the current settings, and whatever has no usable control keeps them. On
// false it may already be partly changed, so the caller must pass a copy.
bool CWirelessDetail::Collect(CWirelessDetailValues& values)
{
    // A disabled check box keeps the value passed in, which need not be 0 or 1.
    const auto readCheck = [](QCheckBox* check, int& member) {
        if (check->isEnabled())
            member = check->isChecked() ? 1 : 0;
    };
    readCheck(m_powerSave, values.m_bPowerSave);
    readCheck(m_rts.choice, values.m_bRTSEnable);
    readCheck(m_roaming.choice, values.m_bRoamingEnable);
    readCheck(m_fragment.choice, values.m_bFragmentEnable);
    // The item data holds the rate index; the row number would be wrong when rates are skipped.
    if (m_txRate->currentIndex() >= 0)
        values.m_bTxRate = uint8_t(m_txRate->currentData().toInt());
    if (m_offer.m_bWepSelected) {
        if (m_authOpenSystem->isChecked())
            values.m_bAuthentication = 0;
        else if (m_authSharedKey->isChecked())
            values.m_bAuthentication = 1;
    }
    // A disabled threshold is not examined, so its text cannot block OK. The first fault ends the
    // collection, so the user sees one message at a time.
    if (m_rtsThreshold->isEnabled() && !ReadThreshold(m_rtsThreshold, 0, kRtsThresholdMax, values.m_wRTSThreshold))
        return false;
    if (m_fragmentThreshold->isEnabled() &&
        !ReadThreshold(m_fragmentThreshold, kFragmentThresholdMin, kFragmentThresholdMax, values.m_wFragmentThreshold))
        return false;
    if (m_density->isEnabled() && m_density->currentIndex() >= 0)
        values.m_bRoamingDensity = uint8_t(m_density->currentIndex());
    return true;
}

void CWirelessDetail::accept()
{
    // Without a table the controls were never filled and no fault text could be shown, so OK does
    // nothing and the dialog stays open.
    if (!m_pTable)
        return;
    // Nothing is taken unless every value passes.
    CWirelessDetailValues typed = m_values;
    if (!Collect(typed))
        return;
    m_values = typed;
    QDialog::accept();
}
