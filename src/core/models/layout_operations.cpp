/*
 * Carries out the actions behind the layout controls: side modes, strip widths, slider values and
 * the calibration of one display. Setters write straight to the settings, while the arithmetic
 * (wholeNumber, stepped, bumped, clampAxis) touches no setting and can be used by itself. A
 * calibration nudge runs from arrowKeyNudge, which gives an axis and a delta, to bump, which loads
 * the screen's record, moves one field through bumped and stores the result. Damaged numbers are
 * caught before they reach a cast or a clamp.
 */
#include "core/models/layout_operations.h"

#include "core/models/display_calibration.h"
#include "core/models/notch_geometry.h"
#include "core/models/screen_choice.h"
#include "core/models/settings_keys.h"

#include <QtCore/qnamespace.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace LayoutOperations {

namespace {

// 10^15 is held exactly by a double and lies far inside the qint64 range, so the cast in
// wholeNumber is always defined.
constexpr double wholeLimit = 1e15;

} // namespace

ScreenInfo notchedScreen(const QList<ScreenInfo> &screens, const std::optional<ScreenInfo> &main)
{
    if (auto screen = ScreenChoice::housedElseMain(screens, main))
        return *screen;
    if (!screens.isEmpty())
        return screens.first();
    return ScreenInfo{};
}

SideMode sideMode(bool left)
{
    return Prefs::value(left ? SettingsKeys::fennerwhiskSideAMode() : SettingsKeys::fennerwhiskSideBMode());
}

void setSideMode(bool left, SideMode mode)
{
    using namespace SettingsKeys;
    // Stored before the check below, which reads both sides again and has to see the new mode.
    Prefs::setValue(left ? fennerwhiskSideAMode() : fennerwhiskSideBMode(), mode);
    // Two news sides need a second lane; start it with the default channels, never replace it.
    if (isNews(Prefs::value(fennerwhiskSideAMode())) && isNews(Prefs::value(fennerwhiskSideBMode())) &&
        Prefs::value(fennerwhiskNewsFeedsB()).isEmpty())
        Prefs::setValue(fennerwhiskNewsFeedsB(), DEFAULT_NEWS_FEEDS());
}

void setWidthAsymmetric(bool asymmetric, const std::optional<ScreenInfo> &screen)
{
    using namespace SettingsKeys;
    // The old value has to be read before the write, or the change from off to on could no longer
    // be told from a repeated on.
    const bool wasAsymmetric = Prefs::value(fennerwhiskWidthAsymmetric());
    Prefs::setValue(fennerwhiskWidthAsymmetric(), asymmetric);
    if (wasAsymmetric || !asymmetric || !screen)
        return;
    // The island the screen shows now, which on a narrow screen may be wider than the stored
    // default.
    const double flank = IslandLayout::flankEquivalent(screen->frame.width(), NotchGeometry::notchWidthPt(*screen),
                                                       IslandLayout::symmetricFactor(*screen));
    // Both sides get the same share, so the island keeps its width and stays centred until one
    // side is changed.
    Prefs::setValue(fennerwhiskIslandFactorLeft(), flank);
    Prefs::setValue(fennerwhiskIslandFactorRight(), flank);
}

qint64 wholeNumber(double value)
{
    // std::clamp hands a NaN back unchanged, and casting that to an integer is undefined, so it is
    // sorted out first.
    if (!std::isfinite(value))
        return 0;
    return static_cast<qint64>(std::clamp(std::trunc(value), -wholeLimit, wholeLimit));
}

qint64 wholePercent(double factor)
{
    // The fraction is cut, not rounded: 0.456 gives 45.6 and then 45.
    return wholeNumber(factor * 100);
}

void setNewsCount(double sliderValue)
{
    // Tested here because wholeNumber would turn a NaN into 0 and overwrite the stored count.
    if (!std::isnan(sliderValue))
        Prefs::setValue(SettingsKeys::fennerwhiskNewsListCount(), wholeNumber(sliderValue));
}

void setExpandedHeight(double sliderValue)
{
    if (!std::isnan(sliderValue))
        Prefs::setValue(SettingsKeys::fennerwhiskExpandedHeight(), wholeNumber(sliderValue));
}

double stepped(double value, double delta, double minimum, double maximum)
{
    // A NaN would pass through the addition and the clamp, so the step starts from the minimum:
    // with minimum 280 and delta 10 the result is 290.
    if (std::isnan(value))
        value = minimum;
    return std::clamp(value + delta, minimum, maximum);
}

