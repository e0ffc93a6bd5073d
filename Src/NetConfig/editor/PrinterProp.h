// The printer page: the printer's location text, its model name (editable only on interface
// boards that take one) and the printer's ID, type and version from the board status.
//
// Thread contract: user-interface thread only.
#pragma once

#include <array>
#include <memory>

#include <QString>

#include "editor/PropertyPage.h"

class QLabel;
class QLineEdit;

namespace Ui {
class IDD_PRINTER_DLG;
}

class CPrinterProp : public CPropertyPage {
    Q_OBJECT
public:
    explicit CPrinterProp(QWidget* parent = nullptr);
    ~CPrinterProp() override;

    // The location read (none by MAC), the model name (editable with a model-name target)
    // and the record's identity rows.
    void Load(const SheetValues& values) override;
    // Location and model name: 20009 for a typed character at or above 0x80, with the focus
    // on the edit and its text selected; the device's own text, left untouched, passes.
    bool ValidateInput() override;
    // The location, the model name and the model text shown at opening.
    void TakeEntries(SheetValues& values) override;

private:
    std::unique_ptr<Ui::IDD_PRINTER_DLG> m_ui;
    QLineEdit* m_location;
    QLineEdit* m_modelName;
    QLabel* m_printerId;
    QLabel* m_printerType;
    QLabel* m_printerVersion;
    // The captions, colons and values of the three identity rows.
    std::array<QWidget*, 9> m_identityRows;
    QString m_shownLocation;   // the text shown for the location read; empty when not read
    QString m_shownModelName;  // the model text the edit showed at opening
};
