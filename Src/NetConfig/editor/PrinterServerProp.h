// The print-server page: the administrator name, the interface's MAC address and versions,
// the reset to factory defaults and, on every path but the wired LAN, the wireless link
// status with its signal-quality picture and a refresh button. The refresh reads the status on
// a worker while the sheet's window is busy (it paints and takes no input) and its buttons are
// disabled; no event loop runs inside it.
//
// Thread contract: user-interface thread only.
#pragma once

#include <memory>

#include <QFuture>
#include <QString>

#include "editor/DeviceReads.h"
#include "editor/PropertyPage.h"
#include "protocol/NCFLib.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace Ui {
class IDD_PRINTER_SERVER_DLG;
}

class CPrinterServerProp : public CPropertyPage {
    Q_OBJECT
public:
    // The quality pictures (resource ids).
    enum : int {
        kQualityStrong = 172,
        kQualityFailed = 173,
        kQualityWeak = 174,
        kQualityMedium = 176,
        kQualityUnknown = 178,
    };
    // Data rates as the status record stores them; entry i shows "String Table" text 10401 + i.
    static constexpr uint16_t kDataRates[] = {0x0200, 0x0400, 0x0B00, 0x1600, 0x0C00, 0x1200, 0x1800,
                                              0x2400, 0x3000, 0x4800, 0x6000, 0x6C00, 0x2C00, 0x4200};

    // `readStatus` reads the device's link status for the refresh button; empty: the refresh
    // shows a failed read.
    explicit CPrinterServerProp(editor::WiFiStatusRead readStatus = {}, QWidget* parent = nullptr);
    // Waits for a status read still under way: nothing else may use the library meanwhile.
    ~CPrinterServerProp() override;

    // The administrator name read (none by MAC, not editable on PIF_NAME_MATCH_A boards), the
    // record's MAC and versions and, off the wired LAN, the link status the opener read.
    void Load(const SheetValues& values) override;
    // The administrator name: 20009 for a typed character at or above 0x80; the device's own
    // name, left untouched, passes.
    bool ValidateInput() override;
    void TakeEntries(SheetValues& values) override;
    // Starts a read of the link status on a worker and returns; the status shows once it has
    // ended. Nothing happens while one is under way.
    void RefreshWirelessStatus();
    bool IsReadingStatus() const { return m_bReadingStatus; }
    // The picture for a status read: by the signal level alone on PIF_NAME_MATCH_B boards,
    // else by signal and noise.
    static int QualityPicture(const NCF_WIFI_STATUS& status, bool readFailed, uint16_t deviceFlags);
    // The id of the picture shown, 0 before the first status read.
    int ShownQualityPicture() const { return m_nQualityPicture; }
    // The "String Table" entry of a quality picture's level, which the picture's accessible
    // name reads (the picture alone says nothing to a screen reader).
    static int LevelEntry(int picture);

    QPushButton* RefreshButton() const { return m_refreshButton; }
    QPushButton* ResetButton() const { return m_resetButton; }

signals:
    // A status read started (true) or ended (false): the sheet's buttons wait meanwhile.
    void statusReadRunning(bool running);
    // The user confirmed the reset to factory defaults twice: the sheet hands it over.
    void factoryResetConfirmed();

private:
    void ShowWirelessStatus(const NCF_WIFI_STATUS& status, bool readFailed);
    void OnStatusRead(int result, const NCF_WIFI_STATUS& status);
    void OnReset();
    QString ModeText(uint8_t linkMode) const;
    QString DataRateText(uint16_t rate) const;

    std::unique_ptr<Ui::IDD_PRINTER_SERVER_DLG> m_ui;
    QLineEdit* m_adminName;
    QLabel* m_macAddress;
    QLabel* m_hardwareVersion;
    QLabel* m_softwareVersion;
    QPushButton* m_resetButton;
    QWidget* m_statusGroup;
    QLabel* m_physicalType;
    QLabel* m_linkMode;
    QLabel* m_ssid;
    QLabel* m_channel;
    QLabel* m_dataRate;
    QWidget* m_accessPointCaption;
    QWidget* m_accessPointColon;
    QLabel* m_accessPoint;
    QWidget* m_qualityFrame;
    QLabel* m_qualityCaption;
    QLabel* m_qualityPicture;
    QPushButton* m_refreshButton;

    editor::WiFiStatusRead m_readStatus;
    QFuture<void> m_statusRead;
    bool m_bReadingStatus = false;
    QString m_shownAdminName;  // the text shown for the name read; empty when not read
    uint16_t m_wDeviceFlags = 0;
    int m_nQualityPicture = 0;
};
