#include "DiscardChanges.h"

#include "MessageBox.h"
#include "StringTable.h"

namespace kestrone {

bool ConfirmDiscardChanges(QWidget* parent, const CStringTable* table, int entry)
{
    const QString text = table ? table->GetString(entry) : QString();
    return ShowMessageBox(parent, text, MessageIcon::Question, MessageButtons::YesNo) == MessageAnswer::Yes;
}

}  // namespace kestrone
