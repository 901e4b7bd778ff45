#pragma once

// Candles, a scripted indicator and a series comparison shared by the indicator tests.
#include "core/indicators/indicator.h"

#include <QDateTime>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

using Expected = std::vector<std::optional<double>>;

// One candle per close, a minute apart, each with open = high = low = close and volume 1.
inline QList<Candle> flatCandles(const std::vector<double> &closes)
{
    QList<Candle> candles;
    const QDateTime start = QDateTime::fromSecsSinceEpoch(1'700'000'000, Qt::UTC);
    for (size_t i = 0; i < closes.size(); ++i)
        candles.append(Candle{start.addSecs(60 * qint64(i)), closes[i], closes[i], closes[i], closes[i], 1});
    return candles;
}

// Candles from columns of equal length, a minute apart.
inline QList<Candle> candlesFrom(const std::vector<double> &opens, const std::vector<double> &highs,
                                 const std::vector<double> &lows, const std::vector<double> &closes,
                                 const std::vector<double> &volumes)
{
    QList<Candle> candles;
    const QDateTime start = QDateTime::fromSecsSinceEpoch(1'700'000'000, Qt::UTC);
    for (size_t i = 0; i < closes.size(); ++i)
        candles.append(Candle{start.addSecs(60 * qint64(i)), opens[i], highs[i], lows[i], closes[i], volumes[i]});
    return candles;
}

// Same presence entry by entry, and present values within `tolerance` (0: bit for bit).
inline void expectValues(const IndicatorValues &actual, const Expected &expected, double tolerance = 1e-9)
{
    ASSERT_EQ(size_t(actual.size()), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        const std::optional<double> &value = actual.at(qsizetype(i));
        ASSERT_EQ(value.has_value(), expected[i].has_value()) << "at index " << i;
        if (!value)
            continue;
        if (tolerance == 0)
            EXPECT_EQ(*value, *expected[i]) << "at index " << i;
        else
            EXPECT_NEAR(*value, *expected[i], tolerance) << "at index " << i;
    }
}

// Whether any present entry is NaN or infinite.
inline bool hasNonFinite(const IndicatorValues &values)
{
    return std::any_of(values.cbegin(), values.cend(),
                       [](const std::optional<double> &value) { return value && !std::isfinite(*value); });
}

// An indicator whose every answer a test chooses.
class ScriptedIndicator : public Indicator
{
public:
    QString identifier = QStringLiteral("scripted");
    QString name = QStringLiteral("Scripted");
    IndicatorKind indicatorKind = IndicatorKind::Overlay;
    IndicatorParams stored;
    qint64 bars = 1;
    std::function<QList<IndicatorSeries>(const QList<Candle> &)> body = [](const QList<Candle> &) {
        return QList<IndicatorSeries>{};
    };
    QString problem; // what output() says beside the body's series

    QString id() const override { return identifier; }
    QString displayName() const override { return name; }
    IndicatorKind kind() const override { return indicatorKind; }
    QList<IndicatorParam> paramSchema() const override { return {}; }
    IndicatorParams params() const override { return stored; }
    qint64 minimumBars() const override { return bars; }
    QList<IndicatorSeries> compute(const QList<Candle> &candles) const override { return body(candles); }
    IndicatorOutput output(const QList<Candle> &candles) const override { return {body(candles), problem}; }
};

inline IndicatorSeries namedSeries(const QString &name, IndicatorKind kind = IndicatorKind::Overlay)
{
    return IndicatorSeries{name, PlotStyle::Line, kind, QStringLiteral("#FFFFFF"), {}, std::nullopt};
}
