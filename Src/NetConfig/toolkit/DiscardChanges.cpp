#include "toolkit/DiscardChanges.h"

#include "toolkit/MessageBox.h"
#include "toolkit/StringTable.h"

namespace kestrone {

bool ConfirmDiscardChanges(QWidget* parent, const CStringTable* table, int entry)
{
    const QString text = table ? table->GetString(entry) : QString();
    return ShowMessageBox(parent, text, MessageIcon::Question, MessageButtons::YesNo) == MessageAnswer::Yes;
}

}  // namespace kestrone
