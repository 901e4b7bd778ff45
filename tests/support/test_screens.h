#pragma once

#include "core/models/screen_info.h"

// Screens for the tests of whatever lays itself out on one: a laptop panel with a camera
// housing between two usable top areas (which Linux never reports, but the rules handle), and
// a plain monitor.
namespace TestScreens {

inline ScreenInfo notchedLaptop()
{
    return ScreenInfo{.id = QStringLiteral("eDP-1"),
                      .frame = QRectF(0, 0, 1512, 982),
                      .availableFrame = QRectF(0, 37, 1512, 945),
                      .devicePixelRatio = 2,
                      .safeAreaTop = 32,
                      .auxiliaryTopLeft = QSizeF(540, 32),
                      .auxiliaryTopRight = QSizeF(540, 32),
                      .stableKey = QStringLiteral("5A595444-F8BA-5C72-B4C2-1AF90F0B5DAF")};
}

inline ScreenInfo plainMonitor(double width = 1920, double scale = 1)
{
    return ScreenInfo{.id = QStringLiteral("DP-1"),
                      .frame = QRectF(0, 0, width, 1080),
                      .availableFrame = QRectF(0, 0, width, 1080),
                      .devicePixelRatio = scale,
                      .stableKey = QStringLiteral("D922A50D-D88E-5FB3-9611-DD8B1F15568A")};
}

// A monitor of `width` × `height` pixels at `scale`, `topBar` points of it taken by the desktop's
// own bar, `left` points right of the first screen.
inline ScreenInfo monitor(double width, double height, double scale, double topBar = 0, double left = 0)
{
    ScreenInfo screen = plainMonitor(width / scale, scale);
    screen.frame = QRectF(left, 0, width / scale, height / scale);
    screen.availableFrame = screen.frame.adjusted(0, topBar, 0, 0);
    return screen;
}

} // namespace TestScreens
