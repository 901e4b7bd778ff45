/*
 * Turns a strip calibration into a JSON object of three pixel counts and back, all or nothing: one
 * field that does not decode refuses the whole record.
 */
#include "core/models/calib_data.h"

#include <QJsonObject>

using namespace Qt::StringLiterals;

QJsonValue Prefs::JsonCoding<CalibData>::encode(const CalibData &data, JsonEncoder &encoder)
{
    return QJsonObject{{u"heightPx"_s, encoder.number(data.heightPx)},
                       {u"offsetXPx"_s, encoder.number(data.offsetXPx)},
                       {u"offsetYPx"_s, encoder.number(data.offsetYPx)}};
}

std::optional<CalibData> Prefs::JsonCoding<CalibData>::decode(const QJsonValue &json)
{
    if (!json.isObject())
        return std::nullopt;
    const QJsonObject object = json.toObject();
    const auto height = JsonCoding<qint64>::decode(object.value("heightPx"_L1));
    const auto offsetX = JsonCoding<qint64>::decode(object.value("offsetXPx"_L1));
    const auto offsetY = JsonCoding<qint64>::decode(object.value("offsetYPx"_L1));
    if (!height || !offsetX || !offsetY)
        return std::nullopt;
    // Filled by position, so the order must follow the fields of CalibData; swapped values of the
    // same type would still compile.
    return CalibData{*height, *offsetX, *offsetY};
}
