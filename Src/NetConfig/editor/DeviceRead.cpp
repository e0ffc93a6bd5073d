#include "editor/DeviceRead.h"

#include <QApplication>
#include <QEventLoop>
#include <QFutureWatcher>
#include <QtConcurrent/QtConcurrentRun>

namespace editor {

int RunDeviceRead(const std::function<int()>& read)
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QEventLoop loop;
    QFutureWatcher<int> watcher;
    QObject::connect(&watcher, &QFutureWatcher<int>::finished, &loop, &QEventLoop::quit);
    watcher.setFuture(QtConcurrent::run(read));
    // A read that ended before the watcher was connected has signalled already.
    if (!watcher.isFinished())
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    const int result = watcher.result();
    QApplication::restoreOverrideCursor();
    return result;
}

}  // namespace editor
