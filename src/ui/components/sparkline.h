#pragma once

#include <QList>
#include <QPainterPath>
#include <QPointF>
#include <QRectF>

// A line through a short series of values, oldest first, scaled to fill a rectangle: the
// highest value touches the top edge and the lowest the bottom edge; a flat series lies along
// the bottom. The caller strokes it in its own colour and width.
//
// Values that are not finite numbers are left out, so a gap in the data never pulls the line
// off the rectangle; fewer than two usable values draw nothing.
namespace Sparkline {

// The line's vertices, evenly spaced from the left edge to the right.
QList<QPointF> points(const QList<double> &values, const QRectF &rect);

// The open polyline through points().
QPainterPath path(const QList<double> &values, const QRectF &rect);

} // namespace Sparkline
