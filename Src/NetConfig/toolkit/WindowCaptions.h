// The one captioning helper: a window's title is key 0 of its string-file section and each
// control's text the entry keyed by the control's id (ControlIds.h). Windows call it when
// they are built and again when the language changes.
#pragma once

#include <QString>

class CStringTable;
class QWidget;

namespace kestrone {

// A part of a window that captions itself from a section of its own (a property page inside
// a sheet) carries that section's name in this property; CaptionWindow leaves it alone.
inline constexpr char kStringSectionProperty[] = "stringSection";

// Sets the title of `window` and the text of every descendant control that has an id from
// `section`. A missing entry gives an empty text. With no table, or one that is not loaded
// (there is no main window yet), the window keeps the texts of its layout.
void CaptionWindow(QWidget* window, const CStringTable* table, const QString& section);

// Sets a control's visible text: a group box's title, else its "text" property (labels,
// buttons, check boxes). Controls without a text are left alone.
void SetControlText(QWidget* control, const QString& text);

}  // namespace kestrone
