#pragma once

#include "core/prefs/json_codec.h"

#include <QHashFunctions>
#include <QtGlobal>

// The strip calibration of one display in whole device pixels; 0 means the automatic value.
struct CalibData
{
    qint64 heightPx = 0; // added to the strip height
    qint64 offsetXPx = 0; // moves the strip right (negative: left)
    qint64 offsetYPx = 0; // moves the strip down (negative: up)

    friend bool operator==(const CalibData &, const CalibData &) = default;
};

inline size_t qHash(const CalibData &data, size_t seed = 0)
{
    return qHashMulti(seed, data.heightPx, data.offsetXPx, data.offsetYPx);
}

// Stored as {"heightPx", "offsetXPx", "offsetYPx"}, three integers, all required.
template<>
struct Prefs::JsonCoding<CalibData>
{
    static QJsonValue encode(const CalibData &data, JsonEncoder &encoder);
    static std::optional<CalibData> decode(const QJsonValue &json);
};
