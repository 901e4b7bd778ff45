#pragma once

#include "core/indicators/builtin_indicator.h"

// The sub-pane indicators: momentum read from the closes.

// Relative strength index with Wilder smoothing: one line, "RSI <period>".
class RSIIndicator final : public BuiltinIndicator
{
public:
    explicit RSIIndicator(const IndicatorParams &params = {});
    static QString typeId();
    QString id() const override { return typeId(); }
    qint64 minimumBars() const override;
    QList<IndicatorSeries> compute(const QList<Candle> &candles) const override;
};

// Fast EMA minus slow EMA ("MACD"), its EMA ("Signal") and their difference ("Histogram").
class MACDIndicator final : public BuiltinIndicator
{
public:
    explicit MACDIndicator(const IndicatorParams &params = {});
    static QString typeId();
    QString id() const override { return typeId(); }
    qint64 minimumBars() const override;
    QList<IndicatorSeries> compute(const QList<Candle> &candles) const override;
};
