#include "editor/WirelessProp.h"

#include <QButtonGroup>
#include <QHideEvent>

#include <algorithm>
#include <cstring>

#include "editor/ControlGroups.h"
#include "toolkit/ControlIds.h"
#include "model/DeviceText.h"
#include "toolkit/MessageBox.h"
#include "editor/PageTexts.h"
#include "transmit/SettingsRecords.h"
#include "transmit/SettingsValidation.h"
#include "toolkit/StringFormat.h"
#include "toolkit/StringKeys.h"
#include "editor/WirelessDetail.h"
#include "ui_IDD_WIRELESS_DLG.h"

using kestrone::MessageAnswer;
using kestrone::MessageButtons;
using kestrone::MessageIcon;

namespace {

constexpr int kMsgKeyNumber = 10450;  // "Key %d"
constexpr int kMsgKey64 = 10451;
constexpr int kMsgKey128 = 10452;
constexpr int kChannels = 11;

// Security capability bits: 0-1 WEP, 2-3 pre-shared key.
constexpr uint16_t kCapsWep = 0x0003;
constexpr uint16_t kCapsWpa = 0x000C;

}  // namespace

CWirelessProp::CWirelessProp(QWidget* parent) : CWirelessProp(NCF_WIRELESS_SETTINGS{}, parent) {}

CWirelessProp::CWirelessProp(const NCF_WIRELESS_SETTINGS& fetched, QWidget* parent)
    : CPropertyPage(kestrone::sections::kWirelessPage, parent),
      m_fetched(fetched),
      m_ui(std::make_unique<Ui::IDD_WIRELESS_DLG>())
{
    m_ui->setupUi(Body());
    for (QRadioButton* mode : {m_ui->ctl1028, m_ui->ctl1029})
        connect(mode, &QRadioButton::clicked, this, [this, mode] { OnModeClicked(kestrone::ControlId(mode)); });
    // The security radios are a choice of their own. Left to themselves they would share it
    // with every radio inside their group box, the hidden key format radios too, and a click
    // on the chosen one would then clear it and leave no security chosen.
    auto* securityChoice = new QButtonGroup(this);
    for (QRadioButton* security : {m_ui->ctl1031, m_ui->ctl1032, m_ui->ctl1033}) {
        securityChoice->addButton(security);
        connect(security, &QRadioButton::clicked, this, [this] { ArrangeSecurity(true); });
    }
    connect(m_ui->ctl1027, &QComboBox::activated, this, &CWirelessProp::KeyLengthChanged);
    connect(m_ui->ctl1101, &QCheckBox::clicked, this, &CWirelessProp::OnHexKeyClicked);
    connect(m_ui->ctl1060, &QPushButton::clicked, this, &CWirelessProp::OnDetailSetting);
}

CWirelessProp::~CWirelessProp() { ForgetSecrets(); }

void CWirelessProp::OnInitDialog()
{
    if (!StringTable())
        return;
    CaptionPage();
    FillLists();
    LoadFetched();
    m_ui->ctl1072->setChecked(true);
    m_ui->ctl1017->setMaxLength(63);
    m_ui->ctl1059->setEnabled(m_ui->ctl1028->isChecked());
    ApplySecurityCaps();
    m_bLoaded = true;
}

void CWirelessProp::FillLists()
{
    m_ui->ctl1026->clear();
    for (int i = 0; i < 4; ++i)
        m_ui->ctl1026->addItem(kestrone::FormatEntry(String(kMsgKeyNumber), {i + 1}));
    m_ui->ctl1027->clear();
    m_ui->ctl1027->addItem(String(kMsgKey64));
    m_ui->ctl1027->addItem(String(kMsgKey128));
    m_ui->ctl1030->setMaxLength(32);
}

void CWirelessProp::FillChannels()
{
    m_ui->ctl1059->clear();
    for (int n = 1; n <= kChannels; ++n)
        if (m_fetched.wChannelCaps & (1u << (n - 1)))
            m_ui->ctl1059->addItem(QString::number(n), n);
    m_ui->ctl1059->setCurrentIndex(m_ui->ctl1059->findData(int(m_fetched.bChannel)));
}

