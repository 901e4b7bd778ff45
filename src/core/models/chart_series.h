#pragma once

#include "core/models/candle.h"

#include <QList>
#include <QString>

// The candles of one chart load. The id of the load takes part in equality, so two loads
// that bring the same candles are still different values.
struct ChartSeries
{
    QString symbol;
    QString timeframe;
    bool hasVolume = false;
    QList<Candle> candles; // oldest first
    QString requestID;

    bool isEmpty() const { return candles.isEmpty(); }

    friend bool operator==(const ChartSeries &, const ChartSeries &) = default;
};

inline size_t qHash(const ChartSeries &series, size_t seed = 0)
{
    return qHashMulti(seed, series.symbol, series.timeframe, series.hasVolume,
                      qHashRange(series.candles.begin(), series.candles.end()), series.requestID);
}
