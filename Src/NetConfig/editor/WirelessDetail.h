// The wireless detail dialog (resource IDD_WIRELESS_DETAIL_DLG): transmission rate, WEP
// authentication, power management, RTS threshold, roaming with its density and the
// fragmentation threshold. The wireless page loads the values and what the interface offers,
// runs the dialog and takes Values() back on OK; nothing is sent to the device here.
//
// The interface's bDetailCaps decides what can be changed; the controls of a setting it does
// not offer are disabled, and the value of a disabled control is neither examined nor changed:
// it stays as the caller passed it in.
//
// Thread contract: user-interface thread only.
#pragma once

#include <QDialog>

#include <cstdint>
#include <memory>

#include "editor/WirelessDetailValues.h"

class CStringTable;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace Ui {
class IDD_WIRELESS_DETAIL_DLG;
}

// What the wireless page tells the dialog besides the values; the dialog only reads it.
struct CWirelessDetailOffer {
    int m_bWepSelected = 0;       // WEP is selected on the page
    uint8_t m_bDetailCaps = 0;    // the interface's bDetailCaps
    uint32_t m_dwTxRateCaps = 0;  // the interface's dwTxRateCaps: bit i offers rate index i
};

class CWirelessDetail : public QDialog {
    Q_OBJECT
public:
    // Control ids (section "IDD_WIRELESS_DETAIL_DLG").
    static constexpr int IDC_TX_RATE = 1056;
    static constexpr int IDC_AUTH_OPEN_SYSTEM = 1053;
    static constexpr int IDC_AUTH_SHARED_KEY = 1054;
    static constexpr int IDC_CHECK_POWER_MANAGEMENT = 1127;
    static constexpr int IDC_CHECK_RTS = 1001;
    static constexpr int IDC_RTS_THRESHOLD = 1057;
    static constexpr int IDC_CHECK_ROAMING = 1128;
    static constexpr int IDC_DENSITY = 1129;
    static constexpr int IDC_CHECK_FRAGMENT = 1002;
    static constexpr int IDC_FRAGMENT_THRESHOLD = 1058;

    // bDetailCaps: what the interface lets the user change.
    static constexpr uint8_t kCapPowerSave = 0x01;
    static constexpr uint8_t kCapRts = 0x02;
    static constexpr uint8_t kCapRtsThreshold = 0x04;
    static constexpr uint8_t kCapFragment = 0x08;
    static constexpr uint8_t kCapFragmentThreshold = 0x10;
    static constexpr uint8_t kCapRoaming = 0x20;
    static constexpr uint8_t kCapRoamingDensity = 0x40;

    // `table` is the main string table; null when there is none (the dialog then opens with its
    // layout's texts and OK does nothing). Not owned.
    explicit CWirelessDetail(const CStringTable* table, QWidget* parent = nullptr);
    ~CWirelessDetail() override;

    void setVisible(bool visible) override;

    // Before the dialog is first shown: the values it opens with and what the interface offers.
    void Load(const CWirelessDetailValues& values, const CWirelessDetailOffer& offer);
    // The values loaded, as OK took them from the controls once OK has passed.
    const CWirelessDetailValues& Values() const { return m_values; }

public slots:
    // The thresholds are checked (20011, 20010); a fault keeps the dialog open and Values() as
    // they were.
    void accept() override;

private:
    // An on/off choice with its value control and the label, colon and group box around them;
    // each has a capability bit for the choice and one for the value.
    struct OptionalSetting {
        QCheckBox* choice;
        QWidget* value;
        QLabel* label;
        QLabel* colon;
        QGroupBox* group;
        uint8_t choiceCap;
        uint8_t valueCap;
    };

    void OnInitDialog();
    void EnableByCaps();
    void SelectAuthentication();
    void FillRates();
    void FillDensities();
    // The threshold edits and the density list follow their check boxes.
    void EnableValueControls();
    // True when the edit holds a value in range (then in `value`); else the fault is shown.
    bool ReadThreshold(QLineEdit* edit, int minimum, int maximum, uint16_t& value);
    // The controls' values over `values`; false when a threshold is refused.
    bool Collect(CWirelessDetailValues& values);

    const CStringTable* m_pTable;
    std::unique_ptr<Ui::IDD_WIRELESS_DETAIL_DLG> m_ui;
    CWirelessDetailValues m_values;
    CWirelessDetailOffer m_offer;
    bool m_bInitialized = false;

    // The controls, bound once in the constructor.
    QPushButton* m_okButton;
    QPushButton* m_cancelButton;
    QComboBox* m_txRate;
    QLabel* m_authLabel;
    QLabel* m_authColon;
    QRadioButton* m_authOpenSystem;
    QRadioButton* m_authSharedKey;
    QCheckBox* m_powerSave;
    QGroupBox* m_powerGroup;
    QLineEdit* m_rtsThreshold;
    QLineEdit* m_fragmentThreshold;
    QComboBox* m_density;
    OptionalSetting m_rts;
    OptionalSetting m_roaming;
    OptionalSetting m_fragment;
};
