/*
 * Defines the logging categories and makes outside text fit for a single log line. Each category
 * is built on the first call of its function and shared by later calls, while printable keeps no
 * state and leaves it to the caller to pass text through it.
 */
#include "core/platform/log.h"

namespace Log {

// `name` must be a string literal, since it is joined to the prefix at compile time. QtInfoMsg
// leaves debug messages off until a logging rule enables them.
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

QString printable(QStringView text)
{
    QString shown;
    shown.reserve(text.size());
    for (const QChar c : text) {
        // Surrogates belong to another category, so characters stored as pairs pass unchanged.
        if (c.category() != QChar::Other_Control) {
            shown += c;
            continue;
        }
        switch (c.unicode()) {
        case '\t':
            shown += u"\\t";
            break;
        case '\n':
            shown += u"\\n";
            break;
        case '\r':
            shown += u"\\r";
            break;
        default:
            // Control characters end at U+009F, so two hex digits are enough; BEL (7) is padded to
            // "\x07".
            shown += u"\\x" + QString::number(c.unicode(), 16).rightJustified(2, u'0');
            break;
        }
    }
    return shown;
}

} // namespace Log
