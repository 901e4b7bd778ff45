/*
 * Reads numeric parameters from an indicator and forces stored ones into the range their schema
 * allows. Both readers go through the virtual params(), so they see whatever the concrete
 * indicator reports.
 */
#include "core/indicators/indicator.h"

#include <algorithm>
#include <cmath>
#include <limits>

double Indicator::p(const QString &key, double fallback) const
{
    return params().value(key, fallback);
}

qint64 Indicator::pInt(const QString &key, qint64 fallback) const
{
    const IndicatorParams values = params();
    const auto found = values.constFind(key);
    return found == values.cend() ? fallback : truncatedToInt64(*found, fallback);
}

qint64 truncatedToInt64(double value, qint64 fallback)
{
    // 2^63 is exactly representable; every double below it and at or above -2^63 converts.
    constexpr double limit = 9223372036854775808.0;
    if (std::isnan(value))
        return fallback;
    if (value >= limit)
        return std::numeric_limits<qint64>::max();
    // The bounds differ in strictness: -2^63 itself converts exactly, while the next double below
    // it, -2^63 - 2048, saturates.
    if (value < -limit)
        return std::numeric_limits<qint64>::min();
    return static_cast<qint64>(value);
}

IndicatorParams clampedToSchema(const IndicatorParams &params, const QList<IndicatorParam> &schema)
{
    IndicatorParams clamped = params;
    for (const IndicatorParam &param : schema) {
        const auto found = clamped.find(param.key);
        // An absent key stays absent. The negated test also turns away NaN bounds, and std::clamp
        // is undefined for a reversed range.
        if (found == clamped.end() || !(param.minValue <= param.maxValue))
            continue;
        // std::clamp would return NaN unchanged. With range 1 to 500 and default 20, NaN becomes
        // 20 and 1e9 becomes 500.
        if (std::isnan(*found))
            *found = std::clamp(param.defaultValue, param.minValue, param.maxValue);
        else
            *found = std::clamp(*found, param.minValue, param.maxValue);
    }
    return clamped;
}
