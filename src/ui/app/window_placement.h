#pragma once

#include <QMargins>
#include <QRect>
#include <QSize>

// Where an ordinary window of ours opens: centred on the screen the user is looking at, never
// larger than its usable area, so its title bar can always be reached.
namespace WindowPlacement {

// Room kept for the window manager's title bar and borders, which are unknown until the window
// is shown.
inline constexpr QMargins frameAllowance{8, 36, 8, 8};

// For a window whose content wants `wanted`: the content's size, shrunk where `available`
// (less the frame allowance) is smaller, and as the rectangle's top-left the position of the
// framed window centred in `available`.
QRect centred(const QRect &available, QSize wanted);

// The usable area of the screen under the pointer, else of the primary screen; empty without
// any screen.
QRect areaUnderPointer();

} // namespace WindowPlacement
