/*
 * Draws its widget as a single pixmap, faded and cut off at the top. The setters store a value and
 * ask for a repaint when it differs; draw applies both.
 */
#include "ui/panel/panel_slide_effect.h"

#include <QPainter>

#include <algorithm>

void PanelSlideEffect::setOpacity(qreal opacity)
{
    opacity = std::clamp(opacity, 0.0, 1.0);
    if (opacity == m_opacity)
        return;
    m_opacity = opacity;
    update();
}

void PanelSlideEffect::setVisibleTop(int top)
{
    if (top == m_visibleTop)
        return;
    m_visibleTop = top;
    update();
}

void PanelSlideEffect::draw(QPainter *painter)
{
    if (m_opacity <= 0)
        return;
    // The panel and its lists as one picture, so that they fade as one layer.
    QPoint offset;
    const QPixmap picture = sourcePixmap(Qt::LogicalCoordinates, &offset, QGraphicsEffect::NoPad);
    if (picture.isNull())
        return;
    const QRectF bounds = sourceBoundingRect(Qt::LogicalCoordinates);
    painter->save();
    painter->setOpacity(painter->opacity() * m_opacity);
    // With the picture's bottom at 40 and a visible top of 50, the height becomes 0 instead of
    // -10, and nothing shows.
    painter->setClipRect(
        QRectF(bounds.left(), m_visibleTop, bounds.width(), std::max(bounds.bottom() - m_visibleTop, 0.0)),
        Qt::IntersectClip);
    painter->drawPixmap(offset, picture);
    painter->restore();
}
