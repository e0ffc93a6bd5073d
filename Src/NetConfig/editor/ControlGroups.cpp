#include "editor/ControlGroups.h"

#include <QRadioButton>

namespace editor {

void EnableAll(std::initializer_list<QWidget*> controls, bool enabled)
{
    for (QWidget* control : controls)
        control->setEnabled(enabled);
}

void CheckOnly(std::initializer_list<QRadioButton*> group, QRadioButton* chosen)
{
    for (QRadioButton* radio : group) {
        // The former setting is put back afterwards, so that later clicks still clear the
        // neighbouring buttons.
        const bool exclusive = radio->autoExclusive();
        radio->setAutoExclusive(false);
        radio->setChecked(radio == chosen);
        radio->setAutoExclusive(exclusive);
    }
}

}  // namespace editor
