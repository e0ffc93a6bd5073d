// What Qt prints (its warnings and every other message) while one of these lives, passed on to
// the handler before it as well.
#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <mutex>

class QtWarnings {
public:
    QtWarnings()
    {
        std::lock_guard lock(s_lock);
        s_taken.clear();
        s_previous = qInstallMessageHandler(&Handler);
    }
    ~QtWarnings() { qInstallMessageHandler(s_previous); }
    QtWarnings(const QtWarnings&) = delete;
    QtWarnings& operator=(const QtWarnings&) = delete;

    static QStringList Taken()
    {
        std::lock_guard lock(s_lock);
        return s_taken;
    }

private:
    static void Handler(QtMsgType type, const QMessageLogContext& context, const QString& text)
    {
        {
            std::lock_guard lock(s_lock);
            s_taken << text;
        }
        if (s_previous)
            s_previous(type, context, text);
    }
    static inline QtMessageHandler s_previous = nullptr;
    static inline std::mutex s_lock;
    static inline QStringList s_taken;
};