void CWirelessProp::LoadFetched()
{
    const NCF_WIRELESS_SETTINGS& f = m_fetched;
    m_ui->ctl1028->setEnabled(f.bCommModeCaps & 0x01);
    m_ui->ctl1029->setEnabled(f.bCommModeCaps & 0x02);
    editor::CheckOnly({m_ui->ctl1028, m_ui->ctl1029}, f.bCommMode == 0   ? m_ui->ctl1028
                                                      : f.bCommMode == 1 ? m_ui->ctl1029
                                                                         : nullptr);
    m_nCommMode = SelectedMode();
    FillChannels();
    m_ssid = kestrone::CDeviceText(kestrone::FieldBytes(f.szSSID, sizeof f.szSSID));
    editor::ShowInEdit(m_ui->ctl1030, m_ssid.Shown());

    switch (f.bSecurity) {
        case 1:
        case 2:
            SelectSecurity(IDC_SEC_WEP);
            // A key index outside 1-4 shows key 1, so the key in use is never an empty choice.
            m_ui->ctl1026->setCurrentIndex(f.bKeyIndex >= 1 && f.bKeyIndex <= 4 ? f.bKeyIndex - 1 : 0);
            m_ui->ctl1027->setCurrentIndex(f.bSecurity == 2 ? 1 : 0);
            break;
        case 3:
        case 4: SelectSecurity(IDC_SEC_WPA); break;
        default: SelectSecurity(IDC_SEC_NONE); break;
    }
    ForgetSecrets();

    LoadDetails(f);
    ArrangeSecurity(false);
}

void CWirelessProp::ArrangeSecurity(bool onlyIfChanged)
{
    const int selected = SelectedSecurity();
    if (onlyIfChanged && selected == m_nSecurity)
        return;
    m_nSecurity = selected;
    const bool wep = selected == IDC_SEC_WEP;
    const bool wpa = selected == IDC_SEC_WPA;
    editor::EnableAll({m_ui->ctl1017, m_ui->ctl1072, m_ui->ctl1073}, wpa);
    editor::EnableAll(
        {m_ui->ctl1018, m_ui->ctl1020, m_ui->ctl1019, m_ui->ctl1021, m_ui->ctl1026, m_ui->ctl1027, m_ui->ctl1101}, wep);
    if (wep) {
        if (onlyIfChanged) {
            m_ui->ctl1026->setCurrentIndex(0);
            m_ui->ctl1027->setCurrentIndex(0);
        }
        m_ui->ctl1017->setText(QString());
        KeyLengthChanged();
        return;
    }
    m_ui->ctl1026->setCurrentIndex(-1);
    m_ui->ctl1027->setCurrentIndex(-1);
    for (int slot = 0; slot < kWepSlots; ++slot)
        KeyEdit(slot)->setText(QString());
    if (!wpa)
        m_ui->ctl1017->setText(QString());
}

uint16_t CWirelessProp::SelectedModeSecurityCaps() const
{
    return m_ui->ctl1028->isChecked() ? m_fetched.wSecurityCapsAdhoc : m_fetched.wSecurityCapsInfra;
}

void CWirelessProp::ApplySecurityCaps()
{
    const uint16_t caps = SelectedModeSecurityCaps();
    const bool wep = caps & kCapsWep;
    const bool wpa = caps & kCapsWpa;
    editor::EnableAll({m_ui->ctl1032, m_ui->ctl1077, m_ui->ctl1078, m_ui->ctl1079, m_ui->ctl1080, m_ui->ctl1081,
                       m_ui->ctl1082, m_ui->ctl1083},
                      wep);
    if (!wep && m_ui->ctl1032->isChecked()) {
        SelectSecurity(IDC_SEC_NONE);
        ArrangeSecurity(true);
    }
    editor::EnableAll({m_ui->ctl1033, m_ui->ctl1084, m_ui->ctl1085, m_ui->ctl1087}, wpa);
    if (!wpa && m_ui->ctl1033->isChecked()) {
        SelectSecurity(IDC_SEC_NONE);
        ArrangeSecurity(true);
    }
}

void CWirelessProp::KeyChars()
{
    m_bHexKey = m_ui->ctl1101->isChecked() ? 1 : 0;
    const int length = m_ui->ctl1027->currentIndex();
    m_nKeyChars = length < 0 ? 10 : WepKeyChars(length == 1, m_bHexKey);
}

