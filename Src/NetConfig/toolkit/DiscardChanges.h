// The one question every dialog of the program asks when it is cancelled after a change, with
// the question icon and Yes and No; No keeps the dialog open. The settings sheet asks entry
// 20032 (the changes have not been sent to the device); the search option dialogs, which
// send nothing to a device, ask entry 20049 (discard the changes made in the window).
//
// Thread contract: user-interface thread only.
#pragma once

class CStringTable;
class QWidget;

namespace kestrone {

inline constexpr int kDiscardChangesEntry = 20032;
inline constexpr int kDiscardOptionsEntry = 20049;

// Asks `entry` whether the changes may be thrown away; true when the user answers Yes. `table`
// may be null (no main window): the question is then asked with an empty text.
bool ConfirmDiscardChanges(QWidget* parent, const CStringTable* table, int entry = kDiscardChangesEntry);

}  // namespace kestrone
