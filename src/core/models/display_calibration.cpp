#include "core/models/display_calibration.h"

#include "core/models/notch_geometry.h"
#include "core/models/settings_keys.h"

#include <algorithm>
#include <cmath>

namespace NotchCalibration {

namespace {

// Whole pixels of a bound, kept where a double still counts every integer (±2^53).
qint64 wholePixels(double pixels)
{
    constexpr double exact = 9007199254740992.0;
    return std::isnan(pixels) ? 0 : static_cast<qint64>(std::clamp(pixels, -exact, exact));
}

// Points to device pixels, half away from zero; nothing when the result is not a 64-bit integer.
std::optional<qint64> toPixels(double points, double scale)
{
    const double pixels = std::round(points * scale);
    // -2^63 is exact in a double; 2^63 is the first value past the largest integer.
    constexpr double limit = 9223372036854775808.0;
    if (!(pixels >= -limit && pixels < limit))
        return std::nullopt;
    return static_cast<qint64>(pixels);
}

} // namespace

CalibData data(const ScreenInfo &screen)
{
    if (screen.stableKey.isEmpty())
        return {};
    const auto stored = Prefs::value(SettingsKeys::fennerwhiskCalibByDisplay()).value(screen.stableKey);
    if (stored == CalibData{})
        return {};
    return bounded(stored, screen, baseHeightPt(screen));
}

void setData(const CalibData &data, const ScreenInfo &screen)
{
    if (screen.stableKey.isEmpty())
        return;
    // Edited in its stored form, so an entry this version cannot read is not lost on the way.
    const auto &key = SettingsKeys::fennerwhiskCalibByDisplay();
    UserDefaults suite = key.suite();
    const QVariant object = suite.object(key.name());
    QVariantMap entries = object.typeId() == QMetaType::QVariantMap ? object.toMap() : QVariantMap();
    if (data == CalibData{})
        entries.remove(screen.stableKey);
    else
        entries.insert(screen.stableKey, Prefs::toSerializable(data));
    suite.set(entries, key.name());
}

double baseHeightPt(const ScreenInfo &screen)
{
    if (SimulatedNotch::isActive(screen))
        return SimulatedNotch::heightPt(screen);
    const double scale = screen.scale();
    const double housing = screen.safeAreaTop > 0 ? screen.safeAreaTop : 0;
    return (std::round(housing * scale) + 1) / scale;
}

double islandHeightPt(const ScreenInfo &screen)
{
    return baseHeightPt(screen) + double(data(screen).heightPx) / screen.scale();
}

CalibData bounded(const CalibData &stored, const ScreenInfo &screen, double baseHeightPt)
{
    const double scale = screen.scale();
    // The strip keeps at least one device pixel: height + base · scale ≥ 1.
    const qint64 minHeight = wholePixels(std::ceil(1 - baseHeightPt * scale));
    const qint64 maxHeight = std::max(wholePixels(std::floor(screen.frame.height() * scale / 2)), minHeight);
    const qint64 maxX = std::max(wholePixels(std::floor(screen.frame.width() * scale)), qint64(0));
    const qint64 maxY = std::max(wholePixels(std::floor(screen.frame.height() * scale)), qint64(0));
    return {std::clamp(stored.heightPx, minHeight, maxHeight), std::clamp(stored.offsetXPx, -maxX, maxX),
            std::clamp(stored.offsetYPx, -maxY, maxY)};
}

CalibData fromLegacy(double offsetX, double offsetY, double height, double scale)
{
    return {toPixels(height, scale).value_or(0), toPixels(offsetX, scale).value_or(0),
            toPixels(offsetY, scale).value_or(0)};
}

void migrateLegacyIfNeeded(const QList<ScreenInfo> &screens, const std::optional<ScreenInfo> &mainScreen)
{
    using namespace SettingsKeys;
    if (!Prefs::value(fennerwhiskCalibByDisplay()).isEmpty())
        return;
    const double x = Prefs::value(fennerwhiskCalibOffsetX());
    const double y = Prefs::value(fennerwhiskCalibOffsetY());
    const double h = Prefs::value(fennerwhiskCalibHeight());
    if (x == 0 && y == 0 && h == 0)
        return;

    const auto notched =
        std::find_if(screens.cbegin(), screens.cend(), [](const ScreenInfo &screen) { return screen.safeAreaTop > 0; });
    const std::optional<ScreenInfo> target = notched != screens.cend() ? std::optional(*notched) : mainScreen;
    if (!target)
        return;

    // A value that cannot be converted moves as 0; the legacy settings are cleared all the same,
    // so a damaged value cannot make this run again on every launch.
    setData(fromLegacy(x, y, h, target->scale()), *target);
    Prefs::setValue(fennerwhiskCalibOffsetX(), 0.0);
    Prefs::setValue(fennerwhiskCalibOffsetY(), 0.0);
    Prefs::setValue(fennerwhiskCalibHeight(), 0.0);
}

} // namespace NotchCalibration