void CWirelessProp::KeyLengthChanged()
{
    KeyChars();
    for (int slot = 0; slot < kWepSlots; ++slot) {
        QLineEdit* edit = KeyEdit(slot);
        edit->setMaxLength(m_nKeyChars);
        if (edit->text().size() > m_nKeyChars)
            edit->setText(edit->text().left(m_nKeyChars));
    }
}

void CWirelessProp::OnHexKeyClicked()
{
    KeyChars();
    for (int slot = 0; slot < kWepSlots; ++slot) {
        KeyEdit(slot)->setText(QString());
        KeyEdit(slot)->setMaxLength(m_nKeyChars);
    }
}

void CWirelessProp::OnModeClicked(int id)
{
    if (id == m_nCommMode)
        return;
    const MessageAnswer answer =
        kestrone::ShowMessageBox(this, String(kMsgModeChange), MessageIcon::Exclamation, MessageButtons::YesNo);
    if (answer != MessageAnswer::Yes) {
        editor::CheckOnly({m_ui->ctl1028, m_ui->ctl1029}, m_nCommMode == IDC_ADHOC            ? m_ui->ctl1028
                                                          : m_nCommMode == IDC_INFRASTRUCTURE ? m_ui->ctl1029
                                                                                              : nullptr);
        return;
    }
    m_nCommMode = id;
    m_ui->ctl1059->setEnabled(id == IDC_ADHOC);
    SelectSecurity(IDC_SEC_NONE);
    ArrangeSecurity(true);
    ApplySecurityCaps();
}

void CWirelessProp::OnDetailSetting()
{
    CWirelessDetail detail(StringTable(), this);
    detail.Load(*this, {m_ui->ctl1032->isChecked() ? 1 : 0, m_fetched.bDetailCaps, m_fetched.dwTxRateCaps});
    if (detail.exec() == QDialog::Accepted)
        static_cast<CWirelessDetailValues&>(*this) = detail.Values();
}

void CWirelessProp::SelectSecurity(int id)
{
    QRadioButton* const radios[] = {m_ui->ctl1031, m_ui->ctl1032, m_ui->ctl1033};
    QRadioButton* chosen = nullptr;
    for (QRadioButton* radio : radios)
        if (kestrone::ControlId(radio) == id)
            chosen = radio;
    editor::CheckOnly({m_ui->ctl1031, m_ui->ctl1032, m_ui->ctl1033}, chosen);
}

int CWirelessProp::SelectedSecurity() const
{
    if (m_ui->ctl1032->isChecked())
        return IDC_SEC_WEP;
    if (m_ui->ctl1033->isChecked())
        return IDC_SEC_WPA;
    return m_ui->ctl1031->isChecked() ? IDC_SEC_NONE : 0;
}

int CWirelessProp::SelectedMode() const
{
    if (m_ui->ctl1028->isChecked())
        return IDC_ADHOC;
    return m_ui->ctl1029->isChecked() ? IDC_INFRASTRUCTURE : 0;
}

uint8_t CWirelessProp::SelectedCommMode() const
{
    switch (SelectedMode()) {
        case IDC_ADHOC: return 0;
        case IDC_INFRASTRUCTURE: return 1;
        default: return 2;
    }
}

bool CWirelessProp::KeyIs128Bit() const { return m_ui->ctl1027->currentIndex() == 1; }

QLineEdit* CWirelessProp::KeyEdit(int slot) const
{
    // Keys 1 to 4 fill slots 0 to 3.
    QLineEdit* const edits[kWepSlots] = {m_ui->ctl1018, m_ui->ctl1020, m_ui->ctl1019, m_ui->ctl1021};
    return edits[std::clamp(slot, 0, kWepSlots - 1)];
}

QLineEdit* CWirelessProp::KeyInUseEdit() const { return KeyEdit(std::max(0, m_ui->ctl1026->currentIndex())); }

