#pragma once

#include "core/indicators/indicator_types.h"
#include "core/models/candle.h"
#include "ui/chart/candle_canvas.h"

#include <QColor>
#include <QDateTime>
#include <QList>
#include <QSizeF>
#include <QString>

class QPainter;

// One indicator pane under the full-screen chart's candles (RSI, MACD, a plug-in's pane): value
// grid and labels, a zero line under histograms, histogram bars and lines. It shares the candle
// plot's time axis and price gutter; its value axis is 0 to 100 for the RSI pane and otherwise
// fitted to the values in view. The pane's title is not drawn here.

struct SubPaneCanvasInput
{
    IndicatorPane pane;
    QList<Candle> candles; // oldest first; their times place the values
    QDateTime scrollX; // the instant at the left edge
    double visibleDomain = 0; // the visible span in seconds
    QString timeframe = QStringLiteral("1h");
    QColor axisLabelColor = QColor::fromRgbF(1, 1, 1, 0.55f);

    friend bool operator==(const SubPaneCanvasInput &, const SubPaneCanvasInput &) = default;
};

// The value range a pane is drawn over: lo at the bottom edge, hi at the top.
struct SubPaneRange
{
    double lo = 0;
    double hi = 1;
    friend bool operator==(const SubPaneRange &, const SubPaneRange &) = default;
};

// 0…100 for the "rsi" pane; else the finite values at the candles in view, with 0 taken in when
// a series is a histogram, padded by 8 % (a flat range by 1 each way); 0…1 when none is in view.
SubPaneRange subPaneRange(const SubPaneCanvasInput &input);

// Paints the pane into the rectangle (0, 0, size). The painter's state is restored afterwards.
CanvasPaintStats paintSubPaneCanvas(QPainter &painter, QSizeF size, const SubPaneCanvasInput &input);
