/*
 * Supplies the texts, choices and number formats of the motion settings, and reads and writes the
 * four stored values behind them. The object has no state: getters ask Prefs on every call, and
 * the setters can be const because they change only the store. Numbers pass through clampTo() on
 * the way in, but stored values are returned as they are, so the formatting has to cope with
 * values outside the slider's range.
 */
#include "ui/settings/motion/motion_pane_model.h"

#include "core/models/settings_keys.h"

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;
using namespace SettingsKeys;

namespace {

// A slider's value for a typed-in number: within the scale's range; NaN is refused.
std::optional<double> clampTo(const SliderScale &scale, double value)
{
    // std::clamp would hand NaN back unchanged, because every comparison with it is false, and it
    // would then be stored. Infinities need no such check; they end up at the minimum or maximum.
    if (std::isnan(value))
        return std::nullopt;
    return std::clamp(value, scale.minimum, scale.maximum);
}

} // namespace

QString MotionPaneModel::header()
{
    return u"Motion"_s;
}

QString MotionPaneModel::footer()
{
    return u"Sets the news marquee speed — and the ticker marquee when Display mode is Marquee. Both share one speed "
           "so they scroll in lock-step (no motion sickness). Lower the frame rate if scrolling looks choppy on an "
           "older or busy machine; 120 fps is smoothest on high-refresh displays."_s;
}

QString MotionPaneModel::speedTitle()
{
    return u"Scroll speed"_s;
}

QString MotionPaneModel::smoothnessTitle()
{
    return u"Smoothness"_s;
}

QString MotionPaneModel::pauseTitle()
{
    return u"Pause while hovering"_s;
}

QString MotionPaneModel::pauseCaption()
{
    return u"Stop the scroll when the cursor is over a strip, so you can read or click a headline. While paused, the "
           "scroll wheel scrubs both strips forward/backward."_s;
}

QString MotionPaneModel::scrubTitle()
{
    return u"Scrub speed"_s;
}

QList<MotionPaneModel::FrameRateEntry> MotionPaneModel::frameRateEntries()
{
    return {{30, u"30 fps · best performance"_s}, {60, u"60 fps · balanced"_s}, {120, u"120 fps · smoothest"_s}};
}

// Returns a position in frameRateEntries(), not a rate: a stored 60 gives 1, a stored 45 gives
// nothing.
std::optional<int> MotionPaneModel::selectedFrameRate() const
{
    const qint64 stored = Prefs::value(fennerwhiskMarqueeFPS());
    const QList<FrameRateEntry> entries = frameRateEntries();
    for (int i = 0; i < entries.size(); ++i) {
        if (entries[i].fps == stored)
            return i;
    }
    return std::nullopt;
}

// Takes a position too: 2 stores 120. Anything out of range, such as -1 for no selection, leaves
// the setting alone.
void MotionPaneModel::chooseFrameRate(int entry) const
{
    const QList<FrameRateEntry> entries = frameRateEntries();
    if (entry < 0 || entry >= entries.size())
        return;
    Prefs::setValue(fennerwhiskMarqueeFPS(), entries[entry].fps);
}

double MotionPaneModel::speed() const
{
    return Prefs::value(fennerwhiskMarqueeSpeed());
}

// A speed of 300 is stored as 250 and one of 1 as 4; NaN leaves the old value in place.
void MotionPaneModel::setSpeed(double pointsPerSecond) const
{
    if (const auto value = clampTo(speedScale, pointsPerSecond))
        Prefs::setValue(fennerwhiskMarqueeSpeed(), *value);
}

bool MotionPaneModel::pauseOnHover() const
{
    return Prefs::value(fennerwhiskPauseOnHover());
}

void MotionPaneModel::setPauseOnHover(bool on) const
{
    Prefs::setValue(fennerwhiskPauseOnHover(), on);
}

double MotionPaneModel::scrubSensitivity() const
{
    return Prefs::value(fennerwhiskScrubSensitivity());
}

// Works like setSpeed() with the scrub range: 10 is stored as 6.0 and 0 as 0.25.
void MotionPaneModel::setScrubSensitivity(double factor) const
{
    if (const auto value = clampTo(scrubScale, factor))
        Prefs::setValue(fennerwhiskScrubSensitivity(), *value);
}

QString MotionPaneModel::speedText(double pointsPerSecond)
{
    // NaN and infinities are shown as 0. Limiting the rest to ±1e15 keeps the cast to qint64
    // within its range, since converting a larger double than it can hold is undefined. So 10.9
    // reads "10 pt/s", and -0.5 reads "0 pt/s".
    const double whole = std::isfinite(pointsPerSecond) ? std::trunc(pointsPerSecond) : 0.0;
    return QString::number(qint64(std::clamp(whole, -1e15, 1e15))) + u" pt/s"_s;
}

QString MotionPaneModel::scrubText(double factor)
{
    // Fixed notation in the C locale, as a printf "%.2f" would write it.
    return QString::number(factor, 'f', 2) + u"×"_s;
}
