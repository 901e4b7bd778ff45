#pragma once

#include "core/models/calib_data.h"
#include "core/models/display_options.h"
#include "core/models/screen_info.h"

#include <QList>

#include <optional>

// What the Layout settings pane does beyond binding one control to one key: the side pickers
// that seed the second news lane, the switch to per-side widths, the whole-number sliders, the
// panel-height bound and the per-display calibration nudges. Every function reads the settings
// it names afresh and writes them at once.
namespace LayoutOperations {

// ---- screens

// The display the pane calibrates and measures is ScreenChoice::housedElseMain(). This one is
// the same first screen with a housing, else the main screen, else the first screen, else an
// empty description: never absent.
ScreenInfo notchedScreen(const QList<ScreenInfo> &screens, const std::optional<ScreenInfo> &main);

// ---- sides and widths

// `left` names side A (left of the notch), otherwise side B.
SideMode sideMode(bool left);
// Stores the side's mode; when both sides then show news and the second lane has no channels,
// the second lane gets the default channels. A lane that has channels is never touched.
void setSideMode(bool left, SideMode mode);

// Stores the width layout. Turning asymmetric on (from off) seeds both per-side factors with
// the flank share that draws the same island as the symmetric factor in effect on `screen`
// (IslandLayout::symmetricFactor); without a screen, or on any other change, the per-side
// factors stay.
void setWidthAsymmetric(bool asymmetric, const std::optional<ScreenInfo> &screen);

// ---- whole numbers

// A slider's or a stepper's value as a whole number, truncated toward zero; not a number and
// infinities give 0 (a damaged setting must not take the pane down), and values are kept
// within ±10^15.
qint64 wholeNumber(double value);
// "Currently: N% of …": the whole part of factor × 100.
qint64 wholePercent(double factor);
// The sliders over integer settings store their value truncated toward zero; a value that is
// not a number is dropped.
void setNewsCount(double sliderValue);
void setExpandedHeight(double sliderValue);
// One step of a stepper over `value`, kept within minimum…maximum.
double stepped(double value, double delta, double minimum, double maximum);

// ---- panel height

// The lowest panel height the slider offers, and its step.
inline constexpr double panelHeightMinimum = 280;
inline constexpr double panelHeightStep = 10;
// The top of the panel-height slider: the room from the screen's top edge down to the bottom
// of its available area, less the strip and an 8-point margin, in whole points, never below
// 300 (so the slider's range is never empty).
double panelHeightSliderMax(const ScreenInfo &screen, double islandHeightPt);
// The same with the screen's current strip height.
double panelHeightSliderMax(const ScreenInfo &screen);

// ---- calibration

enum class CalibAxis { Height, OffsetX, OffsetY };

struct AxisBounds
{
    qint64 minimum;
    qint64 maximum;
};

// Height −200…400, vertical offset −400…800, horizontal offset −3000…3000 device pixels.
AxisBounds bounds(CalibAxis axis);
qint64 clampAxis(CalibAxis axis, qint64 value);

qint64 field(const CalibData &data, CalibAxis axis);
// `data` with one field moved by `delta` and clamped; never overflows.
CalibData bumped(CalibData data, CalibAxis axis, qint64 delta);

// The screen's calibration; all zero without a screen.
CalibData calibration(const std::optional<ScreenInfo> &screen);
// Whether any of the screen's three values is not 0; false without a screen.
bool isCalibrated(const std::optional<ScreenInfo> &screen);
// Moves one field of the screen's calibration, within its bounds and within what the display
// can show (NotchCalibration::bounded), and stores the record (an all-zero record removes the
// display's entry). Without a screen nothing happens.
void bump(const std::optional<ScreenInfo> &screen, CalibAxis axis, qint64 delta);
// Stores an all-zero record, which removes the display's entry.
void resetToAuto(const std::optional<ScreenInfo> &screen);

// What an arrow key does on the focused nudge pad: Left/Right move the island by ∓/± step,
// Up raises the strip bottom (height − step) and Down lowers it; step is 10 with Shift, else 1.
// Other modifiers change nothing. Nothing for any other key.
struct Nudge
{
    CalibAxis axis;
    qint64 delta;
};
std::optional<Nudge> arrowKeyNudge(int qtKey, bool shift);

// Device pixels per point for the pane's texts: the screen's scale (at least 1), or 2 without
// a screen.
double pixelScale(const std::optional<ScreenInfo> &screen);

} // namespace LayoutOperations
