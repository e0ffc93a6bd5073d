// The TCP/IP page: how the interface gets its address (a fixed address or DHCP, BOOTP, RARP,
// all of them as Auto), APIPA and set-by-ping, and the fixed address, mask and gateway. It
// offers only what the interface reports as supported, keeps the controls in step with the
// chosen mode, collects the record to write and refuses addresses the interface must not get.
//
// Thread contract: user-interface thread only.
#pragma once

#include <cstdint>
#include <memory>

#include "editor/PropertyPage.h"
#include "protocol/NCFLib.h"
#include "transmit/SettingsValidation.h"

class CIPAddressCtrlEx;
class QAbstractButton;
class QCheckBox;
class QLabel;

namespace Ui {
class IDD_TCPIP_DLG;
}

class CTcpipProp : public CPropertyPage {
    Q_OBJECT
public:
    explicit CTcpipProp(QWidget* parent = nullptr);
    ~CTcpipProp() override;

    // The settings read, offered as far as the interface's capabilities go, and the address
    // rules of the probe's findings and the device's flags.
    void Load(const SheetValues& values) override;
    // The selected mode radio's id (1010-1014), 0 when none.
    int GetSelectedMode() const;
    // The record to write, from the controls.
    void CollectSettings(NCF_TCPIP_SETTINGS& out);
    // 20007 (address, Manual only), 20038 (mask) or 20037 (gateway) for the first fault, with
    // the focus on its control; DHCP examines nothing but the mode.
    bool ValidateInput() override;
    // The record to write and the mode, at opening and now.
    void TakeEntries(SheetValues& values) override;
    // Mode -> controls.
    void UpdateControls();

    // The address controls (tests type into them).
    CIPAddressCtrlEx* m_ipAddress = nullptr;
    CIPAddressCtrlEx* m_subnetMask = nullptr;
    CIPAddressCtrlEx* m_gateway = nullptr;

private:
    QAbstractButton* ModeRadio(int id) const;
    // The check boxes <-> m_bApipa, m_bSetByPing.
    void LoadCheckBoxes();
    void ReadCheckBoxes();
    void OnModeClicked(int id);
    void OnAddressEdited();

    std::unique_ptr<Ui::IDD_TCPIP_DLG> m_ui;
    QAbstractButton* m_manualRadio;
    QAbstractButton* m_autoRadio;
    QAbstractButton* m_dhcpRadio;
    QAbstractButton* m_bootpRadio;
    QAbstractButton* m_rarpRadio;
    QCheckBox* m_apipaBox;
    QCheckBox* m_setByPingBox;
    QLabel* m_ipAddressCaption;
    QLabel* m_subnetMaskCaption;
    QLabel* m_gatewayCaption;

    NCF_TCPIP_SETTINGS m_fetched{};
    TCPIP_RULES m_rules;
    int m_nModeAtOpen = 1010;
    int m_bApipa = 0;
    int m_bSetByPing = 0;
    // The controls show the record read, so an edit is the user's.
    int m_bInitialized = 0;
};
