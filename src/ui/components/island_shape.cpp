#include "ui/components/island_shape.h"

#include <algorithm>

namespace DynamicIslandShape {

namespace {

// A corner that cannot be drawn (negative, or not a number) is a sharp one.
qreal usable(qreal radius)
{
    return radius > 0 ? radius : qreal(0);
}

} // namespace

Radii effectiveRadii(const QRectF &rect, qreal topCornerRadius, qreal bottomCornerRadius)
{
    const QRectF r = rect.normalized();
    const qreal w = r.width();
    const qreal h = r.height();
    const qreal top = std::max(std::min({h, w * 0.5, usable(topCornerRadius)}), qreal(0));
    const qreal bottom = std::max(std::min({h - top, (w - 2 * top) * 0.5, usable(bottomCornerRadius)}), qreal(0));
    return {top, bottom};
}

QPainterPath path(const QRectF &rect, qreal topCornerRadius, qreal bottomCornerRadius)
{
    const QRectF r = rect.normalized();
    const auto [t, b] = effectiveRadii(r, topCornerRadius, bottomCornerRadius);
    const qreal minX = r.left();
    const qreal maxX = r.right();
    const qreal minY = r.top();
    const qreal maxY = r.bottom();

    QPainterPath outline;
    outline.moveTo(minX, minY);
    // Each flare leaves the top edge along it and turns down into the island's side.
    outline.quadTo(QPointF(minX + t, minY), QPointF(minX + t, minY + t));
    outline.lineTo(minX + t, maxY - b);
    outline.quadTo(QPointF(minX + t, maxY), QPointF(minX + t + b, maxY));
    outline.lineTo(maxX - t - b, maxY);
    outline.quadTo(QPointF(maxX - t, maxY), QPointF(maxX - t, maxY - b));
    outline.lineTo(maxX - t, minY + t);
    outline.quadTo(QPointF(maxX - t, minY), QPointF(maxX, minY));
    outline.closeSubpath();
    return outline;
}

} // namespace DynamicIslandShape
