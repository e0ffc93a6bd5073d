// The settings sheet of one device: up to four pages (printer, print server, TCP/IP and, for
// wireless-capable devices, wireless) in tabs over OK and Cancel. The opener fills the sheet
// and its pages with what it read from the device before the sheet is shown; the sheet finds
// which groups of settings the user changed, has the changed pages check themselves, asks for
// confirmation and hands the changes to the transmit step in one call.
//
// The opener reads the device before the sheet is made (OpenSettingsSheet.h); the sheet itself
// reads only the wireless status that the print-server page refreshes (DeviceReads.h).
//
// Thread contract: user-interface thread only.
#pragma once

#include <QDialog>
#include <QString>

#include <cstdint>

#include "editor/DeviceReads.h"
#include "model/DeviceText.h"
#include "model/NCFFunc.h"
#include "ports/PortTypes.h"
#include "model/PrinterInfo.h"
#include "editor/TransmitRequest.h"

class CPrinterProp;
class CPrinterServerProp;
class CPropertyPage;
class CStringTable;
class CTcpipProp;
class CWirelessProp;
class QPushButton;
class QTabWidget;

class CNetConfigSheet : public QDialog {
    Q_OBJECT
public:
    // Control ids of the sheet's buttons.
    static constexpr int kOkId = 1;
    static constexpr int kCancelId = 2;
    // Messages.
    static constexpr int kMsgConfirmTransmit = 20014;  // formatted with the seconds it takes
    // The largest the sheet makes itself: the main window's normal size. Pages scroll beyond.
    static constexpr int kMaxWidth = 640;
    static constexpr int kMaxHeight = 480;

    // `table` is the main string table; null when there is none (the buttons then do
    // nothing). Not owned.
    explicit CNetConfigSheet(const CStringTable* table, QWidget* parent = nullptr);
    ~CNetConfigSheet() override;

    // Adds a page as the last tab and takes it over.
    void AddPage(CPropertyPage* page);
    int GetPageCount() const;
    CPropertyPage* GetPage(int index) const;
    int GetActiveIndex() const;
    void SetActivePage(int index);
    CPrinterProp* PrinterPage() const;
    CPrinterServerProp* PrintServerPage() const;
    CTcpipProp* TcpipPage() const;
    // Only when the sheet has its fourth page.
    CWirelessProp* WirelessPage() const;

    QPushButton* OkButton() const { return m_pOk; }
    QPushButton* CancelButton() const { return m_pCancel; }

    // The print-server page's status read: zeroes `out` first; 0 or the library's error, -255
    // on the wired path (without asking), for a path outside 0-3 or a port that does not open.
    // Runs on a worker while the sheet, which is modal, keeps painting (DeviceRead.h).
    int FetchWiFiStatus(NCF_WIFI_STATUS& out);
    // How the device is reached, with the main window's search wait.
    editor::DEVICE_WAY DeviceWay() const;

    // The model name may be written only to a reachable interface board whose search reply
    // lacked the extended block; otherwise the target is null.
    void SetModelNameTarget(STPRINTER_INFO* rec);
    void SetPortName(const QString& name) { m_strPortName = name; }

    // Which groups of settings the pages' controls change (CHG_*), taking the changed values
    // into the members below.
    int GetChangeMask();

    // Hands a request to the transmit step; true when it wrote the device. Without a step
    // nothing is sent (false).
    bool RunTransmit(const TRANSMIT_REQUEST& request);
    // The request of a factory default for the print-server page's reset button.
    TRANSMIT_REQUEST FactoryDefaultRequest() const;
    // After a transmission started by a page: m_bTransmitted = 1 and the sheet ends with OK.
    void EndTransmitted();

    const CStringTable* StringTable() const { return m_pTable; }
    // The strings of the sheet's pages: the main table, or an empty one.
    QString String(int id) const;

    // ---- Members (filled by the opener, read by the pages) ----
    QString m_strLocation;
    QString m_strAdminName;
    NCF_TCPIP_SETTINGS m_tcpip{};
    NCF_WIRELESS_SETTINGS m_wireless{};
    QString m_strModelName;
    STPRINTER_INFO* m_pModelNameTarget = nullptr;
    int m_bTransmitted = 0;
    int m_bInitialized = 0;
    int m_nPathType = PATH_WIRED_LAN;
    uint32_t m_dwAddress = 0;
    QString m_strPortName;
    const uint8_t* m_pMacAddress = nullptr;
    const COM_SETTINGS* m_pComSettings = nullptr;
    uint16_t m_wDeviceFlags = 0;
    TransmitStep m_transmit;

    void setVisible(bool visible) override;

public slots:
    // OK: the changed pages check themselves, the user confirms, the transmit step writes.
    void accept() override;
    // Cancel, Escape and the title bar's close button: after a change the user is asked
    // first (20032); No keeps the sheet open.
    void reject() override;

private:
    void OnInitDialog();
    // As large as the largest page wants, within kMaxWidth x kMaxHeight.
    void FitToPages();
    // The changed pages check themselves in the sheet's order; false at the first refusal,
    // which is then the active page.
    bool ValidateChangedPages(int mask);
    bool ValidatePage(CPropertyPage* page);
    TRANSMIT_REQUEST ChangeRequest(int mask) const;
    // Asks 20032 when something changed; true when the sheet may close.
    bool MayDiscard();
    void OnTabChanged(int index);
    template <class T>
    T* FindPage() const;

    const CStringTable* m_pTable;
    QTabWidget* m_pTabs = nullptr;
    QPushButton* m_pOk = nullptr;
    QPushButton* m_pCancel = nullptr;
    int m_nShownTab = -1;
    bool m_bSwitchingTab = false;
    bool m_bOpened = false;
};
