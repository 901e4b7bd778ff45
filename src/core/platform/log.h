#pragma once

#include <QLoggingCategory>
#include <QString>
#include <QStringView>

// One logging category per component, all under the bundle identifier, so
// `QT_LOGGING_RULES="com.caldrumwerk.fennerwhisk.data.debug=true"` turns on one component.
namespace Log {

inline constexpr char subsystem[] = "com.caldrumwerk.fennerwhisk";

const QLoggingCategory &prefs();
const QLoggingCategory &launch();
const QLoggingCategory &data();
const QLoggingCategory &dataPresence();
const QLoggingCategory &bridge();
const QLoggingCategory &telemetry();
const QLoggingCategory &crash();
const QLoggingCategory &launchAtLogin();
const QLoggingCategory &plugins();
const QLoggingCategory &notchGeom();
const QLoggingCategory &fourFinger();

// `text` with its control characters (ESC, BEL, line breaks …) written as escapes ("\x1b",
// "\n"), for a line that carries text from outside (a server's, libcurl's, the environment's):
// such text must not drive the terminal that shows the log, nor forge lines of its own.
QString printable(QStringView text);

} // namespace Log
