/*
 * Fills the page from the sheet's values and hands its two edits back to them. Load keeps the text
 * shown in each edit, and ValidateInput passes that text to the check together with the edit.
 * TakeEntries also hands on the model text shown, so that a later comparison can tell an edited
 * name from an untouched one.
 */
#include "editor/PrinterProp.h"

#include "editor/PageTexts.h"
#include "editor/SheetValues.h"
#include "model/PrinterList.h"
#include "toolkit/StringKeys.h"
#include "toolkit/StringTable.h"
#include "transmit/SettingsValidation.h"
#include "ui_IDD_PRINTER_DLG.h"

CPrinterProp::CPrinterProp(QWidget* parent)
    : CPropertyPage(kestrone::sections::kPrinterPage, parent), m_ui(std::make_unique<Ui::IDD_PRINTER_DLG>())
{
    m_ui->setupUi(Body());
    m_location = m_ui->ctl1073;
    m_modelName = m_ui->ctl1035;
    m_printerId = m_ui->ctl1036;
    m_printerType = m_ui->ctl1037;
    m_printerVersion = m_ui->ctl1038;
    m_identityRows = {m_ui->ctl1111, m_ui->colon1108, m_printerId,     m_ui->ctl1113,   m_ui->colon1109,
                      m_printerType, m_ui->ctl1114,   m_ui->colon1112, m_printerVersion};
}

CPrinterProp::~CPrinterProp() = default;

void CPrinterProp::Load(const SheetValues& values)
{
    // Clearing comes before the string table test, so a page that has to stop there is left blank.
    for (QLabel* value : {m_printerId, m_printerType, m_printerVersion})
        value->clear();
    m_location->clear();
    m_modelName->clear();
    if (!StringTable() || !StringTable()->IsLoaded())
        return;
    CaptionPage();

    // A device addressed by MAC has no location read.
    const bool byMac = values.ByMac();
    m_shownLocation = values.location.Shown();
    m_location->setEnabled(!byMac);
    if (!byMac)
        editor::ShowInEdit(m_location, m_shownLocation);

    m_modelName->setEnabled(values.pModelNameTarget != nullptr);
    // The text the edit shows is what a later comparison sees.
    m_shownModelName = editor::ShowInEdit(m_modelName, CPrinterList::GetModelText(values.record));

    // A record of kind INFO_KIND_MODEL hides all nine widgets of the identity rows. For other
    // kinds, status bytes 1, 2 and 3 give ID, type and version; byte 0 is not shown here.
    const bool identity = values.record.nInfoKind != INFO_KIND_MODEL;
    for (QWidget* w : m_identityRows)
        w->setVisible(identity);
    if (identity) {
        const QString unknown = String(STR_NO_STATUS);
        const uint8_t* status = values.record.IfbStatus.abStatus;
        m_printerId->setText(editor::StatusByteText(status[1], unknown));
        m_printerType->setText(editor::StatusByteText(status[2], unknown));
        m_printerVersion->setText(editor::StatusByteText(status[3], unknown));
    }
}

void CPrinterProp::TakeEntries(SheetValues& values)
{
    values.strLocation = m_location->text();
    values.strModelName = m_modelName->text();
    values.strShownModelName = m_shownModelName;
}

bool CPrinterProp::ValidateInput()
{
    const QString message = String(MSG_NOT_ASCII);
    // The && stops at the first refused edit, so a fault in the location is reported before the
    // model name is looked at.
    return editor::CheckDeviceTextOf(m_location, message, m_shownLocation) &&
           editor::CheckDeviceTextOf(m_modelName, message, m_shownModelName);
}
