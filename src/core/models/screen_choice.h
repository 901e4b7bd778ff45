#pragma once

#include "core/models/screen_info.h"

#include <QList>

#include <optional>

namespace ScreenChoice {

// The display that things open on when no screen is named: the first of `screens` (in the
// system's order) with a camera housing, else the main screen, which may be absent. The Layout
// pane measures and calibrates that display, and chart windows open on it.
std::optional<ScreenInfo> housedElseMain(const QList<ScreenInfo> &screens, const std::optional<ScreenInfo> &main);

} // namespace ScreenChoice
