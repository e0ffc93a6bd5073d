// Finds the visible texts a window cuts off. A window is checked as it is shown: every label,
// push, tool, check and radio button, combo box, group box title, tab, header section and
// item of a one-column tree below it, the titles of its menu bar and the items of every menu
// reached from there, and the buttons of its tool bars (none may be pushed into the
// overflow menu).
//
// A text fits when the space its widget has is at least what its font needs for it (one line,
// or the wrapped lines of a label that wraps). A text that does not fit is still accepted when
// it is reachable in full: its widget's tip (a label's tool tip, a header section's or item's
// tip role) holds the whole text, as the main window's elided status panes do.
//
// Thread contract: user-interface thread only.
#pragma once

#include <QStringList>

class QWidget;

namespace kestrone::testing {

// One line per cut-off text: the widget's kind and name, the text, and the room it needs
// against the room it has. Empty when every text fits. The window must be shown; it is
// painted once first, so widgets that elide decide their tips.
QStringList FindCutOffTexts(QWidget* window);

}  // namespace kestrone::testing