double panelHeightSliderMax(const ScreenInfo &screen, double islandHeightPt)
{
    // y grows downwards: the room is from the screen's top edge to the bottom of its available
    // area (above a bottom panel or dock).
    const double room = screen.availableFrame.bottom() - screen.frame.top() - islandHeightPt - 8;
    // std::max(room, …) would return a NaN room as it is, hence the separate test. With the screen
    // top at 0, the available bottom at 900 and a strip of 32, the room is 900 - 0 - 32 - 8 = 860.
    const double height = std::isnan(room) ? panelHeightMinimum : std::max(room, panelHeightMinimum);
    // The floor of 300 wins over panelHeightMinimum: a room of 100 is raised to 280 and then to
    // 300.
    return double(std::max(wholeNumber(height), qint64(300)));
}

double panelHeightSliderMax(const ScreenInfo &screen)
{
    return panelHeightSliderMax(screen, NotchCalibration::islandHeightPt(screen));
}

AxisBounds bounds(CalibAxis axis)
{
    switch (axis) {
    case CalibAxis::Height:
        return {-200, 400};
    case CalibAxis::OffsetY:
        return {-400, 800};
    case CalibAxis::OffsetX:
        // Leaves the switch for the widest range, which a value outside the enum would get as
        // well.
        break;
    }
    return {-3000, 3000};
}

qint64 clampAxis(CalibAxis axis, qint64 value)
{
    const AxisBounds limits = bounds(axis);
    return std::clamp(value, limits.minimum, limits.maximum);
}

qint64 field(const CalibData &data, CalibAxis axis)
{
    // Without a default label, a compiler that checks enum switches can report a newly added axis
    // that isn't handled here.
    switch (axis) {
    case CalibAxis::Height:
        return data.heightPx;
    case CalibAxis::OffsetX:
        return data.offsetXPx;
    case CalibAxis::OffsetY:
        return data.offsetYPx;
    }
    return 0;
}

CalibData bumped(CalibData data, CalibAxis axis, qint64 delta)
{
    qint64 moved = 0;
    // On overflow the sum sticks at the end of the qint64 range that delta points to, and
    // clampAxis then brings it to the axis bound. In the ordinary case a height of 395 moved by 10
    // gives 405, stored as 400.
    if (__builtin_add_overflow(field(data, axis), delta, &moved))
        moved = delta < 0 ? std::numeric_limits<qint64>::min() : std::numeric_limits<qint64>::max();
    const qint64 value = clampAxis(axis, moved);
    switch (axis) {
    case CalibAxis::Height:
        data.heightPx = value;
        break;
    case CalibAxis::OffsetX:
        data.offsetXPx = value;
        break;
    case CalibAxis::OffsetY:
        data.offsetYPx = value;
        break;
    }
    return data;
}

CalibData calibration(const std::optional<ScreenInfo> &screen)
{
    return screen ? NotchCalibration::data(*screen) : CalibData{};
}

bool isCalibrated(const std::optional<ScreenInfo> &screen)
{
    return calibration(screen) != CalibData{};
}

void bump(const std::optional<ScreenInfo> &screen, CalibAxis axis, qint64 delta)
{
    // Unlike calibration(), which can answer with zeros, a write needs a display to store the
    // record for.
    if (!screen)
        return;
    // Also kept within what the display can show (the strip keeps at least one device pixel),
    // so the stored record is the one the readouts and the strips use.
    const CalibData moved = bumped(NotchCalibration::data(*screen), axis, delta);
    NotchCalibration::setData(NotchCalibration::bounded(moved, *screen, NotchCalibration::baseHeightPt(*screen)),
                              *screen);
}

void resetToAuto(const std::optional<ScreenInfo> &screen)
{
    if (screen)
        NotchCalibration::setData(CalibData{}, *screen);
}

std::optional<Nudge> arrowKeyNudge(int qtKey, bool shift)
{
    // The step is signed by the key below, so Shift with Up gives Height and -10.
    const qint64 step = shift ? 10 : 1;
    switch (qtKey) {
    case Qt::Key_Left:
        return Nudge{CalibAxis::OffsetX, -step};
    case Qt::Key_Right:
        return Nudge{CalibAxis::OffsetX, step};
    case Qt::Key_Down:
        return Nudge{CalibAxis::Height, step};
    case Qt::Key_Up:
        return Nudge{CalibAxis::Height, -step};
    default:
        return std::nullopt;
    }
}

double pixelScale(const std::optional<ScreenInfo> &screen)
{
    return screen ? screen->scale() : 2.0;
}

} // namespace LayoutOperations
