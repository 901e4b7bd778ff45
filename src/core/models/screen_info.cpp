/*
 * Supplies a usable pixel ratio for a screen and the identifier its calibration is filed under.
 */
#include "core/models/screen_info.h"

#include "core/platform/uuid_text.h"

#include <QUuid>

#include <cmath>

double ScreenInfo::scale() const
{
    // Infinity would pass the comparison alone; a ratio of 0.5 also counts as 1.
    return std::isfinite(devicePixelRatio) && devicePixelRatio > 1 ? devicePixelRatio : 1.0;
}

QString ScreenInfo::calibrationKey(const QString &manufacturer, const QString &model, const QString &serialNumber,
                                   const QString &connector)
{
    const QString serial = serialNumber.trimmed();
    const QString unit = serial.isEmpty() ? connector.trimmed() : serial;
    const QString maker = manufacturer.trimmed();
    const QString product = model.trimmed();
    if (maker.isEmpty() && product.isEmpty() && unit.isEmpty())
        return {};
    // The separators keep "AB" + "C" and "A" + "BC" from hashing alike.
    const QString name = maker + QChar(0x1F) + product + QChar(0x1F) + unit;
    static const QUuid ns{QLatin1String(calibrationKeyNamespace)};
    return UuidText::toString(QUuid::createUuidV5(ns, name.toUtf8()));
}
