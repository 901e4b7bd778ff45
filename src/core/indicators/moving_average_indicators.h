#pragma once

#include "core/indicators/builtin_indicator.h"

// The price overlays built on averages of the closes.

// Simple moving average: one line, "SMA <period>".
class SMAIndicator final : public BuiltinIndicator
{
public:
    explicit SMAIndicator(const IndicatorParams &params = {});
    static QString typeId();
    QString id() const override { return typeId(); }
    qint64 minimumBars() const override;
    QList<IndicatorSeries> compute(const QList<Candle> &candles) const override;
};

// Exponential moving average seeded with the simple average: one line, "EMA <period>".
class EMAIndicator final : public BuiltinIndicator
{
public:
    explicit EMAIndicator(const IndicatorParams &params = {});
    static QString typeId();
    QString id() const override { return typeId(); }
    qint64 minimumBars() const override;
    QList<IndicatorSeries> compute(const QList<Candle> &candles) const override;
};

// Bollinger bands: the simple average with bands `mult` population deviations either side,
// as "BB Upper", "BB Mid" and "BB Lower".
class BollingerIndicator final : public BuiltinIndicator
{
public:
    explicit BollingerIndicator(const IndicatorParams &params = {});
    static QString typeId();
    QString id() const override { return typeId(); }
    qint64 minimumBars() const override;
    QList<IndicatorSeries> compute(const QList<Candle> &candles) const override;
};
