#pragma once

#include "core/platform/clock.h"

#include <QObject>

#include <chrono>
#include <functional>
#include <optional>

// Keeps a pan gliding after the pointer lets go and slows it down smoothly. It knows nothing of
// charts: it holds a velocity (units of the caller's axis per second), runs a frame timer of
// about 120 Hz on the injected clock, hands each frame's distance to a callback, and stops
// itself once the speed is spent or the caller reports that the motion is blocked.
//
// The decay is exponential in real time, independent of the frame rate: 5 % of the speed is
// left after one second, so a release at speed v travels about v / ln 20 in all.
class MomentumScroller final : public QObject
{
    Q_OBJECT

public:
    // Receives the distance to move in this frame (velocity × seconds).
    using TickHandler = std::function<void(double distance)>;
    // Answers true when the motion cannot go on.
    using EdgeTest = std::function<bool()>;

    // Fraction of the speed left after one second.
    static constexpr double friction = 0.05;
    // Speed at or below which a release does not glide, and below which a glide ends.
    static constexpr double stopThreshold = 1.0;

    explicit MomentumScroller(Clock &clock, QObject *parent = nullptr);
    ~MomentumScroller() override;

    // Starts a glide after stopping any current one; a speed of magnitude 1 or less starts
    // nothing. The callbacks are held until the glide ends.
    void start(double velocity, TickHandler onTick, EdgeTest isAtEdge);
    // Ends any glide at once: no further onTick calls.
    void stop();

    // One frame: what the timer runs. Public so tests can step a glide frame by frame; does
    // nothing while idle.
    void tick();

    bool isMoving() const { return m_moving; }
    double velocity() const { return m_velocity; }

private:
    void armTimer();
    void onTimer();

    Clock &m_clock;
    Clock::Timer m_timer;
    bool m_timerArmed = false;
    bool m_moving = false;
    double m_velocity = 0;
    std::optional<std::chrono::milliseconds> m_lastTick;
    // Frames since start, to spread 1/120 s over whole milliseconds (8, 8, 9, 8, 8, 9, …).
    qint64 m_frame = 0;
    // Bumped by every stop(), so a callback that stops or restarts the glide is noticed.
    quint64 m_generation = 0;
    TickHandler m_onTick;
    EdgeTest m_isAtEdge;
};
