// The one question every dialog of the program asks when it is cancelled after a change:
// "String Table" entry 20032 with the question icon and Yes and No. No keeps the dialog open.
//
// Thread contract: user-interface thread only.
#pragma once

class CStringTable;
class QWidget;

namespace kestrone {

inline constexpr int kDiscardChangesEntry = 20032;

// Asks whether the changes may be thrown away; true when the user answers Yes. `table` may be
// null (no main window): the question is then asked with an empty text.
bool ConfirmDiscardChanges(QWidget* parent, const CStringTable* table);

}  // namespace kestrone
