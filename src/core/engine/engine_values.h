#pragma once

#include "core/models/candle.h"
#include "core/models/ticker_line.h"

#include <QList>

#include <cmath>

// Small rules the engine applies wherever outside values come in.
namespace EngineValues {

// Whether a price from outside may be stored: a server could send anything, and a price that
// is not a positive number would only turn into nonsense texts and alerts.
inline bool isUsablePrice(double price)
{
    return std::isfinite(price) && price > 0;
}

// Candles as the lines keep them: open, high, low, close.
inline QList<CandleRow> rowsOf(const QList<Candle> &candles)
{
    QList<CandleRow> rows;
    rows.reserve(candles.size());
    for (const Candle &candle : candles)
        rows.append({candle.o, candle.h, candle.l, candle.c});
    return rows;
}

// Rows of at least four numbers; shorter ones are dropped.
inline QList<CandleRow> rowsOf(const QList<QList<double>> &compact)
{
    QList<CandleRow> rows;
    rows.reserve(compact.size());
    for (const QList<double> &row : compact) {
        if (row.size() >= 4)
            rows.append({row[0], row[1], row[2], row[3]});
    }
    return rows;
}

} // namespace EngineValues
