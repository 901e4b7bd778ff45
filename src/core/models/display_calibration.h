#pragma once

#include "core/models/calib_data.h"
#include "core/models/screen_info.h"

#include <QList>

#include <optional>

// The user's strip calibration, one CalibData per display in fennerwhiskCalibByDisplay under the
// display's stable key, so a calibration follows its display across reconnections and
// rearrangements. Nothing is cached: every call reads the setting afresh. A screen without a
// stable key has no calibration: reads give zero and writes are dropped.
namespace NotchCalibration {

// The screen's calibration, limited by bounded() so that a damaged setting cannot make a panel
// huge or throw it off screen; all zero when there is none. The stored record is left as it is.
CalibData data(const ScreenInfo &screen);

// Stores the screen's calibration, or removes its entry when all three fields are 0, and then
// writes the setting back even when nothing changed (its observers relayout the panels).
// Entries of other displays are kept exactly as stored, readable or not.
void setData(const CalibData &data, const ScreenInfo &screen);

// The strip height before calibration, in points: the simulated island's height on a screen
// that shows one, else the camera housing in whole device pixels plus one pixel (so a plain
// screen gets one device pixel).
double baseHeightPt(const ScreenInfo &screen);

// The strip height in points: baseHeightPt() plus the calibrated height.
double islandHeightPt(const ScreenInfo &screen);

// A stored record limited to what the screen can show: the height to
// −(base · scale − 1) … screen height · scale / 2 device pixels, so the strip keeps at least one
// pixel and never grows past half the screen; each offset to ± the screen's size along its axis.
CalibData bounded(const CalibData &stored, const ScreenInfo &screen, double baseHeightPt);

// The earlier single calibration (points) in device pixels at the given scale, each rounded half
// away from zero. A value that is not a number, or whose pixel count does not fit a 64-bit
// integer, counts as 0.
CalibData fromLegacy(double offsetX, double offsetY, double height, double scale);

// Once per installation, at launch before the panels exist: moves fennerwhiskCalibOffsetX,
// fennerwhiskCalibOffsetY and fennerwhiskCalibHeight into the dictionary, under the first
// notched screen of `screens` or else `mainScreen`, and sets the three to 0. Does nothing when
// the dictionary already holds an entry, when all three are 0, or when there is no target
// screen (the legacy values then stay for a later launch).
void migrateLegacyIfNeeded(const QList<ScreenInfo> &screens, const std::optional<ScreenInfo> &mainScreen);

} // namespace NotchCalibration
