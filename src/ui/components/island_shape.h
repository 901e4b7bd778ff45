#pragma once

#include <QPainterPath>
#include <QRectF>

// The outline of the simulated island at the top centre of a screen: its top corners flare
// outward into the edge of the screen and its bottom corners are rounded, like a camera notch.
// The island background is clipped to it while the drop-down panel is closed.
//
// The top edge spans the whole rectangle; the body below the flares is 2 × the top radius
// narrower. Both radii are clamped so that the corners always fit: the top radius to the
// height and half the width, the bottom radius to what is left of the height and of the body's
// half width. A negative radius gives a sharp corner.
namespace DynamicIslandShape {

struct Radii
{
    qreal top = 0;
    qreal bottom = 0;

    friend bool operator==(const Radii &, const Radii &) = default;
};

// The radii the outline of `rect` actually uses.
Radii effectiveRadii(const QRectF &rect, qreal topCornerRadius, qreal bottomCornerRadius);

// The closed outline in `rect` (which is normalised first).
QPainterPath path(const QRectF &rect, qreal topCornerRadius, qreal bottomCornerRadius);

} // namespace DynamicIslandShape
