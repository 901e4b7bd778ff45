#pragma once

#include <QObject>
#include <QPointer>

#include <optional>

class Clock;
class QDateTime;

// The one clock that every scrolling marquee reads. A row's offset is a pure function of this
// clock's time, so both flanks of the notch and the strips of every display move in lock-step;
// pausing, scrubbing and suspending happen here, once, for all of them.
//
// Times are seconds since 1 January 2001, 00:00 UTC. The clock's time is the wall time less
// the time spent paused, plus what the scroll wheel has scrubbed: while paused it stands
// still, and after a pause it carries on from where it stopped instead of jumping ahead.
// Neither the paused total nor the scrub offset is ever reset.
//
// Pausing belongs to whoever asked for it: each hovered strip holds a HoverPause, and the
// marquees run again once no strip holds one. A strip that is hidden or destroyed while the
// pointer is over it gives its pause back, so a marquee never stays frozen behind a full-screen
// app or a rebuilt panel.
class MarqueeClock : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool paused READ isPaused NOTIFY pausedChanged)
    Q_PROPERTY(bool suspended READ isSuspended WRITE setSuspended NOTIFY suspendedChanged)
    Q_PROPERTY(double scrubOffset READ scrubOffset NOTIFY scrubOffsetChanged)
public:
    class HoverPause;

    // Reads wall time from `clock`.
    explicit MarqueeClock(Clock &clock, QObject *parent = nullptr);

    // The program's clock over the system clock; created on first use, alive for the rest of
    // the process. Main thread only.
    static MarqueeClock &shared();

    static double secondsSinceReference(const QDateTime &instant);
    // The injected clock's wall time, in seconds since the reference date.
    double now() const;

    // The clock's time at wall time `now`.
    double effectiveTime(double now) const;
    double effectiveTime() const { return effectiveTime(now()); }

    // Some strip holds a pause.
    bool isPaused() const { return m_holders > 0; }
    // The panels are hidden: redraws stop, time runs on.
    bool isSuspended() const { return m_suspended; }
    void setSuspended(bool suspended);

    double scrubOffset() const { return m_scrubOffset; }
    double accumulatedPaused() const { return m_accumulatedPaused; }
    // Wall time at which the current pause began; none while running.
    std::optional<double> pauseStartedAt() const { return m_pauseStartedAt; }

    // Moves the paused marquees by a scroll-wheel delta; does nothing while they run. A
    // positive delta moves the content to the left. The scrub sensitivity and marquee speed
    // settings are read at the moment of the call.
    void scrub(double scrollDelta);
    // Seconds of clock time for a wheel delta: a marquee running at `marqueeSpeed` moves by
    // delta × sensitivity points. Speeds below 1 divide by 1; a result that is not finite
    // counts as no movement.
    static double scrubSeconds(double scrollDelta, double sensitivity, double marqueeSpeed);

Q_SIGNALS:
    void pausedChanged(bool paused);
    void suspendedChanged(bool suspended);
    void scrubOffsetChanged(double scrubOffset);

private:
    void hold(double now);
    void release(double now);

    Clock &m_clock;
    int m_holders = 0;
    bool m_suspended = false;
    double m_scrubOffset = 0;
    double m_accumulatedPaused = 0;
    std::optional<double> m_pauseStartedAt;
};

// One strip's claim on the pause: hold() when the pointer enters (and pause-on-hover is on),
// release() when it leaves or the strip is hidden; destroying it releases as well. Holding or
// releasing twice changes nothing, so a leave without an enter is harmless. Move-only; a
// default-constructed one belongs to no clock and does nothing.
class MarqueeClock::HoverPause
{
public:
    HoverPause() = default;
    explicit HoverPause(MarqueeClock &clock);
    ~HoverPause();
    HoverPause(HoverPause &&other) noexcept;
    HoverPause &operator=(HoverPause &&other) noexcept;
    HoverPause(const HoverPause &) = delete;
    HoverPause &operator=(const HoverPause &) = delete;

    void hold();
    void hold(double now);
    void release();
    void release(double now);
    bool isHeld() const { return m_held; }

private:
    QPointer<MarqueeClock> m_clock;
    bool m_held = false;
};
