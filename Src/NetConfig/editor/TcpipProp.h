// The TCP/IP page: how the interface gets its address (a fixed address or DHCP, BOOTP, RARP,
// all of them as Auto), APIPA and set-by-ping, and the fixed address, mask and gateway. It
// offers only what the interface reports as supported, keeps the controls in step with the
// chosen mode, collects the record to write and refuses addresses the interface must not get.
//
// Thread contract: user-interface thread only.
#pragma once

#include <cstdint>
#include <memory>

#include "protocol/NCFLib.h"
#include "editor/PropertyPage.h"

class CIPAddressCtrlEx;
class QAbstractButton;
class QCheckBox;

namespace Ui {
class IDD_TCPIP_DLG;
}

class CTcpipProp : public CPropertyPage {
    Q_OBJECT
public:
    explicit CTcpipProp(QWidget* parent = nullptr);
    ~CTcpipProp() override;

    // The selected mode radio's id (1010-1014), 0 when none.
    int GetSelectedMode() const;
    // The record to write, from the controls.
    void CollectSettings(NCF_TCPIP_SETTINGS& out);
    // 20007 (address, Manual only), 20038 (mask) or 20037 (gateway) for the first fault, with
    // the focus on its control; DHCP examines nothing but the mode.
    bool ValidateInput() override;
    // Mode -> controls.
    void UpdateControls();

    // ---- Members (written by the opener before the sheet runs) ----
    int m_nModeAtOpen = 1010;
    NCF_TCPIP_SETTINGS m_fetched{};
    int m_bApipa = 0;
    int m_bSetByPing = 0;
    uint16_t m_wHardwareVersion = 0;
    int m_bQLN = 0;
    int m_bWireless = 0;
    int m_bInitialized = 0;

    CIPAddressCtrlEx* m_ctrlIPAddress = nullptr;
    CIPAddressCtrlEx* m_ctrlSubnetMask = nullptr;
    CIPAddressCtrlEx* m_ctrlGateway = nullptr;

protected:
    void OnInitDialog() override;

private:
    QAbstractButton* ModeRadio(int id) const;
    // The check boxes <-> m_bApipa, m_bSetByPing.
    void LoadCheckBoxes();
    void ReadCheckBoxes();
    void OnModeClicked(int id);
    void OnAddressEdited();

    std::unique_ptr<Ui::IDD_TCPIP_DLG> m_ui;
};
