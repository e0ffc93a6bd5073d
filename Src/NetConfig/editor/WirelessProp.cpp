/*
 * Carries the wireless settings from the record read to the record to write. Load keeps the
 * fetched record, fills the lists and sets the radios; from then on ArrangeSecurity enables and
 * empties the key controls for the chosen security radio, while ApplySecurityCaps withdraws what
 * the selected mode does not offer. CollectSettings starts from the fetched record and lays the
 * controls and the detail values over it, so fields the page has no control for survive. It does
 * not call ValidateInput, so a caller that wants faulty entries refused has to run that first.
 */
#include "editor/WirelessProp.h"

#include <QButtonGroup>
#include <QHideEvent>

#include <algorithm>
#include <cstring>

#include "editor/ControlGroups.h"
#include "editor/PageTexts.h"
#include "editor/SheetValues.h"
#include "editor/WirelessDetail.h"
#include "model/DeviceText.h"
#include "toolkit/ControlIds.h"
#include "toolkit/MessageBox.h"
#include "toolkit/StringFormat.h"
#include "toolkit/StringKeys.h"
#include "transmit/SettingsRecords.h"
#include "transmit/SettingsValidation.h"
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

CWirelessProp::CWirelessProp(QWidget* parent)
    : CPropertyPage(kestrone::sections::kWirelessPage, parent), m_ui(std::make_unique<Ui::IDD_WIRELESS_DLG>())
{
    m_ui->setupUi(Body());
    m_adhocRadio = m_ui->ctl1028;
    m_infrastructureRadio = m_ui->ctl1029;
    m_ssidEdit = m_ui->ctl1030;
    m_channel = m_ui->ctl1059;
    m_noSecurityRadio = m_ui->ctl1031;
    m_wepRadio = m_ui->ctl1032;
    m_wpaRadio = m_ui->ctl1033;
    m_keyInUse = m_ui->ctl1026;
    m_keyLength = m_ui->ctl1027;
    m_hexKeyBox = m_ui->ctl1101;
    // Keys 1 to 4 fill slots 0 to 3.
    m_keys = {m_ui->ctl1018, m_ui->ctl1020, m_ui->ctl1019, m_ui->ctl1021};
    m_preSharedKey = m_ui->ctl1017;
    m_passphraseTextRadio = m_ui->ctl1072;
    m_passphraseHexRadio = m_ui->ctl1073;
    m_detailButton = m_ui->ctl1060;
    m_wepCaptions = {m_ui->ctl1077, m_ui->ctl1078, m_ui->ctl1079, m_ui->ctl1080,
                     m_ui->ctl1081, m_ui->ctl1082, m_ui->ctl1083};
    m_wpaCaptions = {m_ui->ctl1084, m_ui->ctl1085, m_ui->ctl1087};
    // clicked comes from the user and not from setChecked, so code that sets a radio does not
    // bring up the mode question.
    for (QRadioButton* mode : {m_adhocRadio, m_infrastructureRadio})
        connect(mode, &QRadioButton::clicked, this, [this, mode] { OnModeClicked(kestrone::ControlId(mode)); });
    // The security radios are a choice of their own. Left to themselves they would share it
    // with every radio inside their group box, the hidden key format radios too, and a click
    // on the chosen one would then clear it and leave no security chosen.
    auto* securityChoice = new QButtonGroup(this);
    for (QRadioButton* security : {m_noSecurityRadio, m_wepRadio, m_wpaRadio}) {
        securityChoice->addButton(security);
        connect(security, &QRadioButton::clicked, this, [this] { ArrangeSecurity(true); });
    }
    connect(m_keyLength, &QComboBox::activated, this, &CWirelessProp::KeyLengthChanged);
    connect(m_hexKeyBox, &QCheckBox::clicked, this, &CWirelessProp::OnHexKeyClicked);
    connect(m_detailButton, &QPushButton::clicked, this, &CWirelessProp::OnDetailSetting);
}

