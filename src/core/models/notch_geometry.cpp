/*
 * Works out the notch width, strip height and flank widths of a screen from its reported areas and
 * the current settings. NotchGeometry::measure gathers them into one Values record: SimulatedNotch
 * decides whether an island replaces the housing, notchWidthPt follows that decision, and
 * IslandLayout divides the remaining width. update() keeps the latest record and signals only when
 * it differs. The helpers at the top replace NaN and out-of-range input, so the later divisions
 * and clamps get usable numbers.
 */
#include "core/models/notch_geometry.h"

#include "core/models/display_calibration.h"
#include "core/models/settings_keys.h"
#include "core/platform/log.h"
#include "core/platform/number_format.h"

#include <algorithm>
#include <cmath>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

// A screen with no housing reports none; a notched one reports its menu-bar height.
bool hasHousing(const ScreenInfo &screen)
{
    return screen.safeAreaTop > 0;
}

// A width is at least one point, so shares and halves stay defined.
double usableWidth(double width)
{
    // The NaN test is needed because std::max(width, 1.0) returns its first argument when the
    // comparison with NaN fails.
    return std::isnan(width) ? 1.0 : std::max(width, 1.0);
}

double limited(double factor, double low, double high)
{
    // std::clamp would let a NaN through, so it is mapped to the lower limit.
    return std::isnan(factor) ? low : std::clamp(factor, low, high);
}

// The factor stored for the symmetric width, when one is: a width someone chose, even one
// equal to the default, rather than the default itself.
std::optional<double> storedIslandFactor()
{
    const auto &key = SettingsKeys::fennerwhiskIslandFactor();
    // Looks at what is actually stored under the key's name, so that a missing entry can be told
    // from a stored value equal to the default.
    const QVariant object = key.suite().persistentDomain().value(key.name());
    if (!object.isValid())
        return std::nullopt;
    return Prefs::toValue<double>(object);
}

// The platform's rectangle text, "{{x, y}, {w, h}}".
QString describe(const QRectF &rect)
{
    return u"{{%1, %2}, {%3, %4}}"_s.arg(NumberFormat::shortest(rect.x()), NumberFormat::shortest(rect.y()),
                                         NumberFormat::shortest(rect.width()), NumberFormat::shortest(rect.height()));
}

} // namespace

namespace SimulatedNotch {

bool isActive(const ScreenInfo &screen)
{
    using namespace SettingsKeys;
    return Prefs::value(fennerwhiskFullNotchEnabled()) &&
        (!hasHousing(screen) || Prefs::value(fennerwhiskFullNotchOnNotched()));
}

double heightPt(const ScreenInfo &screen)
{
    const auto &key = SettingsKeys::fennerwhiskSimulatedIslandHeight();
    double height = Prefs::value(key);
    if (!std::isfinite(height))
        height = key.defaultValue();
    double native = 0;
    if (hasHousing(screen)) {
        const double scale = screen.scale();
        // The housing is rounded to whole device pixels and one is added: 32 points at scale 2
        // give (64 + 1) / 2 = 32.5 points.
        native = (std::round(screen.safeAreaTop * scale) + 1) / scale;
    }
    // Without a housing native is 0, so a stored height below zero comes out as 0.
    return height <= native ? native : height;
}

} // namespace SimulatedNotch

