#pragma once

#include <QColor>
#include <QSizeF>

class QPainter;

// The crosshair over the full-screen candle plot: a dashed vertical line at the hovered
// candle, a dashed horizontal line at the pointer's height and that height's price in a box
// in the price gutter. It uses the candle plot's insets and is painted on top of it, apart from
// it, so the candles need not be drawn again as the pointer moves.

struct CrosshairInput
{
    double x = 0; // the vertical line, in points from the plot's left edge
    double y = 0; // the horizontal line, in points from the plot's top
    double price = 0; // the price printed at y
    QColor color = QColor::fromRgbF(1, 1, 1, 0.35f); // both lines

    friend bool operator==(const CrosshairInput &, const CrosshairInput &) = default;
};

// Paints the crosshair into the rectangle (0, 0, size). Each line is drawn only while its
// coordinate lies on the plot (edges included); the price box goes with the horizontal line.
void paintCrosshair(QPainter &painter, QSizeF size, const CrosshairInput &input);
