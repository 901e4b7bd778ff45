#include "core/models/panel_frame.h"

#include "core/models/display_calibration.h"
#include "core/models/notch_geometry.h"

#include <algorithm>
#include <cmath>

namespace PanelFrame {

Span widened(const Span &row, double leftShare, double minimum, const Span &screen)
{
    const double share = std::isfinite(leftShare) ? std::clamp(leftShare, 0.0, 1.0) : 0.5;
    double extra = std::min(minimum, screen.width) - row.width;
    if (!(extra > 0))
        return row;
    // Each side grows by its share of the extra; the side that reaches the screen's edge first
    // limits both, or the notch would move.
    const double roomLeft = std::max(row.left - screen.left, 0.0);
    const double roomRight = std::max(screen.left + screen.width - (row.left + row.width), 0.0);
    if (share > 0)
        extra = std::min(extra, roomLeft / share);
    if (share < 1)
        extra = std::min(extra, roomRight / (1 - share));
    return {row.left - extra * share, row.width + extra};
}

QRectF frame(const ScreenInfo &screen, bool expanded, double expandedExtra)
{
    const QRectF &full = screen.frame;
    const double scale = screen.scale();
    const CalibData calibration = NotchCalibration::data(screen);
    const double stripHeight = NotchCalibration::islandHeightPt(screen);

    double extra = 0;
    if (expanded) {
        const double room = screen.availableFrame.bottom() - full.top() - stripHeight - bottomMargin;
        const double wanted = std::isnan(expandedExtra) ? 0 : std::max(expandedExtra, 0.0);
        extra = std::min(wanted, std::max(room, minimumExpandedExtra));
    }

    const double width = std::max(full.width(), 1.0);
    const double notch = std::clamp(NotchGeometry::notchWidthPt(screen), 0.0, width);
    // The notch stays centred; each flank takes its own room beside it.
    const IslandLayout::Flanks flanks = IslandLayout::rowFlanks(screen);
    double x = full.left() + width / 2 - notch / 2 - flanks.left;
    double rowWidth = notch + flanks.left + flanks.right;
    const double leftShare = IslandLayout::leftShare(flanks);
    if (expanded) {
        // On a narrow screen the strips leave the lists too little room: the open panel, and
        // the strips with it, grow around the notch.
        const Span row = widened({x, rowWidth}, leftShare, minimumExpandedWidth, {full.left(), width});
        x = row.left;
        rowWidth = row.width;
    }

    const double height = std::max(stripHeight + extra, 1.0);
    x += double(calibration.offsetXPx) / scale;
    const double y = full.top() + double(calibration.offsetYPx) / scale;
    return {x, y, rowWidth, height};
}

QRect window(const QRectF &frame)
{
    return QRect(QPoint(int(std::lround(frame.left())), int(std::lround(frame.top()))),
                 QSize(std::max(1, int(std::lround(frame.width()))), std::max(1, int(std::lround(frame.height())))));
}

} // namespace PanelFrame
