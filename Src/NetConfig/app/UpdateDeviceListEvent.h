// WM_UPDATE_DEVICE_LIST as a Qt event: posted to the main frame (by the search workers
// through the main-window registration, and by the path tree), it makes the frame bring its
// device list in step with the store for `Path()` on the user-interface thread.
#pragma once

#include <QEvent>

#include "model/MainWindowLink.h"

class CUpdateDeviceListEvent : public QEvent {
public:
    static QEvent::Type EventType()
    {
        static const auto type = QEvent::Type(QEvent::registerEventType(QEvent::User + int(WM_UPDATE_DEVICE_LIST)));
        return type;
    }
    explicit CUpdateDeviceListEvent(int path) : QEvent(EventType()), m_nPath(path) {}
    int Path() const { return m_nPath; }  // wParam; lParam is always 0

private:
    int m_nPath;
};
