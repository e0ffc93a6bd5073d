// The wireless page of the settings sheet (resource IDD_WIRELESS_DLG), present only for
// wireless-capable interfaces: communication mode, network name (SSID), channel and security
// (none, WEP with four keys, or a WPA pre-shared key), plus the radio details that the detail
// dialog (WirelessDetail.h) edits and this page keeps.
//
// The page offers only what the interface reports (bCommModeCaps, wChannelCaps and the security
// capabilities of each mode), builds an NCF_WIRELESS_SETTINGS record from its controls
// (CollectSettings) and refuses incomplete or malformed entries (ValidateInput).
//
// Keys and passphrases: their edits start empty (the device never hands its keys back), show
// bullets, and are emptied when the sheet's window closes and when the page goes away. The page
// writes no key to any log, trace, tooltip or file. An empty key edit keeps the device's key
// where that is allowed.
//
// Thread contract: user-interface thread only.
#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "editor/PropertyPage.h"
#include "editor/WirelessDetailValues.h"
#include "model/DeviceText.h"
#include "protocol/NCFLib.h"
#include "transmit/SettingsRecords.h"

class QCheckBox;
class QComboBox;
class QHideEvent;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace Ui {
class IDD_WIRELESS_DLG;
}

class CWirelessProp : public CPropertyPage, public CWirelessDetailValues {
    Q_OBJECT
public:
    // Control ids (section "IDD_WIRELESS_DLG").
    static constexpr int IDC_ADHOC = 1028;
    static constexpr int IDC_INFRASTRUCTURE = 1029;
    static constexpr int IDC_SSID = 1030;
    static constexpr int IDC_CHANNEL = 1059;
    static constexpr int IDC_SEC_NONE = 1031;
    static constexpr int IDC_SEC_WEP = 1032;
    static constexpr int IDC_SEC_WPA = 1033;
    static constexpr int IDC_CHECK_INPUT_WEPKEY_HEX = 1101;
    static constexpr int IDC_KEY_IN_USE = 1026;
    static constexpr int IDC_KEY_LENGTH = 1027;
    static constexpr int IDC_KEY1 = 1018;
    static constexpr int IDC_KEY2 = 1020;
    static constexpr int IDC_KEY3 = 1019;
    static constexpr int IDC_KEY4 = 1021;
    static constexpr int IDC_PRE_SHARED_KEY = 1017;
    static constexpr int IDC_RADIO_WPA_PS_KEY_TEXT = 1072;
    static constexpr int IDC_RADIO_WPA_PS_KEY_HEX = 1073;
    static constexpr int IDC_WIRELESS_DETAIL_SETTING = 1060;
    // Messages.
    static constexpr int kMsgModeChange = 20031;  // Yes/No: a mode change turns security off

    explicit CWirelessProp(QWidget* parent = nullptr);
    ~CWirelessProp() override;

    // The wireless settings read (wirelessFetched), offered as far as the interface's
    // capabilities go; the key edits start empty.
    void Load(const SheetValues& values) override;
    // The record to write (CollectSettings).
    void TakeEntries(SheetValues& values) override;

    // The record to write: the fetched one with the page's entries and the detail values in it.
    // Before the page has shown the fetched values (not initialised, or no string table) this is
    // the fetched record unchanged.
    void CollectSettings(NCF_WIRELESS_SETTINGS& out);
    // SSID (20008; the device's own, left untouched, passes); with WEP each key (20006) and the key in use (20012); with WPA the
    // pre-shared key (20033) and whether an empty one may keep the device's (20015). The first
    // fault is shown and focused; false. Without a string table: false, no message.
    bool ValidateInput() override;

    // Empties the four key edits and the pre-shared-key edit (and their undo history).
    void ForgetSecrets();

    // The record read from the device, as the page was loaded with it; never changed by the
    // page.
    NCF_WIRELESS_SETTINGS m_fetched{};

    // Control id of the mode in effect (IDC_ADHOC or IDC_INFRASTRUCTURE), 0 when none; it
    // changes only when a mode change is confirmed.
    int m_nCommMode = 0;
    // Control id of the security radio the controls were last arranged for.
    int m_nSecurity = 0;
    int m_bHexKey = 0;
    // Characters a WEP key must have: 5 or 13 as text, 10 or 26 as hexadecimal digits.
    int m_nKeyChars = 10;

    // The detail values (CWirelessDetailValues): loaded from m_fetched, changed only by the
    // detail dialog's OK.

protected:
    // The sheet's window closing (not a tab switch, not minimising) forgets the secrets.
    void hideEvent(QHideEvent* event) override;

    // Opens the detail dialog; the default runs CWirelessDetail modally.
    virtual void OnDetailSetting();

private:
    void LoadFetched();
    void FillLists();
    void FillChannels();
    // Lays out the security controls for the selected security radio; with onlyIfChanged
    // nothing happens when that radio is the one they were arranged for.
    void ArrangeSecurity(bool onlyIfChanged);
    // Enables WEP and WPA as the selected mode's security capabilities offer them.
    void ApplySecurityCaps();
    void KeyChars();
    void KeyLengthChanged();
    void OnHexKeyClicked();
    void OnModeClicked(int id);
    void SelectSecurity(int id);
    int SelectedSecurity() const;
    int SelectedMode() const;
    // bCommMode of the selected mode: 0 ad hoc, 1 infrastructure, 2 neither.
    uint8_t SelectedCommMode() const;
    uint16_t SelectedModeSecurityCaps() const;
    bool KeyIs128Bit() const;
    QLineEdit* KeyEdit(int slot) const;
    QLineEdit* KeyInUseEdit() const;
    void RefuseAt(QLineEdit* edit, int message);

    std::unique_ptr<Ui::IDD_WIRELESS_DLG> m_ui;
    QRadioButton* m_adhocRadio;
    QRadioButton* m_infrastructureRadio;
    QLineEdit* m_ssidEdit;
    QComboBox* m_channel;
    QRadioButton* m_noSecurityRadio;
    QRadioButton* m_wepRadio;
    QRadioButton* m_wpaRadio;
    QComboBox* m_keyInUse;
    QComboBox* m_keyLength;
    QCheckBox* m_hexKeyBox;
    std::array<QLineEdit*, kWepSlots> m_keys;  // keys 1 to 4
    QLineEdit* m_preSharedKey;
    QRadioButton* m_passphraseTextRadio;
    QRadioButton* m_passphraseHexRadio;
    QPushButton* m_detailButton;
    // The WEP and pre-shared-key groups' boxes and captions, enabled with their radios.
    std::array<QWidget*, 7> m_wepCaptions;
    std::array<QWidget*, 3> m_wpaCaptions;
    // The controls show m_fetched (the opening steps ran with a string table).
    bool m_bLoaded = false;
    // m_fetched's SSID and the text the SSID edit shows for it.
    kestrone::CDeviceText m_fetchedSsid;
};
