#include "editor/PrinterProp.h"

#include "editor/NetConfigSheet.h"
#include "editor/PageTexts.h"
#include "model/PrinterList.h"
#include "transmit/SettingsValidation.h"
#include "toolkit/StringKeys.h"
#include "toolkit/StringTable.h"
#include "ui_IDD_PRINTER_DLG.h"

CPrinterProp::CPrinterProp(QWidget* parent)
    : CPropertyPage(kestrone::sections::kPrinterPage, parent), m_ui(std::make_unique<Ui::IDD_PRINTER_DLG>())
{
    m_ui->setupUi(Body());
}

CPrinterProp::~CPrinterProp() = default;

void CPrinterProp::OnInitDialog()
{
    for (QLabel* value : {m_ui->ctl1036, m_ui->ctl1037, m_ui->ctl1038})
        value->clear();
    m_ui->ctl1073->clear();
    m_ui->ctl1035->clear();
    g_printerList.GetSelectedPrinter(&m_record);
    if (!Sheet() || !StringTable() || !StringTable()->IsLoaded())
        return;
    CaptionPage();

    // A device addressed by MAC has no location read.
    const bool byMac = Sheet()->m_pMacAddress != nullptr;
    m_ui->ctl1073->setEnabled(!byMac);
    if (!byMac)
        editor::ShowInEdit(m_ui->ctl1073, m_fetchedLocation.Shown());

    m_ui->ctl1035->setEnabled(Sheet()->m_pModelNameTarget != nullptr);
    // The text the edit shows is what a later comparison sees.
    m_strShownModelName = editor::ShowInEdit(m_ui->ctl1035, CPrinterList::GetModelText(m_record));

    const bool identity = m_record.nInfoKind != INFO_KIND_MODEL;
    QWidget* const rows[] = {m_ui->ctl1111, m_ui->colon1108, m_ui->ctl1036, m_ui->ctl1113, m_ui->colon1109,
                             m_ui->ctl1037, m_ui->ctl1114, m_ui->colon1112, m_ui->ctl1038};
    for (QWidget* w : rows)
        w->setVisible(identity);
    if (identity) {
        const QString unknown = String(STR_NO_STATUS);
        const uint8_t* status = m_record.IfbStatus.abStatus;
        m_ui->ctl1036->setText(editor::StatusByteText(status[1], unknown));
        m_ui->ctl1037->setText(editor::StatusByteText(status[2], unknown));
        m_ui->ctl1038->setText(editor::StatusByteText(status[3], unknown));
    }
    ReadControls();
}

void CPrinterProp::ReadControls()
{
    m_strLocation = m_ui->ctl1073->text();
    m_strModelName = m_ui->ctl1035->text();
}

bool CPrinterProp::ValidateInput()
{
    ReadControls();
    const QString message = String(MSG_NOT_ASCII);
    return editor::CheckDeviceTextOf(m_ui->ctl1073, message, m_fetchedLocation.Shown()) &&
           editor::CheckDeviceTextOf(m_ui->ctl1035, message, m_strShownModelName);
}
