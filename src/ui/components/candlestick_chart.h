#pragma once

#include "core/models/ticker_line.h"

#include <QLineF>
#include <QList>
#include <QRectF>
#include <QSizeF>

class QPainter;

// A row of small candlesticks, oldest first, sized to fill its rectangle: the lowest low at the
// bottom edge, the highest high at the top. A candle that closed at or above its open is green,
// one that fell is red. Drawn whole each time: new data replaces the drawing.
//
// Candles with a value that is not a finite number are left out, and so are rows of fewer than
// four values; fewer than two usable candles draw nothing.
namespace CandlestickChart {

struct CandleMark
{
    QLineF wick; // from the high down to the low, one pixel wide
    QRectF body; // from open to close; at least one pixel wide and high
    bool rising = false;
};

// The marks of the candles in a canvas of `size` whose origin is its top-left corner.
QList<CandleMark> layout(const QList<CandleRow> &candles, QSizeF size);
// The same for rows of open, high, low and close of any length, as compact candle data
// arrives: a shorter row is left out, a longer one read for its first four values.
QList<CandleMark> layout(const QList<QList<double>> &rows, QSizeF size);

// Draws the candles into `rect`, each wick under its body.
void paint(QPainter &painter, const QRectF &rect, const QList<CandleRow> &candles);
void paint(QPainter &painter, const QRectF &rect, const QList<QList<double>> &rows);

} // namespace CandlestickChart