CWirelessProp::~CWirelessProp() { ForgetSecrets(); }

// The record is taken before the string table is looked at, so CollectSettings can return it even
// when the page cannot be filled. The later steps depend on their order: the lists need entries
// before LoadFetched selects by index, and ApplySecurityCaps reads the mode radio that LoadFetched
// sets. m_bLoaded comes last because it lets CollectSettings read the controls.
void CWirelessProp::Load(const SheetValues& values)
{
    m_fetched = values.wirelessFetched;
    if (!StringTable())
        return;
    CaptionPage();
    FillLists();
    LoadFetched();
    m_passphraseTextRadio->setChecked(true);
    m_preSharedKey->setMaxLength(63);
    m_channel->setEnabled(m_adhocRadio->isChecked());
    ApplySecurityCaps();
    m_bLoaded = true;
}

void CWirelessProp::FillLists()
{
    m_keyInUse->clear();
    for (int i = 0; i < 4; ++i)
        m_keyInUse->addItem(kestrone::FormatEntry(String(kMsgKeyNumber), {i + 1}));
    m_keyLength->clear();
    // The order of the entries is their meaning: index 0 is 64 bits and index 1 is 128, which
    // KeyChars, KeyIs128Bit and LoadFetched rely on.
    m_keyLength->addItem(String(kMsgKey64));
    m_keyLength->addItem(String(kMsgKey128));
    m_ssidEdit->setMaxLength(32);
}

// Bit n - 1 of wChannelCaps allows channel n: 0x0421 has bits 0, 5 and 10 set and lists 1, 6 and
// 11. Since a list index is not a channel number, the number goes along as item data, which
// CollectSettings reads back.
void CWirelessProp::FillChannels()
{
    m_channel->clear();
    for (int n = 1; n <= kChannels; ++n)
        if (m_fetched.wChannelCaps & (1u << (n - 1)))
            m_channel->addItem(QString::number(n), n);
    // findData gives -1 for a channel that is not listed, which leaves the list without a choice.
    m_channel->setCurrentIndex(m_channel->findData(int(m_fetched.bChannel)));
}

void CWirelessProp::LoadFetched()
{
    const NCF_WIRELESS_SETTINGS& f = m_fetched;
    m_adhocRadio->setEnabled(f.bCommModeCaps & 0x01);
    m_infrastructureRadio->setEnabled(f.bCommModeCaps & 0x02);
    editor::CheckOnly({m_adhocRadio, m_infrastructureRadio}, f.bCommMode == 0   ? m_adhocRadio
                                                             : f.bCommMode == 1 ? m_infrastructureRadio
                                                                                : nullptr);
    m_nCommMode = SelectedMode();
    FillChannels();
    m_fetchedSsid = kestrone::CDeviceText(kestrone::FieldBytes(f.szSSID, sizeof f.szSSID));
    editor::ShowInEdit(m_ssidEdit, m_fetchedSsid.Shown());

    switch (f.bSecurity) {
    case 1:
    case 2:
        SelectSecurity(IDC_SEC_WEP);
        // A key index outside 1-4 shows key 1, so the key in use is never an empty choice.
        m_keyInUse->setCurrentIndex(f.bKeyIndex >= 1 && f.bKeyIndex <= 4 ? f.bKeyIndex - 1 : 0);
        m_keyLength->setCurrentIndex(f.bSecurity == 2 ? 1 : 0);
        break;
    case 3:
    case 4: SelectSecurity(IDC_SEC_WPA); break;
    default: SelectSecurity(IDC_SEC_NONE); break;
    }
    ForgetSecrets();

    LoadDetails(f);
    // Forced, because on a second Load the radio may be the one last arranged for; false also
    // keeps the key number and length selected above.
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
    editor::EnableAll({m_preSharedKey, m_passphraseTextRadio, m_passphraseHexRadio}, wpa);
    editor::EnableAll({m_keys[0], m_keys[1], m_keys[2], m_keys[3], m_keyInUse, m_keyLength, m_hexKeyBox}, wep);
    if (wep) {
        // A switch to WEP starts at key 1 and 64 bits; a load keeps what LoadFetched selected.
        if (onlyIfChanged) {
            m_keyInUse->setCurrentIndex(0);
            m_keyLength->setCurrentIndex(0);
        }
        m_preSharedKey->setText(QString());
        KeyLengthChanged();
        return;
    }
    // An index of -1 shows no choice while WEP is off. The readers allow for it: KeyChars falls
    // back to 10 and KeyInUseEdit to the first edit.
    m_keyInUse->setCurrentIndex(-1);
    m_keyLength->setCurrentIndex(-1);
    for (int slot = 0; slot < kWepSlots; ++slot)
        KeyEdit(slot)->setText(QString());
    if (!wpa)
        m_preSharedKey->setText(QString());
}

