#pragma once

#include <QLoggingCategory>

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

} // namespace Log
