// Acting on a group of a window's controls at once: enabling them together, and checking one
// radio button of a group or none (a group of auto-exclusive radios refuses to have its checked
// button cleared, yet a window may have to show that no choice applies to a value the device
// reported).
//
// Thread contract: user-interface thread only.
#pragma once

#include <initializer_list>

class QRadioButton;
class QWidget;

namespace editor {

void EnableAll(std::initializer_list<QWidget*> controls, bool enabled);

// Checks `chosen` and clears the others of `group`; with `chosen` null none stays checked.
void CheckOnly(std::initializer_list<QRadioButton*> group, QRadioButton* chosen);

}  // namespace editor
