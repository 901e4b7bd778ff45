/*
 * Traces a closed clockwise outline with square top corners and separately rounded bottom ones.
 */
#include "ui/components/bottom_rounded_rect.h"

#include <algorithm>

namespace BottomRoundedRect {

QPainterPath path(const QRectF &rect, double leftRadius, double rightRadius)
{
    // Two rounded corners share the width, a single one may use it all: at width 10 and ample
    // height, radii 8 and 8 become 5 each, but 8 and 0 stay.
    const double across = leftRadius > 0 && rightRadius > 0 ? rect.width() / 2 : rect.width();
    // Never negative, as std::clamp needs its upper bound at or above 0.
    const double limit = std::max(std::min(across, rect.height()), 0.0);
    const double left = std::clamp(leftRadius, 0.0, limit);
    const double right = std::clamp(rightRadius, 0.0, limit);

    QPainterPath path;
    path.moveTo(rect.topLeft());
    path.lineTo(rect.topRight());
    if (right > 0) {
        path.lineTo(rect.right(), rect.bottom() - right);
        path.arcTo(QRectF(rect.right() - 2 * right, rect.bottom() - 2 * right, 2 * right, 2 * right), 0, -90);
    } else {
        path.lineTo(rect.bottomRight());
    }
    if (left > 0) {
        path.lineTo(rect.left() + left, rect.bottom());
        path.arcTo(QRectF(rect.left(), rect.bottom() - 2 * left, 2 * left, 2 * left), 270, -90);
    } else {
        path.lineTo(rect.bottomLeft());
    }
    path.closeSubpath();
    return path;
}

} // namespace BottomRoundedRect