uint16_t CWirelessProp::SelectedModeSecurityCaps() const
{
    return m_adhocRadio->isChecked() ? m_fetched.wSecurityCapsAdhoc : m_fetched.wSecurityCapsInfra;
}

// Either bit of a pair is enough: caps of 0x0004 offer WPA and not WEP. A checked radio that is
// not offered gives way to no security, and ArrangeSecurity then empties its keys; since Load runs
// this too, that also happens to a security read from the device. The mode radios must already be
// in their final state.
void CWirelessProp::ApplySecurityCaps()
{
    const uint16_t caps = SelectedModeSecurityCaps();
    const bool wep = caps & kCapsWep;
    const bool wpa = caps & kCapsWpa;
    editor::EnableAll({m_wepRadio, m_wepCaptions[0], m_wepCaptions[1], m_wepCaptions[2], m_wepCaptions[3],
                       m_wepCaptions[4], m_wepCaptions[5], m_wepCaptions[6]},
                      wep);
    if (!wep && m_wepRadio->isChecked()) {
        SelectSecurity(IDC_SEC_NONE);
        ArrangeSecurity(true);
    }
    editor::EnableAll({m_wpaRadio, m_wpaCaptions[0], m_wpaCaptions[1], m_wpaCaptions[2]}, wpa);
    if (!wpa && m_wpaRadio->isChecked()) {
        SelectSecurity(IDC_SEC_NONE);
        ArrangeSecurity(true);
    }
}

// Takes the hex box and the key length anew into m_bHexKey and m_nKeyChars; the methods that use
// these call it first. 128 bits in hexadecimal give 26. With no length chosen, as while WEP is
// off, the count is 10 whatever the box says.
void CWirelessProp::KeyChars()
{
    m_bHexKey = m_hexKeyBox->isChecked() ? 1 : 0;
    const int length = m_keyLength->currentIndex();
    m_nKeyChars = length < 0 ? 10 : WepKeyChars(length == 1, m_bHexKey);
}

// Shortening cuts a typed key instead of dropping it: from 128 to 64 bits, 26 hexadecimal digits
// become the first 10.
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

// The typed keys are dropped because the same characters mean another key in the other format:
// 12345 is a whole 64-bit key as text but half of one as hexadecimal digits.
void CWirelessProp::OnHexKeyClicked()
{
    KeyChars();
    for (int slot = 0; slot < kWepSlots; ++slot) {
        KeyEdit(slot)->setText(QString());
        KeyEdit(slot)->setMaxLength(m_nKeyChars);
    }
}

