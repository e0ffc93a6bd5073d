// While it lives, one window is busy: it shows the busy cursor and takes no user input (keys,
// shortcuts, clicks, the wheel, context menus, drops), so no command starts, while it still
// paints and handles posted events. Windows of their own (a message box that opens
// meanwhile) are not affected.
//
// The main frame holds one while a worker examines the ports: the window keeps painting
// without a nested event loop, and nothing else reaches the library meanwhile.
//
// Thread contract: user-interface thread only.
#pragma once

#include <QObject>
#include <QPointer>

class QWidget;

class CBusyInputBlock : public QObject {
public:
    explicit CBusyInputBlock(QWidget* window);
    ~CBusyInputBlock() override;

    // True while a block holds `window` (the blocks of one window may nest).
    static bool Holds(const QWidget* window);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool BelongsToWindow(QObject* object) const;

    QPointer<QWidget> m_window;
};
