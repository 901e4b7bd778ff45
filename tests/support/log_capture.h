/*
 * Diverts one logging category into a list by replacing Qt's process-wide message handler. The
 * constructor fills the static state before it installs handle(), and the destructor puts the
 * previous handler back. The state is static because a Qt message handler is a plain function with
 * no object to reach, so overlapping captures would overwrite each other's. The mutex lets other
 * threads log while a test reads lines().
 */
#pragma once

#include <QByteArray>
#include <QLoggingCategory>
#include <QMutex>
#include <QStringList>
#include <QtGlobal>

// Collects the lines logged under one category while alive; every other line goes to the
// handler that was there before. One capture at a time.
class LogCapture
{
public:
    enum Option {
        NoOption = 0,
        EnableDebug = 1, // switch the category's debug lines on while capturing
        PrefixLevel = 2, // collect "<level>: <message>", the level as "debug", "info", "warning" or "error"
    };
    Q_DECLARE_FLAGS(Options, Option)

    explicit LogCapture(QByteArray category, Options options = NoOption)
    {
        const QMutexLocker lock(&s_mutex);
        // setFilterRules() replaces the whole set of rules given through it earlier, so those do
        // not survive a capture with EnableDebug.
        if (options.testFlag(EnableDebug))
            QLoggingCategory::setFilterRules(QString::fromUtf8(category) + QStringLiteral(".debug=true"));
        s_category = std::move(category);
        s_options = options;
        s_lines.clear();
        s_previous = qInstallMessageHandler(&handle);
    }
    ~LogCapture()
    {
        qInstallMessageHandler(s_previous);
        if (s_options.testFlag(EnableDebug))
            QLoggingCategory::setFilterRules(QString());
    }
    Q_DISABLE_COPY_MOVE(LogCapture)

    QStringList lines() const
    {
        const QMutexLocker lock(&s_mutex);
        return s_lines;
    }

private:
    static QString levelName(QtMsgType type)
    {
        switch (type) {
        case QtDebugMsg:
            return QStringLiteral("debug");
        case QtInfoMsg:
            return QStringLiteral("info");
        case QtWarningMsg:
            return QStringLiteral("warning");
        case QtCriticalMsg:
        case QtFatalMsg:
            break;
        }
        return QStringLiteral("error");
    }

    static void handle(QtMsgType type, const QMessageLogContext &context, const QString &message)
    {
        {
            const QMutexLocker lock(&s_mutex);
            if (context.category && s_category == context.category) {
                // With PrefixLevel a warning "disk full" is stored as "warning: disk full",
                // without it as "disk full".
                s_lines.append(s_options.testFlag(PrefixLevel) ? levelName(type) + QStringLiteral(": ") + message
                                                               : message);
                return;
            }
        }
        // Forwarded after the inner block has released the mutex, so a slow previous handler holds
        // up neither lines() nor other threads that log.
        if (s_previous)
            s_previous(type, context, message);
    }

    static inline QMutex s_mutex;
    static inline QByteArray s_category;
    static inline Options s_options;
    static inline QStringList s_lines;
    static inline QtMessageHandler s_previous = nullptr;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(LogCapture::Options)
