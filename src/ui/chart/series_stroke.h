#pragma once

#include "ui/chart/candle_canvas.h"

namespace ChartCanvas {

// Strokes the line through (x of candle i, y of values[i]) over i in [range.begin, range.end)
// in the painter's pen, lifting the pen at every absent or non-finite value. Each segment is
// its own line, so a wide antialiased pen never has joins to compute (square caps close the
// corners). Where the points lie closer together than the pen is wide and the painter clips,
// the line is filled instead as the band the pen covers, one device pixel column at a time.
// Returns the segments drawn.
qsizetype strokeSeries(QPainter &painter, const QList<Candle> &candles, const IndicatorValues &values, IndexRange range,
                       const TimeAxis &timeAxis, const ValueAxis &valueAxis);

} // namespace ChartCanvas
