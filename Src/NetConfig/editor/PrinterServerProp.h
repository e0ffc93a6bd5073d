// The print-server page: the administrator name, the interface's MAC address and versions,
// the reset to factory defaults and, on every path but the wired LAN, the wireless link
// status with its signal-quality picture and a refresh button.
//
// Thread contract: user-interface thread only.
#pragma once

#include <memory>

#include <QString>

#include "model/DeviceText.h"
#include "protocol/NCFLib.h"
#include "model/PrinterInfo.h"
#include "editor/PropertyPage.h"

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

    explicit CPrinterServerProp(QWidget* parent = nullptr);
    ~CPrinterServerProp() override;

    // The administrator name: 20009 for a typed character at or above 0x80; the device's own
    // name, left untouched, passes.
    bool ValidateInput() override;
    void ReadControls();
    // Reads the link status from the device and shows it.
    void RefreshWirelessStatus();
    // The picture for a status read: by the signal level alone on PIF_NAME_MATCH_B boards,
    // else by signal and noise.
    static int QualityPicture(const NCF_WIFI_STATUS& status, bool readFailed, uint16_t deviceFlags);
    // The id of the picture shown, 0 before the first status read.
    int ShownQualityPicture() const { return m_nQualityPicture; }
    // The "String Table" entry of a quality picture's level, which the picture's accessible
    // name reads (the picture alone says nothing to a screen reader).
    static int LevelEntry(int picture);

    QPushButton* RefreshButton() const;
    QPushButton* ResetButton() const;

    QString m_strAdminName;
    kestrone::CDeviceText m_fetchedAdminName;  // read by the opener; empty when not read

protected:
    void OnInitDialog() override;

private:
    void OnRefresh();
    void OnReset();
    QString ModeText(uint8_t linkMode) const;
    QString DataRateText(uint16_t rate) const;

    std::unique_ptr<Ui::IDD_PRINTER_SERVER_DLG> m_ui;
    STPRINTER_INFO m_record{};
    int m_nQualityPicture = 0;
};
