#pragma once

#include "core/models/screen_info.h"

#include <QRectF>

// Where a screen's host panel sits: the strip row across the top edge, the notch centred, the
// row moved by the display's calibration, and grown downwards while the drop-down panel is open.
namespace PanelFrame {

// Room left free below an expanded panel, in points.
inline constexpr double bottomMargin = 8;
// The least extra height an expanded panel gets, however little room the screen has.
inline constexpr double minimumExpandedExtra = 280;

// The panel's frame in global coordinates (points, y downwards, unrounded). Its top edge is the
// screen's top edge moved down by the calibrated vertical offset (up, past the screen's edge,
// for a negative one); its height is the strip height plus, when expanded, `expandedExtra` cut
// to the room above the bottom of the available frame but never below minimumExpandedExtra.
// The width follows fennerwhiskIslandFactor, or with fennerwhiskWidthAsymmetric the two
// per-side factors; the settings are read afresh on every call.
QRectF frame(const ScreenInfo &screen, bool expanded, double expandedExtra);

} // namespace PanelFrame
