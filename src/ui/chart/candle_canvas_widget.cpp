/*
 * Setters store a changed input and request a repaint; painting then compares input, size and
 * ratio with those the cached pixmap was made from, and renders anew on a mismatch.
 */
#include "ui/chart/candle_canvas_widget.h"

#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>

#include <algorithm>

CandleCanvasWidget::CandleCanvasWidget(QWidget *parent) : QWidget(parent)
{ }

void CandleCanvasWidget::setInput(const CandleCanvasInput &input)
{
    if (input == m_input)
        return;
    m_input = input;
    update();
}

void CandleCanvasWidget::setCrosshair(const std::optional<CrosshairInput> &crosshair)
{
    if (crosshair == m_crosshair)
        return;
    m_crosshair = crosshair;
    update();
}

void CandleCanvasWidget::renderPlot(QSize size, qreal ratio)
{
    // Allocated in device pixels: 400×300 at ratio 2 gives 800×600, while the ratio set next keeps
    // painting in widget coordinates.
    m_plot = QPixmap(size * ratio);
    m_plot.setDevicePixelRatio(ratio);
    // A new pixmap's content is undefined, so it is cleared before the plot is painted over it.
    m_plot.fill(Qt::transparent);
    QPainter painter(&m_plot);
    paintCandleCanvas(painter, QSizeF(size), m_input);
    painter.end();
    m_plotInput = m_input;
    m_plotSize = size;
    m_plotRatio = ratio;
    ++m_renders;
}

void CandleCanvasWidget::paintEvent(QPaintEvent *)
{
    if (size().isEmpty())
        return;
    QPainter painter(this);
    // The engine paints on the backing store or, while the widget is rendered into an image,
    // on that image: its ratio is the one the pixels end up at.
    const QPaintEngine *engine = painter.paintEngine();
    // The larger ratio wins: an image at 1 on a screen at 2 gets a plot rendered at 2.
    const qreal ratio = std::max(engine && engine->paintDevice() ? engine->paintDevice()->devicePixelRatio() : 1.0,
                                 devicePixelRatioF());
    if (m_plot.isNull() || m_plotSize != size() || m_plotRatio != ratio || !(m_plotInput == m_input))
        renderPlot(size(), ratio);
    painter.drawPixmap(QPointF(0, 0), m_plot);
    if (m_crosshair)
        paintCrosshair(painter, QSizeF(size()), *m_crosshair);
}
