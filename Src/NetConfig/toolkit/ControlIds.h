// Controls, commands and menu items are found by their numeric id, the one lookup every
// window and test uses. An object carries its id either in its object name, "ctl<ID>"
// (as the layouts in res/*.ui name them), or, where the name must say something else, in
// the dynamic property "controlId".
#pragma once

class QObject;
class QWidget;

namespace kestrone {

inline constexpr char kControlIdProperty[] = "controlId";

// The object's id: the "controlId" property when set, else the digits of a "ctl<ID>" object
// name; -1 when it has neither.
int ControlId(const QObject* object);

// Gives the object its id through the property (the object name stays as it is).
void SetControlId(QObject* object, int id);

// The first descendant of `window` (depth first, in child order) with that id; null when none.
QObject* FindObjectById(const QObject* window, int id);

// As FindObjectById, for widgets only.
QWidget* FindControl(const QWidget* window, int id);

template <class T>
T* FindControlAs(const QWidget* window, int id)
{
    return dynamic_cast<T*>(FindControl(window, id));
}

}  // namespace kestrone
