#include "ui/strips/row_layout.h"

#include <algorithm>

RowLayout computeRowLayout(double width, const NotchGeometry::Values &geometry, bool expanded)
{
    const bool simulated = geometry.isSimulated;
    const double pad = simulated ? RowLayout::simulatedPad : 0;
    const double cover = simulated ? 0 : RowLayout::notchCornerCover;
    const double height = std::max(geometry.islandHeight, 0.0);
    const double avail = std::max(width - pad, 0.0);
    const double span = std::max(avail - geometry.notchWidth, 0.0);
    const double gap = std::max(geometry.notchWidth - 2 * cover, 0.0);
    const double leftSpan = span * geometry.leftShare;
    const double leftWidth = cover + leftSpan;
    const double rightWidth = cover + (span - leftSpan);

    // The flanks and the gap stand side by side, centred on the row.
    const double rowWidth = leftWidth + gap + rightWidth;
    const double x = (width - rowWidth) / 2;

    RowLayout layout;
    layout.left = QRectF(x, 0, leftWidth, height);
    layout.gap = QRectF(layout.left.right(), 0, gap, height);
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
