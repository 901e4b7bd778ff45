#pragma once

#include "core/models/screen_info.h"

#include <QRect>
#include <QRectF>

// Where a screen's host panel sits: the strip row across the top edge, the notch centred, the
// row moved by the display's calibration, and grown downwards while the drop-down panel is open.
namespace PanelFrame {

// Room left free below an expanded panel, in points.
inline constexpr double bottomMargin = 8;
// The least extra height an expanded panel gets, however little room the screen has.
inline constexpr double minimumExpandedExtra = 280;
// The narrowest an expanded panel gets where the screen has the room: its two lists are half
// of it each, wide enough for a headline's first words and a ticker's change.
inline constexpr double minimumExpandedWidth = 480;

// A stretch across the screen, in points.
struct Span
{
    double left = 0;
    double width = 0;

    friend bool operator==(const Span &, const Span &) = default;
};

// The row `row` widened to at least `minimum` points, the extra shared between its two sides
// as its flanks share their width (`leftShare` of it to the left), so that the notch between
// them stays where it is. It never goes past the edges of `screen`: where one side has no more
// room, the row grows less. A row already as wide stays as it is.
Span widened(const Span &row, double leftShare, double minimum, const Span &screen);

// The panel's frame in global coordinates (points, y downwards, unrounded). Its top edge is the
// screen's top edge moved down by the calibrated vertical offset (up, past the screen's edge,
// for a negative one); its height is the strip height plus, when expanded, `expandedExtra` cut
// to the room above the bottom of the available frame but never below minimumExpandedExtra.
// The width follows the symmetric factor in effect on the screen (IslandLayout::symmetricFactor),
// or with fennerwhiskWidthAsymmetric the two per-side factors; the settings are read afresh on
// every call. An expanded panel is widened
// to minimumExpandedWidth where the strips are narrower.
QRectF frame(const ScreenInfo &screen, bool expanded, double expandedExtra);

// The window that holds `frame`: whole points, at least one each way. Only the window is
// rounded; the strip row inside it keeps the frame's fractions (computeRowLayout), so that a
// flank's width never moves with another's setting through a rounding.
QRect window(const QRectF &frame);

} // namespace PanelFrame
