// The printer page: the printer's location text, its model name (editable only on interface
// boards that take one) and the printer's ID, type and version from the board status.
//
// Thread contract: user-interface thread only.
#pragma once

#include <memory>

#include <QString>

#include "model/DeviceText.h"
#include "model/PrinterInfo.h"
#include "editor/PropertyPage.h"

namespace Ui {
class IDD_PRINTER_DLG;
}

class CPrinterProp : public CPropertyPage {
    Q_OBJECT
public:
    explicit CPrinterProp(QWidget* parent = nullptr);
    ~CPrinterProp() override;

    // Location and model name: 20009 for a typed character at or above 0x80, with the focus
    // on the edit and its text selected; the device's own text, left untouched, passes.
    bool ValidateInput() override;
    // The edits into m_strLocation and m_strModelName.
    void ReadControls();

    QString m_strLocation;
    QString m_strModelName;
    kestrone::CDeviceText m_fetchedLocation;  // read by the opener; empty when not read
    QString m_strShownModelName;              // the model text the edit showed at opening

protected:
    void OnInitDialog() override;

private:
    std::unique_ptr<Ui::IDD_PRINTER_DLG> m_ui;
    STPRINTER_INFO m_record{};
};
