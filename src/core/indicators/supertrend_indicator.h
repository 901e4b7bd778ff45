#pragma once

#include "core/indicators/builtin_indicator.h"

// Supertrend: bands `mult` average true ranges around the bar's midpoint that only tighten
// while the trend holds. "Supertrend ▲" carries the lower band on up bars, "Supertrend ▼" the
// upper band on down bars; every bar with an ATR has a value in exactly one of them.
class SupertrendIndicator final : public BuiltinIndicator
{
public:
    explicit SupertrendIndicator(const IndicatorParams &params = {});
    static QString typeId();
    QString id() const override { return typeId(); }
    qint64 minimumBars() const override;
    QList<IndicatorSeries> compute(const QList<Candle> &candles) const override;
};