// The radio has already moved when clicked arrives, while m_nCommMode still names the mode in
// effect; a refusal is undone from that. After Yes, security goes to none, which drops typed keys,
// and the new mode's capabilities are applied last.
void CWirelessProp::OnModeClicked(int id)
{
    // A click on the radio already checked also emits clicked; it must not ask or drop the
    // security.
    if (id == m_nCommMode)
        return;
    const MessageAnswer answer =
        kestrone::ShowMessageBox(this, String(kMsgModeChange), MessageIcon::Exclamation, MessageButtons::YesNo);
    if (answer != MessageAnswer::Yes) {
        editor::CheckOnly({m_adhocRadio, m_infrastructureRadio}, m_nCommMode == IDC_ADHOC ? m_adhocRadio
                                                                 : m_nCommMode == IDC_INFRASTRUCTURE
                                                                     ? m_infrastructureRadio
                                                                     : nullptr);
        return;
    }
    m_nCommMode = id;
    m_channel->setEnabled(id == IDC_ADHOC);
    SelectSecurity(IDC_SEC_NONE);
    ArrangeSecurity(true);
    ApplySecurityCaps();
}

// The dialog edits its own copy of the detail values, so Cancel leaves the page's as they are. The
// cast limits the assignment to the CWirelessDetailValues part of the page.
void CWirelessProp::OnDetailSetting()
{
    CWirelessDetail detail(StringTable(), this);
    detail.Load(*this, {m_wepRadio->isChecked() ? 1 : 0, m_fetched.bDetailCaps, m_fetched.dwTxRateCaps});
    if (detail.exec() == QDialog::Accepted)
        static_cast<CWirelessDetailValues&>(*this) = detail.Values();
}

// Moves the radios only; the caller has to run ArrangeSecurity afterwards for the key controls to
// follow.
void CWirelessProp::SelectSecurity(int id)
{
    QRadioButton* const radios[] = {m_noSecurityRadio, m_wepRadio, m_wpaRadio};
    QRadioButton* chosen = nullptr;
    for (QRadioButton* radio : radios)
        if (kestrone::ControlId(radio) == id)
            chosen = radio;
    editor::CheckOnly({m_noSecurityRadio, m_wepRadio, m_wpaRadio}, chosen);
}

int CWirelessProp::SelectedSecurity() const
{
    if (m_wepRadio->isChecked())
        return IDC_SEC_WEP;
    if (m_wpaRadio->isChecked())
        return IDC_SEC_WPA;
    return m_noSecurityRadio->isChecked() ? IDC_SEC_NONE : 0;
}

int CWirelessProp::SelectedMode() const
{
    if (m_adhocRadio->isChecked())
        return IDC_ADHOC;
    return m_infrastructureRadio->isChecked() ? IDC_INFRASTRUCTURE : 0;
}

uint8_t CWirelessProp::SelectedCommMode() const
{
    switch (SelectedMode()) {
    case IDC_ADHOC: return 0;
    case IDC_INFRASTRUCTURE: return 1;
    default: return 2;
    }
}

bool CWirelessProp::KeyIs128Bit() const { return m_keyLength->currentIndex() == 1; }

QLineEdit* CWirelessProp::KeyEdit(int slot) const { return m_keys[size_t(std::clamp(slot, 0, kWepSlots - 1))]; }

QLineEdit* CWirelessProp::KeyInUseEdit() const { return KeyEdit(std::max(0, m_keyInUse->currentIndex())); }

