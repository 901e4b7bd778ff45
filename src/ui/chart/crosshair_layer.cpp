/*
 * Strokes both lines with one dashed pen, then switches to white for the price text, and restores
 * the painter's state at the end so that later drawing is unaffected.
 */
#include "ui/chart/crosshair_layer.h"

#include "ui/chart/candle_canvas.h"
#include "ui/chart/price_label.h"

#include <QPainter>
#include <QPen>

void paintCrosshair(QPainter &painter, QSizeF size, const CrosshairInput &input)
{
    using namespace ChartCanvas;
    const qreal plotW = plotWidth(size);
    const qreal plotH = plotHeight(size);

    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    QPen dashed(input.color, 1, Qt::CustomDashLine, Qt::FlatCap, Qt::MiterJoin);
    dashed.setMiterLimit(10);
    dashed.setDashPattern({3, 3});
    dashed.setDashOffset(0);
    painter.setPen(dashed);

    // Comparisons written so that a coordinate that is not a number draws nothing.
    if (input.x >= 0 && input.x <= plotW)
        painter.drawLine(QPointF(input.x, 0), QPointF(input.x, plotH));
    if (input.y >= 0 && input.y <= plotH) {
        painter.drawLine(QPointF(0, input.y), QPointF(plotW, input.y));
        // The box is 14 points high and centred on the line: at y = 100 it covers 93 to 107. At y
        // = 0 its upper half lies above the plot.
        painter.fillRect(QRectF(plotW, input.y - 7, priceGutter, 14), QColor::fromRgbF(0.18f, 0.18f, 0.18f));
        painter.setFont(labelFont(10, QFont::Medium));
        painter.setPen(Qt::white);
        drawLeadingCentred(painter, QPointF(plotW + 4, input.y), PriceLabel::price(input.price));
    }
    painter.restore();
}
