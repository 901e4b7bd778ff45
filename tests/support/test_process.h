#pragma once

#include <QTemporaryDir>
#include <QtGlobal>

#include <ctime>

// What every test process sets up before its application object: a fixed locale and zone, and
// XDG folders of its own, so that nothing a test does touches the user's real files and
// parallel test processes share none. The folders live until the process exits, after the
// settings suites that flush then.
inline void isolateTestProcess()
{
    qputenv("LANG", "C.UTF-8");
    qputenv("TZ", "UTC");
    tzset();
    static QTemporaryDir home;
    for (const char *variable : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME"})
        qputenv(variable, home.filePath(QString::fromLatin1(variable)).toLocal8Bit());
}
