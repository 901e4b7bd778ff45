/*
 * Turns wall time into the one time all marquees read: it stands still while a strip holds a
 * pause, loses the length of finished pauses and gains whatever was scrubbed. A HoverPause passes
 * on at most one hold until it is released, and the clock counts those holds, so only the first
 * hold and the last release change the pause and announce it. State is written before each signal
 * goes out, so a handler that reads the clock back sees the new values.
 */
#include "ui/strips/marquee_clock.h"

#include "core/models/settings_keys.h"
#include "core/platform/clock.h"

#include <QDateTime>

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

// 2001-01-01T00:00:00Z in milliseconds since 1970.
constexpr qint64 referenceEpochMSecs = 978307200000;

} // namespace

MarqueeClock::MarqueeClock(Clock &clock, QObject *parent) : QObject(parent), m_clock(clock)
{ }

MarqueeClock &MarqueeClock::shared()
{
    static MarqueeClock *const clock = new MarqueeClock(Clock::system()); // lives as long as the process
    return *clock;
}

double MarqueeClock::secondsSinceReference(const QDateTime &instant)
{
    return double(instant.toMSecsSinceEpoch() - referenceEpochMSecs) / 1000.0;
}

double MarqueeClock::now() const
{
    return secondsSinceReference(m_clock.wallNow());
}

double MarqueeClock::effectiveTime(double now) const
{
    // With no earlier pause or scrub, a pause from 100 to 130 reads 100 throughout; at 135 the
    // accumulated 30 gives 105, five seconds on from where the row stopped.
    const double t = m_pauseStartedAt ? *m_pauseStartedAt : now;
    return t - m_accumulatedPaused + m_scrubOffset;
}

void MarqueeClock::setSuspended(bool suspended)
{
    if (suspended == m_suspended)
        return;
    m_suspended = suspended;
    Q_EMIT suspendedChanged(m_suspended);
}

double MarqueeClock::scrubSeconds(double scrollDelta, double sensitivity, double marqueeSpeed)
{
    // A stored speed that is not a number must not poison the offset, which is never reset.
    const double divisor = std::isnan(marqueeSpeed) ? 1.0 : std::max(marqueeSpeed, 1.0);
    // A delta of 10 at sensitivity 2 and speed 40 gives 0.5 seconds, in which the row covers 20
    // points.
    const double seconds = scrollDelta * sensitivity / divisor;
    return std::isfinite(seconds) ? seconds : 0.0;
}

void MarqueeClock::scrub(double scrollDelta)
{
    if (!isPaused())
        return;
    const double seconds = scrubSeconds(scrollDelta, Prefs::value(SettingsKeys::fennerwhiskScrubSensitivity()),
                                        Prefs::value(SettingsKeys::fennerwhiskMarqueeSpeed()));
    if (seconds == 0.0)
        return;
    m_scrubOffset += seconds;
    Q_EMIT scrubOffsetChanged(m_scrubOffset);
}

void MarqueeClock::hold(double now)
{
    if (m_holders++ > 0)
        return; // already paused: the pause counts from its first start
    m_pauseStartedAt = now;
    Q_EMIT pausedChanged(true);
}

void MarqueeClock::release(double now)
{
    // A release without a hold is ignored, so the count cannot drop below zero.
    if (m_holders == 0 || --m_holders > 0)
        return;
    // A wall clock set back during the pause must not run the marquees backwards.
    if (m_pauseStartedAt)
        m_accumulatedPaused += std::max(now - *m_pauseStartedAt, 0.0);
    m_pauseStartedAt.reset();
    Q_EMIT pausedChanged(false);
}

MarqueeClock::HoverPause::HoverPause(MarqueeClock &clock) : m_clock(&clock)
{ }

MarqueeClock::HoverPause::~HoverPause()
{
    release();
}

MarqueeClock::HoverPause::HoverPause(HoverPause &&other) noexcept
    : m_clock(std::move(other.m_clock)), m_held(std::exchange(other.m_held, false))
{ }

MarqueeClock::HoverPause &MarqueeClock::HoverPause::operator=(HoverPause &&other) noexcept
{
    if (this != &other) {
        // This object's own claim goes back first; overwriting it would leave the old clock's
        // count raised and its marquees paused.
        release();
        m_clock = std::move(other.m_clock);
        m_held = std::exchange(other.m_held, false);
    }
    return *this;
}

void MarqueeClock::HoverPause::hold()
{
    if (m_clock)
        hold(m_clock->now());
}

void MarqueeClock::HoverPause::hold(double now)
{
    if (m_held || !m_clock)
        return;
    m_held = true;
    m_clock->hold(now);
}

void MarqueeClock::HoverPause::release()
{
    if (m_clock)
        release(m_clock->now());
    else
        m_held = false; // the clock is gone, and its pause with it
}

void MarqueeClock::HoverPause::release(double now)
{
    if (!m_held)
        return;
    // Cleared before the clock is told, so a pausedChanged handler that comes back here finds
    // nothing left to release.
    m_held = false;
    if (m_clock)
        m_clock->release(now);
}
