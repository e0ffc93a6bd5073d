// The settings sheet of one device: up to four pages (printer, print server, TCP/IP and, for
// wireless-capable devices, wireless) in tabs over OK and Cancel. The opener fills the sheet's
// values (SheetValues.h) with the device and what it read of it before the sheet is shown;
// every page loads from them and gives its entries back into them. The sheet finds which
// groups of settings the user changed, has the changed pages check themselves, asks for
// confirmation and hands the changes to the transmit step in one call.
//
// The sheet does no device I/O: the opener reads the device (OpenSettingsSheet.h), the
// print-server page's refresh reads the status through the read it is given.
//
// Thread contract: user-interface thread only.
#pragma once

#include <QDialog>
#include <QString>

#include <cstdint>

#include "editor/SheetValues.h"
#include "editor/TransmitRequest.h"
#include "model/PrinterInfo.h"
#include "toolkit/StringEntries.h"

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
    static constexpr int kMsgConfirmTransmit = kestrone::entries::kConfirmTransmit;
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

    // What the pages show and collect. The opener fills the device and what it read before
    // the sheet is shown; the pages load from it when they first become active.
    SheetValues& Values() { return m_values; }
    const SheetValues& Values() const { return m_values; }
    // The model name may be written only to a reachable interface board whose search reply
    // lacked the extended block; otherwise the target is null.
    void SetModelNameTarget(const STPRINTER_INFO* rec);

    // Which groups of settings the pages' controls change (CHG_*), taking the pages' entries
    // into Values().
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

    int m_bTransmitted = 0;
    int m_bInitialized = 0;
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
    // The page collects its entries into Values() after its check.
    bool ValidatePage(CPropertyPage* page);
    // While the print-server page reads the status, OK and Cancel wait.
    void OnStatusReadRunning(bool running);
    void OnFactoryResetConfirmed();
    TRANSMIT_REQUEST ChangeRequest(int mask) const;
    // Asks 20032 when something changed; true when the sheet may close.
    bool MayDiscard();
    void OnTabChanged(int index);
    template <class T>
    T* FindPage() const;

    const CStringTable* m_pTable;
    SheetValues m_values;
    QTabWidget* m_pTabs = nullptr;
    QPushButton* m_pOk = nullptr;
    QPushButton* m_pCancel = nullptr;
    int m_nShownTab = -1;
    bool m_bSwitchingTab = false;
    bool m_bOpened = false;
};