namespace IslandLayout {

double widthFactor(double factor)
{
    return limited(factor, 0.2, 1.0);
}

double flankFactor(double factor)
{
    return limited(factor, 0.05, 1.0);
}

Flanks flanks(double screenWidth, double notchWidth, double factorLeft, double factorRight)
{
    const double width = usableWidth(screenWidth);
    // The notch is taken as centred, with equal room on both sides. A width of 1500 and a notch of
    // 200 leave 650 a side, of which a factor of 0.5 takes 325.
    const double side = (width - limited(notchWidth, 0, width)) / 2;
    return {flankFactor(factorLeft) * side, flankFactor(factorRight) * side};
}

double leftShare(const Flanks &flanks)
{
    const double total = flanks.left + flanks.right;
    // Besides avoiding a division by zero, this gives an even share when the total is negative, as
    // rowFlanks can return for a narrow row.
    return total > 0 ? flanks.left / total : 0.5;
}

double flankEquivalent(double screenWidth, double notchWidth, double factor)
{
    const double width = usableWidth(screenWidth);
    const double notch = limited(notchWidth, 0, width);
    const double side = (width - notch) / 2;
    // The notch fills the whole width, so there is no room to divide by; the answer is the lowest
    // per-side factor.
    if (side <= 0)
        return 0.05;
    // On a width of 1500 with a notch of 200, a factor of 0.4 makes a row of 600 and flanks of
    // 200, which is 200 / 650 or about 0.31 of each side's room.
    const double flank = std::max((widthFactor(factor) * width - notch) / 2, 0.0);
    return flankFactor(flank / side);
}

double symmetricFlank(double rowWidth, double notchWidth, bool simulated)
{
    const double pad = simulated ? simulatedIslandPad : 0;
    const double cover = simulated ? 0 : notchCornerCover;
    // Each subtraction is held at zero by itself. A simulated row of 600 around an island of 240
    // gives (600 - 20 - 240) / 2 = 170; a real notch of 200 in the same row gives 8 + 400 / 2 =
    // 208.
    const double span = std::max(std::max(rowWidth - pad, 0.0) - std::max(notchWidth, 0.0), 0.0);
    return cover + span / 2;
}

double defaultWidthFactor(double screenWidth, double notchWidth, bool simulated)
{
    const double width = usableWidth(screenWidth);
    const double factor = SettingsKeys::fennerwhiskIslandFactor().defaultValue();
    const double notch = limited(notchWidth, 0, width);
    if (symmetricFlank(factor * width, notch, simulated) >= minimumDefaultFlank)
        return factor;
    // The row that gives each flank the least width: the notch, the island's own room and
    // two flanks.
    const double pad = simulated ? simulatedIslandPad : 0;
    const double cover = simulated ? 0 : notchCornerCover;
    // symmetricFlank solved for the row width. A real notch of 200 needs 200 + 2 * (150 - 8) = 484
    // points, and putting 484 back gives 8 + 284 / 2 = 150.
    const double row = notch + pad + 2 * (minimumDefaultFlank - cover);
    // On a screen too narrow for that row the factor stops at 1, and the flanks stay below the
    // minimum.
    return std::clamp(row / width, factor, 1.0);
}

double symmetricFactor(const ScreenInfo &screen)
{
    // A stored factor skips the widening for narrow screens, so a small chosen width is kept down
    // to the 0.2 limit.
    const std::optional<double> chosen = storedIslandFactor();
    if (chosen)
        return widthFactor(*chosen);
    return defaultWidthFactor(screen.frame.width(), NotchGeometry::notchWidthPt(screen),
                              SimulatedNotch::isActive(screen));
}

Flanks rowFlanks(const ScreenInfo &screen)
{
    using namespace SettingsKeys;
    const double width = usableWidth(screen.frame.width());
    const double notch = limited(NotchGeometry::notchWidthPt(screen), 0, width);
    // The two layouts measure differently: the per-side factors apply to the room beside the
    // notch, the symmetric factor to the full screen width, notch included.
    if (Prefs::value(fennerwhiskWidthAsymmetric()))
        return flanks(width, notch, Prefs::value(fennerwhiskIslandFactorLeft()),
                      Prefs::value(fennerwhiskIslandFactorRight()));
    // A plain half of the rest, without the pad or corner cover that symmetricFlank counts. With a
    // width of 1500, a factor of 0.2 and a notch of 400 it is (300 - 400) / 2 = -50.
    const double side = (symmetricFactor(screen) * width - notch) / 2;
    return {side, side};
}

} // namespace IslandLayout

NotchGeometry::NotchGeometry(QObject *parent) : QObject(parent)
{ }

double NotchGeometry::notchWidthPt(const ScreenInfo &screen)
{
    // Asked first, so an island drawn over a real housing uses this width and not the housing's. A
    // screen 1200 wide gives 192, one of 800 is raised from 128 to 140, and one of 1920 is cut
    // from 307.2 to 240.
    if (SimulatedNotch::isActive(screen))
        return std::clamp(screen.frame.width() * 0.16, 140.0, 240.0);
    const double left = screen.auxiliaryLeftWidth();
    const double right = screen.auxiliaryRightWidth();
    // The housing is whatever lies between the two usable areas beside it.
    if (std::max(left, right) > 0)
        return std::max(screen.frame.width() - left - right, 0.0);
    // A housing without reported areas: the common laptop notch.
    return hasHousing(screen) ? 281.0 : 0.0;
}

NotchGeometry::Values NotchGeometry::measure(const ScreenInfo &screen)
{
    using namespace SettingsKeys;
    Values values;
    values.hasNotch = hasHousing(screen);
    values.isSimulated = SimulatedNotch::isActive(screen);
    values.screenFrame = screen.frame;
    values.notchHeight = hasHousing(screen) ? screen.safeAreaTop : 0;
    values.auxiliaryLeftWidth = screen.auxiliaryLeftWidth();
    values.auxiliaryRightWidth = screen.auxiliaryRightWidth();
    values.notchWidth = notchWidthPt(screen);
    values.backingScale = screen.devicePixelRatio;
    values.islandHeight = NotchCalibration::islandHeightPt(screen);
    values.flanks = IslandLayout::rowFlanks(screen);
    // Derived from the flanks just set above, so it has to come after them.
    values.leftShare = IslandLayout::leftShare(values.flanks);
    return values;
}

void NotchGeometry::update(const ScreenInfo &screen)
{
    const Values values = measure(screen);
    // Logged before the comparison, so a measurement that changes nothing still leaves a line.
    qCDebug(Log::notchGeom()).noquote()
        << u"screen frame=%1 visibleFrame=%2 safeAreaTop=%3 auxLeft=%4 auxRight=%5 notchWidth=%6"_s.arg(
               describe(screen.frame), describe(screen.availableFrame), NumberFormat::fixed(screen.safeAreaTop, 2),
               NumberFormat::fixed(values.auxiliaryLeftWidth, 2), NumberFormat::fixed(values.auxiliaryRightWidth, 2),
               NumberFormat::fixed(values.notchWidth, 2));
    // Repeated relayouts with equal values end here, which spares the views a redraw.
    if (values == m_values)
        return;
    // Stored before the signal, so a directly connected slot that reads the accessors gets the new
    // values.
    m_values = values;
    Q_EMIT changed();
}
