/*
 * Renders the shader into an offscreen image, rounds it off there and copies the result to the
 * widget. The driver supplies look, time and the reduced-motion state, and its signals only
 * schedule a repaint; the drawing happens in picture(), which paintEvent() calls with the widget's
 * current size and pixel ratio. Show and hide events tell the driver whether this widget is
 * visible.
 */
#include "ui/settings/experimental/experimental_pane_preview.h"

#include "ui/components/shader_background.h"
#include "ui/components/shader_driver.h"
#include "ui/settings/experimental/experimental_pane_model.h"

#include <QPainter>
#include <QPainterPath>

ShaderPreview::ShaderPreview(std::function<bool()> reduceMotion, Clock &clock, QWidget *parent)
    : QWidget(parent), m_driver(new ShaderDriver(std::move(reduceMotion), clock, this))
{
    setFixedHeight(ExperimentalPaneModel::previewHeight);
    setMinimumWidth(120);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(m_driver, &ShaderDriver::frame, this, qOverload<>(&QWidget::update));
    connect(m_driver, &ShaderDriver::lookChanged, this, qOverload<>(&QWidget::update));
}

ShaderPreview::~ShaderPreview() = default;

QImage ShaderPreview::picture(const QSize &size, qreal devicePixelRatio) const
{
    // Whole device pixels: 200 x 64 at a ratio of 1.5 gives 300 x 96. An empty size returns a null
    // image, on which a painter could not begin.
    const QSize pixels = (QSizeF(size) * devicePixelRatio).toSize();
    if (pixels.isEmpty())
        return {};
    const QRectF area(QPointF(0, 0), QSizeF(size));
    const qreal radius = ExperimentalPaneModel::previewRadius;

    QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
    // With the ratio set, the painter works in logical units, so `area` and the radius need no
    // scaling. The mask gets the same ratio to line up with the image.
    image.setDevicePixelRatio(devicePixelRatio);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);

    // The preview shows the chosen style and colour whether or not the strips use them yet.
    ShaderLook look = m_driver->look();
    look.enabled = true;
    m_background.paint(painter, area, look, m_driver->time(), m_driver->reduceMotion());

    // Cut the corners with an antialiased mask (a clip path would leave them jagged).
    QPainterPath rounded;
    rounded.addRoundedRect(area, radius, radius);
    QImage mask(pixels, QImage::Format_ARGB32_Premultiplied);
    mask.setDevicePixelRatio(devicePixelRatio);
    mask.fill(Qt::transparent);
    {
        QPainter maskPainter(&mask);
        maskPainter.setRenderHint(QPainter::Antialiasing);
        maskPainter.fillPath(rounded, Qt::black);
    }
    // DestinationIn keeps the picture only as far as the mask is opaque, so partly covered corner
    // pixels become partly transparent. The mask's colour does not matter, only its alpha.
    painter.setCompositionMode(QPainter::CompositionMode_DestinationIn);
    painter.drawImage(QPointF(0, 0), mask);

    // The border: one point, inside the edge.
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    // The pen is centred on its path, so the half-point inset keeps the line within the outermost
    // point. The radius shrinks equally, from 8 to 7.5, to stay parallel to the cut corners.
    painter.setPen(QPen(QColor(255, 255, 255, qRound(255 * 0.1)), 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(area.adjusted(0.5, 0.5, -0.5, -0.5), radius - 0.5, radius - 0.5);
    return image;
}

void ShaderPreview::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.drawImage(QPointF(0, 0), picture(size(), devicePixelRatioF()));
}

void ShaderPreview::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    m_driver->setIslandVisible(this, true);
}

void ShaderPreview::hideEvent(QHideEvent *event)
{
    m_driver->setIslandVisible(this, false);
    QWidget::hideEvent(event);
}
