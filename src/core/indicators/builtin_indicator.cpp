/*
 * Holds the construction step the built-in indicators share and small helpers for their
 * calculations: overflow-proof addition, column extraction and series assembly.
 */
#include "core/indicators/builtin_indicator.h"

#include <QtNumeric>

#include <limits>

// The parameters are clamped against the m_paramSchema member because the argument has already
// been moved from. That relies on the schema being declared before m_params in the class.
BuiltinIndicator::BuiltinIndicator(QString displayName, IndicatorKind kind, QList<IndicatorParam> paramSchema,
                                   const IndicatorParams &params)
    : m_displayName(std::move(displayName))
    , m_kind(kind)
    , m_paramSchema(std::move(paramSchema))
    , m_params(clampedToSchema(params, m_paramSchema))
{ }

namespace BuiltinMath {

qint64 saturatingAdd(qint64 a, qint64 b)
{
    qint64 sum = 0;
    if (!qAddOverflow(a, b, &sum))
        return sum;
    // Only operands of the same sign can overflow, so the sign of b tells which end was passed.
    return b > 0 ? std::numeric_limits<qint64>::max() : std::numeric_limits<qint64>::min();
}

std::vector<double> column(const QList<Candle> &candles, double Candle::*field)
{
    std::vector<double> values;
    values.reserve(static_cast<size_t>(candles.size()));
    for (const Candle &candle : candles)
        values.push_back(candle.*field);
    return values;
}

IndicatorSeries series(QString name, PlotStyle style, IndicatorKind kind, QString colorHint, IndicatorValues values)
{
    return IndicatorSeries{std::move(name), style, kind, std::move(colorHint), std::move(values), std::nullopt};
}

} // namespace BuiltinMath
