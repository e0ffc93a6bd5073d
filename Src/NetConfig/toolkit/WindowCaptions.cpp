/*
 * Puts string-table texts on a window: the title first, then its controls, parents before their
 * children. Both steps use the same section, and SetControlText picks the property that holds each
 * control's text.
 */
#include "toolkit/WindowCaptions.h"

#include <QGroupBox>
#include <QVariant>
#include <QWidget>

#include "toolkit/ControlIds.h"
#include "toolkit/StringTable.h"

namespace kestrone {
namespace {

void CaptionControls(QWidget* parent, const CStringTable& table, const QString& section)
{
    for (QObject* child : parent->children()) {
        auto* widget = qobject_cast<QWidget*>(child);
        // Skipping a child here skips everything below it as well.
        if (!widget || widget->isWindow() || widget->property(kStringSectionProperty).isValid())
            continue;
        const int id = ControlId(widget);
        // A control without a positive id keeps its text, but its children are still visited.
        if (id > 0)
            SetControlText(widget, table.GetDlgString(section, id));
        CaptionControls(widget, table, section);
    }
}

}  // namespace

void SetControlText(QWidget* control, const QString& text)
{
    if (auto* group = qobject_cast<QGroupBox*>(control)) {
        group->setTitle(text);
        return;
    }
    // Setting an undeclared property would silently add a dynamic one to the widget, so the class
    // is asked first.
    if (control->metaObject()->indexOfProperty("text") >= 0)
        control->setProperty("text", text);
}

void CaptionWindow(QWidget* window, const CStringTable* table, const QString& section)
{
    if (!window || !table || !table->IsLoaded())
        return;
    window->setWindowTitle(table->GetDlgString(section, 0));
    CaptionControls(window, *table, section);
}

}  // namespace kestrone
