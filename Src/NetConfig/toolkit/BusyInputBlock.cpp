#include "toolkit/BusyInputBlock.h"

#include <QApplication>
#include <QShortcut>
#include <QVariant>
#include <QWidget>
#include <QWindow>

namespace {

// How many blocks hold a window, kept on the window itself.
constexpr char kBlockCountProperty[] = "kestroneBusyInputBlocks";

void AddBlocks(QWidget* window, int delta)
{
    window->setProperty(kBlockCountProperty, window->property(kBlockCountProperty).toInt() + delta);
}

}  // namespace

CBusyInputBlock::CBusyInputBlock(QWidget* window) : m_window(window)
{
    m_window->setCursor(Qt::BusyCursor);
    AddBlocks(m_window, 1);
    qApp->installEventFilter(this);
}

CBusyInputBlock::~CBusyInputBlock()
{
    qApp->removeEventFilter(this);
    if (m_window) {
        AddBlocks(m_window, -1);
        m_window->unsetCursor();
    }
}

bool CBusyInputBlock::Holds(const QWidget* window)
{
    return window && window->property(kBlockCountProperty).toInt() > 0;
}

bool CBusyInputBlock::BelongsToWindow(QObject* object) const
{
    if (!m_window)
        return false;
    if (auto* widget = qobject_cast<QWidget*>(object))
        return widget->window() == m_window;
    if (auto* shortcut = qobject_cast<QShortcut*>(object))
        return BelongsToWindow(shortcut->parent());
    if (auto* window = qobject_cast<QWindow*>(object))
        return window == m_window->windowHandle();
    return false;
}

bool CBusyInputBlock::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::ShortcutOverride:
        if (!BelongsToWindow(watched))
            return false;
        // Accepted here, the key is the focus widget's: no shortcut of the window fires.
        event->accept();
        return true;
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::Shortcut:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::ContextMenu:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TabletPress:
    case QEvent::TabletRelease:
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
    case QEvent::InputMethod: return BelongsToWindow(watched);
    default: return false;
    }
}
