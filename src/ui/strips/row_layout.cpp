#include "ui/strips/row_layout.h"

#include <algorithm>

RowLayout computeRowLayout(double width, const NotchGeometry::Values &geometry, bool expanded)
{
    const bool simulated = geometry.isSimulated;
    const double pad = simulated ? RowLayout::simulatedPad : 0;
    const double height = std::max(geometry.islandHeight, 0.0);
    const double avail = std::max(width - pad, 0.0);
    const double notch = std::max(geometry.notchWidth, 0.0);
    // Each flank reaches into a real notch; the two meet in the middle of one too narrow for both.
    const double cover = simulated ? 0 : RowLayout::notchCornerCover;
    const double reach = std::min(cover, notch / 2);
    const IslandLayout::Flanks &room = geometry.flanks;

    // Each flank takes its own room beside the notch, unrounded: the window around the row is
    // whole pixels, but a flank's width follows only its own setting and the screen. The row
    // stands centred in the window, and an open panel widened for its lists widens the flanks
    // too, each by its share. A simulated island shows half its pad at each end.
    const double rowWidth = notch + room.left + room.right;
    const double grown = expanded ? std::max(width - rowWidth, 0.0) : 0.0;
    const double leftRoom = room.left + grown * geometry.leftShare;
    const double rightRoom = room.right + grown * (1 - geometry.leftShare);
    const double notchLeft = (width - rowWidth - grown) / 2 + leftRoom;
    const double leftWidth = cover + std::max(leftRoom - pad / 2, 0.0);
    const double rightWidth = cover + std::max(rightRoom - pad / 2, 0.0);

    RowLayout layout;
    layout.left = QRectF(notchLeft + reach - leftWidth, 0, leftWidth, height);
    layout.gap = QRectF(layout.left.right(), 0, notch - 2 * reach, height);
    layout.right = QRectF(layout.gap.right(), 0, rightWidth, height);
    layout.banner = QRectF((width - avail) / 2, 0, avail, height);
    if (simulated) {
        layout.island = QRectF(0, 0, width, height);
    } else {
        const QSizeF fill = RowLayout::cornerFillSize;
        layout.cornerFills = {QRectF(QPointF(layout.gap.left(), height - fill.height()), fill),
                              QRectF(QPointF(layout.gap.right() - fill.width(), height - fill.height()), fill)};
    }
    layout.outerRadius = expanded ? 0 : RowLayout::collapsedOuterRadius;
    layout.gapIsBlack = expanded && !simulated;
    layout.backingScale = geometry.backingScale;
    return layout;
}

QRectF RowLayout::guide(bool bannerShown) const
{
    const QRectF over = bannerShown ? banner : QRectF(left.topLeft(), right.bottomRight());
    const double thickness = 1 / std::max(backingScale, 1.0);
    return QRectF(over.left(), over.bottom() - thickness, over.width(), thickness);
}
