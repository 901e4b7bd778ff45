/*
 * Decides from an information map whether the signing key is unusable; applicationInfo() always
 * supplies an empty map.
 */
#include "core/services/updater_hook.h"

#include <QString>

using namespace Qt::StringLiterals;

namespace UpdaterHook {

bool isPhaseA(const QVariantMap &info)
{
    const QVariant entry = info.value(QLatin1StringView(publicKeyEntry));
    // The exact type is tested because toString() would also turn a number into text.
    const QString key = entry.metaType() == QMetaType::fromType<QString>() ? entry.toString() : QString();
    return key.isEmpty() || key.contains(u"REPLACE_WITH"_s);
}

QVariantMap applicationInfo()
{
    return {};
}

bool isPhaseA()
{
    return isPhaseA(applicationInfo());
}

} // namespace UpdaterHook
