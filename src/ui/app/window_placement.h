#pragma once

#include "core/models/screen_info.h"

#include <QMargins>
#include <QRect>
#include <QSize>

// Where an ordinary window of ours opens: centred on the screen the user is looking at, below
// the strip, never larger than the room left there, so its title bar can always be reached.
namespace WindowPlacement {

// Room kept for the window manager's title bar and borders, which are unknown until the window
// is shown.
inline constexpr QMargins frameAllowance{8, 36, 8, 8};

// For a window whose content wants `wanted`: the content's size, shrunk where `available`
// (less the frame allowance) is smaller, and as the rectangle's top-left the position of the
// framed window centred in `available`.
QRect centred(const QRect &available, QSize wanted);

// `area`, a part of `screen`'s usable area, less the strip across the top of that screen: the
// strip stays in front of every window, and a title bar under it could not be reached. An area
// the strip does not reach is left as it is.
QRect clearOfStrip(const QRect &area, const ScreenInfo &screen);
// `area` clear of the strip of the screen it lies on.
QRect clearOfStrip(const QRect &area);

// The usable area of the screen under the pointer, else of the primary screen, clear of the
// strip; empty without any screen.
QRect areaUnderPointer();

} // namespace WindowPlacement
