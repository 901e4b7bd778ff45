#include "core/platform/log.h"

namespace Log {

#define FENNERWHISK_CATEGORY(function, name)                                                                           \
    const QLoggingCategory &function()                                                                                 \
    {                                                                                                                  \
        static const QLoggingCategory category("com.caldrumwerk.fennerwhisk." name, QtInfoMsg);                        \
        return category;                                                                                               \
    }

FENNERWHISK_CATEGORY(prefs, "prefs")
FENNERWHISK_CATEGORY(launch, "launch")
FENNERWHISK_CATEGORY(data, "data")
FENNERWHISK_CATEGORY(dataPresence, "data-presence")
FENNERWHISK_CATEGORY(bridge, "bridge")
FENNERWHISK_CATEGORY(telemetry, "telemetry")
FENNERWHISK_CATEGORY(crash, "crash")
FENNERWHISK_CATEGORY(launchAtLogin, "launch-at-login")
FENNERWHISK_CATEGORY(plugins, "plugins")
FENNERWHISK_CATEGORY(notchGeom, "notch-geom")
FENNERWHISK_CATEGORY(fourFinger, "fourfinger")

#undef FENNERWHISK_CATEGORY

} // namespace Log
