/*
 * Routes Qt's log output through a static handler that splits it by category. A Qt message handler
 * is a plain function, so category, lines and previous handler are static, and two captures must
 * not be alive at once.
 */
#pragma once

#include <QByteArray>
#include <QMutex>
#include <QStringList>
#include <QtGlobal>

// Collects the lines logged under one category while alive; every other line goes to the
// handler that was there before.
class LogCapture
{
public:
    explicit LogCapture(QByteArray category)
    {
        const QMutexLocker lock(&s_mutex);
        s_category = std::move(category);
        s_lines.clear();
        // Installed under the lock, so a message arriving from another thread waits in handle()
        // until s_previous is set.
        s_previous = qInstallMessageHandler(&handle);
    }
    ~LogCapture() { qInstallMessageHandler(s_previous); }
    Q_DISABLE_COPY_MOVE(LogCapture)

    QStringList lines() const
    {
        const QMutexLocker lock(&s_mutex);
        return s_lines;
    }

private:
    static void handle(QtMsgType type, const QMessageLogContext &context, const QString &message)
    {
        {
            const QMutexLocker lock(&s_mutex);
            if (context.category && s_category == context.category) {
                s_lines.append(message);
                return;
            }
        }
        // The mutex is released by now, so a previous handler that logs something itself cannot
        // deadlock.
        if (s_previous)
            s_previous(type, context, message);
    }

    static inline QMutex s_mutex;
    static inline QByteArray s_category;
    static inline QStringList s_lines;
    static inline QtMessageHandler s_previous = nullptr;
};