void CWirelessProp::CollectSettings(NCF_WIRELESS_SETTINGS& out)
{
    out = m_fetched;
    if (!m_bLoaded)
        return;
    KeyChars();
    out.bCommMode = SelectedCommMode();
    // With no channel entry chosen (the device's channel is not among the allowed ones) the
    // channel stays as read rather than becoming 0, which no radio has.
    if (out.bCommMode == 0 && m_ui->ctl1059->currentIndex() >= 0)
        out.bChannel = uint8_t(m_ui->ctl1059->currentData().toInt());

    // An untouched SSID is the device's own bytes, so it never counts as a change.
    const QByteArray ssid = m_ssid.BytesFor(m_ui->ctl1030->text()).left(int(sizeof out.szSSID) - 1);
    std::memset(out.szSSID, 0, sizeof out.szSSID);
    std::memcpy(out.szSSID, ssid.constData(), size_t(ssid.size()));

    switch (SelectedSecurity()) {
        case IDC_SEC_WEP: {
            const bool is128 = KeyIs128Bit();
            out.bSecurity = is128 ? 2 : 1;
            out.bKeyLength = is128 ? 13 : 5;
            out.bKeyIndex = uint8_t(std::max(0, m_ui->ctl1026->currentIndex()) + 1);
            for (int slot = 0; slot < kWepSlots; ++slot)
                PutWepKey(out, slot, KeyEdit(slot)->text(), m_bHexKey);
            break;
        }
        case IDC_SEC_WPA:
            out.bSecurity = PreSharedKeySecurity(m_fetched, out.bCommMode);
            PutPassphrase(out, m_ui->ctl1017->text());
            break;
        default:
            out.bSecurity = 0;
            out.bKeyIndex = 1;
            out.bKeyLength = 0;
            for (int slot = 0; slot < kWepSlots; ++slot)
                out.abKeyData[slot * kWepSlotBytes] = 0;
            break;
    }

    StoreDetails(out);
    // Authentication belongs to WEP; with anything else open system is written.
    if (SelectedSecurity() != IDC_SEC_WEP)
        out.bAuthentication = 0;
}

void CWirelessProp::RefuseAt(QLineEdit* edit, int message)
{
    if (edit) {
        edit->setFocus(Qt::OtherFocusReason);
        edit->selectAll();
    }
    kestrone::ShowMessageBox(this, String(message), MessageIcon::Exclamation, MessageButtons::Ok);
}

bool CWirelessProp::ValidateInput()
{
    if (!StringTable())
        return false;
    KeyChars();
    // The device's own name, left untouched, is kept as it is; a typed one must be ASCII.
    const QString ssid = m_ui->ctl1030->text();
    const bool kept = m_ssid.Untouched(ssid) && !m_ssid.Bytes().empty();
    if (const int fault = kept ? 0 : CheckSsid(ssid)) {
        RefuseAt(m_ui->ctl1030, fault);
        return false;
    }
    const uint8_t commMode = SelectedCommMode();
    if (SelectedSecurity() == IDC_SEC_WEP) {
        for (int slot = 0; slot < kWepSlots; ++slot)
            if (const int fault = CheckWepKey(KeyEdit(slot)->text(), m_nKeyChars, m_bHexKey)) {
                RefuseAt(KeyEdit(slot), fault);
                return false;
            }
        const uint8_t security = KeyIs128Bit() ? 2 : 1;
        const auto keyIndex = uint8_t(std::max(0, m_ui->ctl1026->currentIndex()) + 1);
        if (const int fault =
                CheckWepKeyInUse(m_fetched, commMode, security, keyIndex, !KeyInUseEdit()->text().isEmpty())) {
            RefuseAt(KeyInUseEdit(), fault);
            return false;
        }
    }
    if (SelectedSecurity() == IDC_SEC_WPA) {
        const QString passphrase = m_ui->ctl1017->text();
        if (const int fault = CheckPassphrase(passphrase)) {
            RefuseAt(m_ui->ctl1017, fault);
            return false;
        }
        if (const int fault = CheckPassphraseKept(m_fetched, commMode == 2 ? -1 : commMode, !passphrase.isEmpty())) {
            RefuseAt(m_ui->ctl1017, fault);
            return false;
        }
    }
    return true;
}

void CWirelessProp::ForgetSecrets()
{
    // setText also drops the edit's undo history, which would otherwise keep the typed key.
    for (int slot = 0; slot < kWepSlots; ++slot)
        KeyEdit(slot)->setText(QString());
    m_ui->ctl1017->setText(QString());
}

void CWirelessProp::hideEvent(QHideEvent* event)
{
    // A tab switch hides the page itself; the sheet closing hides only its window.
    if (!event->spontaneous() && !isHidden())
        ForgetSecrets();
    CPropertyPage::hideEvent(event);
}
