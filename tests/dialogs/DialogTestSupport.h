// What the dialog tests share: a string file of short, recognisable texts (so a test can
// spell out every message it expects), and key and mouse input sent the way a user gives it,
// to whichever widget has the keyboard focus.
#pragma once

#include <QString>

#include <stdexcept>
#include <string>

#include <gtest/gtest.h>

#include "QtPrinters.h"
#include "TempFolder.h"
#include "toolkit/ControlIds.h"
#include "toolkit/StringTable.h"

class QWidget;

namespace testsupport {

// A loaded string table with the fixture texts below (entries and dialog sections).
class DialogStrings {
public:
    DialogStrings();
    const CStringTable& table() const { return m_table; }

private:
    TempFolder m_folder;
    CStringTable m_table;
};

// Shows the window, makes it the active one and waits until it is.
void ShowActive(QWidget& window);

// Types `keys` character by character into the focus widget.
void TypeKeys(const QString& keys);
// Presses one key, with modifiers, in the focus widget.
void PressKey(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
// Clicks the widget in its middle with the left button.
void Click(QWidget* widget, Qt::KeyboardModifiers modifiers = Qt::NoModifier);

// The widget that has the keyboard focus, or null.
QWidget* FocusWidget();
// The id of the control that holds the focus (the focus widget or the nearest of its parents
// with an id), or -1.
int FocusedControlId();

// The control with that id, of that kind; fails the test loudly when there is none.
template <class T>
T* Control(const QWidget* window, int id)
{
    T* control = kestrone::FindControlAs<T>(window, id);
    if (!control) {
        ADD_FAILURE() << "no control " << id << " of the expected kind";
        throw std::runtime_error("control " + std::to_string(id) + " missing");
    }
    return control;
}

}  // namespace testsupport
