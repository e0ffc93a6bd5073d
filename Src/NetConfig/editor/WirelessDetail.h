// The wireless detail dialog (resource IDD_WIRELESS_DETAIL_DLG): transmission rate, WEP
// authentication, power management, RTS threshold, roaming with its density and the
// fragmentation threshold. The wireless page sets every member, runs the dialog and takes the
// values back on OK; nothing is sent to the device here.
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
class QLineEdit;

namespace Ui {
class IDD_WIRELESS_DETAIL_DLG;
}

class CWirelessDetail : public QDialog, public CWirelessDetailValues {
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

    // Values in and out: the members of CWirelessDetailValues. In only:
    int m_bWepSelected = 0;
    uint8_t m_bDetailCaps = 0;
    uint32_t m_dwTxRateCaps = 0;

public slots:
    // The thresholds are checked (20011, 20010); a fault keeps the dialog open.
    void accept() override;

private:
    void OnInitDialog();
    void EnableByCaps();
    void SelectAuthentication();
    void FillRates();
    void FillDensities();
    // The threshold edits and the density list follow their check boxes.
    void EnableValueControls();
    // True when the edit holds a value in range (then in `value`); else the fault is shown.
    bool ReadThreshold(QLineEdit* edit, int minimum, int maximum, uint16_t& value);

    const CStringTable* m_pTable;
    std::unique_ptr<Ui::IDD_WIRELESS_DETAIL_DLG> m_ui;
    bool m_bInitialized = false;
};
