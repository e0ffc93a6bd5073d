#include "toolkit/ControlIds.h"

#include <QObject>
#include <QVariant>
#include <QWidget>

namespace kestrone {

int ControlId(const QObject* object)
{
    if (!object)
        return -1;
    const QVariant property = object->property(kControlIdProperty);
    if (property.isValid()) {
        bool ok = false;
        const int id = property.toInt(&ok);
        return ok ? id : -1;
    }
    const QString name = object->objectName();
    if (name.size() < 4 || !name.startsWith(QLatin1String("ctl")))
        return -1;
    int id = 0;
    for (qsizetype i = 3; i < name.size(); ++i) {
        const QChar c = name.at(i);
        if (c < QLatin1Char('0') || c > QLatin1Char('9') || id > 9'999'999)
            return -1;
        id = id * 10 + (c.unicode() - '0');
    }
    return id;
}

void SetControlId(QObject* object, int id)
{
    if (object)
        object->setProperty(kControlIdProperty, id);
}

QObject* FindObjectById(const QObject* window, int id)
{
    if (!window)
        return nullptr;
    for (QObject* child : window->children()) {
        if (ControlId(child) == id)
            return child;
        if (QObject* found = FindObjectById(child, id))
            return found;
    }
    return nullptr;
}

QWidget* FindControl(const QWidget* window, int id)
{
    if (!window)
        return nullptr;
    for (QObject* child : window->children()) {
        auto* widget = qobject_cast<QWidget*>(child);
        if (!widget)
            continue;
        if (ControlId(widget) == id)
            return widget;
        if (QWidget* found = FindControl(widget, id))
            return found;
    }
    return nullptr;
}

}  // namespace kestrone