void CWirelessProp::CollectSettings(NCF_WIRELESS_SETTINGS& out)
{
    out = m_fetched;
    if (!m_bLoaded)
        return;
    KeyChars();
    out.bCommMode = SelectedCommMode();
    // With no channel entry chosen (the device's channel is not among the allowed ones) the
    // channel stays as read rather than becoming 0, which no radio has.
    if (out.bCommMode == 0 && m_channel->currentIndex() >= 0)
        out.bChannel = uint8_t(m_channel->currentData().toInt());

    // An untouched SSID is the device's own bytes, so it never counts as a change.
    const QByteArray ssid = m_fetchedSsid.BytesFor(m_ssidEdit->text()).left(int(sizeof out.szSSID) - 1);
    // Cleared first, so a shorter name is not followed by the end of the fetched one. The cut
    // above leaves at least one zero byte at the end.
    std::memset(out.szSSID, 0, sizeof out.szSSID);
    std::memcpy(out.szSSID, ssid.constData(), size_t(ssid.size()));

    switch (SelectedSecurity()) {
    case IDC_SEC_WEP: {
        const bool is128 = KeyIs128Bit();
        out.bSecurity = is128 ? 2 : 1;
        // Counted in key bytes, however the key was typed: 26 hexadecimal digits are 13 bytes, 10
        // digits are 5.
        out.bKeyLength = is128 ? 13 : 5;
        out.bKeyIndex = uint8_t(std::max(0, m_keyInUse->currentIndex()) + 1);
        for (int slot = 0; slot < kWepSlots; ++slot)
            PutWepKey(out, slot, KeyEdit(slot)->text(), m_bHexKey);
        break;
    }
    case IDC_SEC_WPA:
        out.bSecurity = PreSharedKeySecurity(m_fetched, out.bCommMode);
        PutPassphrase(out, m_preSharedKey->text());
        break;
    default:
        out.bSecurity = 0;
        out.bKeyIndex = 1;
        out.bKeyLength = 0;
        for (int slot = 0; slot < kWepSlots; ++slot)
            out.abKeyData[slot * kWepSlotBytes] = 0;
        break;
    }

    // Has to come before the authentication is overridden, since it writes the kept value. The
    // override touches only the record: m_bAuthentication stays and is written again once WEP is
    // selected.
    StoreDetails(out);
    // Authentication belongs to WEP; with anything else open system is written.
    if (SelectedSecurity() != IDC_SEC_WEP)
        out.bAuthentication = 0;
}

void CWirelessProp::TakeEntries(SheetValues& values) { CollectSettings(values.wireless); }

// Focus and selection are set before the message opens, so the faulty entry is ready to be
// overtyped when it closes. A null edit gives the message alone.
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
    const QString ssid = m_ssidEdit->text();
    // An untouched but empty device name does not count as kept and goes through CheckSsid like a
    // typed one.
    const bool kept = m_fetchedSsid.Untouched(ssid) && !m_fetchedSsid.Bytes().empty();
    if (const int fault = kept ? 0 : CheckSsid(ssid)) {
        RefuseAt(m_ssidEdit, fault);
        return false;
    }
    const uint8_t commMode = SelectedCommMode();
    if (SelectedSecurity() == IDC_SEC_WEP) {
        for (int slot = 0; slot < kWepSlots; ++slot)
            if (const int fault = CheckWepKey(KeyEdit(slot)->text(), m_nKeyChars, m_bHexKey)) {
                RefuseAt(KeyEdit(slot), fault);
                return false;
            }
        // Security and key number are formed as in CollectSettings, so the check sees what would
        // be written: 128 bits with the third entry chosen gives 2 and 3.
        const uint8_t security = KeyIs128Bit() ? 2 : 1;
        const auto keyIndex = uint8_t(std::max(0, m_keyInUse->currentIndex()) + 1);
        if (const int fault =
                CheckWepKeyInUse(m_fetched, commMode, security, keyIndex, !KeyInUseEdit()->text().isEmpty())) {
            RefuseAt(KeyInUseEdit(), fault);
            return false;
        }
    }
    if (SelectedSecurity() == IDC_SEC_WPA) {
        const QString passphrase = m_preSharedKey->text();
        if (const int fault = CheckPassphrase(passphrase)) {
            RefuseAt(m_preSharedKey, fault);
            return false;
        }
        if (const int fault = CheckPassphraseKept(m_fetched, commMode == 2 ? -1 : commMode, !passphrase.isEmpty())) {
            RefuseAt(m_preSharedKey, fault);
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
    m_preSharedKey->setText(QString());
}

// A spontaneous hide, such as minimising, comes from the window system and keeps the typed keys.
// isHidden() is true only when the page itself was hidden, so a tab switch keeps them as well.
void CWirelessProp::hideEvent(QHideEvent* event)
{
    // A tab switch hides the page itself; the sheet closing hides only its window.
    if (!event->spontaneous() && !isHidden())
        ForgetSecrets();
    CPropertyPage::hideEvent(event);
}
