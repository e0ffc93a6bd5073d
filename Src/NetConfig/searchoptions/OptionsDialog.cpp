#include "searchoptions/OptionsDialog.h"

#include <QPushButton>

#include "toolkit/DiscardChanges.h"
#include "toolkit/StringTable.h"
#include "toolkit/WindowCaptions.h"

namespace {

const CStringTable& NoStrings()
{
    static const CStringTable empty;
    return empty;
}

}  // namespace

COptionsDialog::COptionsDialog(const CStringTable* table, QWidget* parent)
    : QDialog(parent), m_pTable(table), m_pStrings(table ? table : &NoStrings())
{}

void COptionsDialog::setVisible(bool visible)
{
    if (visible && !m_bInitialized) {
        m_bInitialized = true;
        OnInitDialog();
    }
    QDialog::setVisible(visible);
}

void COptionsDialog::reject()
{
    if (IsChanged() && !kestrone::ConfirmDiscardChanges(this, m_pTable, kestrone::kDiscardOptionsEntry))
        return;
    QDialog::reject();
}

void COptionsDialog::CaptionFrom(const char* section)
{
    kestrone::CaptionWindow(this, m_pTable, QString::fromLatin1(section));
}

void COptionsDialog::BindButtons(QPushButton* ok, QPushButton* cancel)
{
    connect(ok, &QPushButton::clicked, this, &COptionsDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &COptionsDialog::reject);
}
