#pragma once

#include "core/indicators/indicator.h"

#include <vector>

// What the built-in indicators share: their fixed name, kind and schema, and parameters
// clamped into the schema once, when the indicator is made.
class BuiltinIndicator : public Indicator
{
public:
    QString displayName() const override { return m_displayName; }
    IndicatorKind kind() const override { return m_kind; }
    QList<IndicatorParam> paramSchema() const override { return m_paramSchema; }
    IndicatorParams params() const override { return m_params; }

protected:
    BuiltinIndicator(QString displayName, IndicatorKind kind, QList<IndicatorParam> paramSchema,
                     const IndicatorParams &params);

private:
    QString m_displayName;
    IndicatorKind m_kind;
    QList<IndicatorParam> m_paramSchema;
    IndicatorParams m_params;
};

namespace BuiltinMath {

// a + b, saturating instead of overflowing (a bar count can never come near either end).
qint64 saturatingAdd(qint64 a, qint64 b);

// One field of every candle, as a flat array the kernels can read.
std::vector<double> column(const QList<Candle> &candles, double Candle::*field);

// A series of the built-in kind with the given look.
IndicatorSeries series(QString name, PlotStyle style, IndicatorKind kind, QString colorHint, IndicatorValues values);

} // namespace BuiltinMath
