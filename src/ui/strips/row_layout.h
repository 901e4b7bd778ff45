#pragma once

#include "core/models/notch_geometry.h"

#include <QRectF>

#include <array>

// Where the parts of one panel's strip row go, in the panel's coordinates (points, y down,
// unrounded): the two flanks around the notch, the gap between them, the simulated island
// behind them, the no-data banner that replaces the flanks and the one-pixel calibration
// guide. The row widget paints and hit-tests with these same rectangles.
struct RowLayout
{
    // How far each flank reaches into a real notch, hiding the housing's rounded corners.
    static constexpr double notchCornerCover = IslandLayout::notchCornerCover;
    // Room kept at both ends of a simulated island, half each side.
    static constexpr double simulatedPad = IslandLayout::simulatedIslandPad;
    // The radius of each flank's outer bottom corner while the drop-down panel is closed.
    static constexpr double collapsedOuterRadius = 12;
    // The black fills at the bottom corners of a real notch's gap.
    static constexpr QSizeF cornerFillSize{14, 8};

    QRectF left; // side A
    QRectF gap;
    QRectF right; // side B
    // The simulated island's background, the panel's whole width; empty on a real notch.
    QRectF island;
    // Where the no-data banner stands instead of the flanks.
    QRectF banner;
    // The black squares at the gap's bottom corners on a real notch; empty on an island.
    std::array<QRectF, 2> cornerFills{};
    double outerRadius = collapsedOuterRadius;
    // The gap is painted black (expanded on a real notch); otherwise it is clear.
    bool gapIsBlack = false;

    // The calibration guide along the bottom of whatever the row shows (the flanks, or the
    // banner): one device pixel high, however the display is scaled.
    QRectF guide(bool bannerShown) const;
    double backingScale = 1;

    friend bool operator==(const RowLayout &, const RowLayout &) = default;
};

// The layout of a row `width` points wide on a screen of `geometry`, with the drop-down panel
// open (`expanded`) or closed. Widths never go negative: a screen too narrow for the notch
// leaves the flanks only what they cover of it.
RowLayout computeRowLayout(double width, const NotchGeometry::Values &geometry, bool expanded);
