#pragma once

#include <QPainterPath>
#include <QRectF>

// A rectangle square along its top and rounded at either or both of its bottom corners: the
// outline of whatever hangs from the top edge of the screen, a flank or the drop-down panel.
namespace BottomRoundedRect {

// A radius of 0 keeps that corner square. Radii are kept within the rectangle: no more than
// its height, and no more than its width, or half of it when both corners are rounded.
QPainterPath path(const QRectF &rect, double leftRadius, double rightRadius);

} // namespace BottomRoundedRect
