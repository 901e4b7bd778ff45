#include "core/chart/momentum_scroller.h"

#include "core/chart/chart_math.h"

#include <cmath>

namespace {

constexpr qint64 framesPerSecond = 120;

// The delay before frame n + 1, in whole milliseconds, so that frames land at n / 120 s.
std::chrono::milliseconds frameDelay(qint64 frame)
{
    return std::chrono::milliseconds((frame + 1) * 1000 / framesPerSecond - frame * 1000 / framesPerSecond);
}

} // namespace

MomentumScroller::MomentumScroller(Clock &clock, QObject *parent) : QObject(parent), m_clock(clock)
{ }

MomentumScroller::~MomentumScroller()
{
    stop();
}

void MomentumScroller::start(double velocity, TickHandler onTick, EdgeTest isAtEdge)
{
    stop();
    // Slow releases, and anything that is not a number, do not glide.
    if (!(std::abs(velocity) > stopThreshold) || !std::isfinite(velocity) || !onTick || !isAtEdge)
        return;
    m_velocity = velocity;
    m_lastTick = m_clock.monotonicNow();
    m_onTick = std::move(onTick);
    m_isAtEdge = std::move(isAtEdge);
    m_moving = true;
    m_frame = 0;
    armTimer();
}

void MomentumScroller::stop()
{
    ++m_generation;
    m_timer.cancel();
    m_timer = {};
    m_timerArmed = false;
    m_moving = false;
    m_lastTick.reset();
    m_velocity = 0;
    m_onTick = nullptr;
    m_isAtEdge = nullptr;
}

void MomentumScroller::tick()
{
    if (!m_moving)
        return;
    const auto now = m_clock.monotonicNow();
    const double dt = std::chrono::duration<double>(now - m_lastTick.value_or(now)).count();
    m_lastTick = now;
    // A frame with no elapsed time yields (0, 0): the step is 0 and the glide ends below.
    const auto step = FullscreenChartMath::momentumStep(m_velocity, dt, friction);
    m_velocity = step.velocity;

    // The callbacks may stop or restart the glide, which replaces the members; run them from
    // locals and put them back only when this glide goes on.
    const quint64 generation = m_generation;
    TickHandler onTick = std::move(m_onTick);
    EdgeTest isAtEdge = std::move(m_isAtEdge);
    onTick(step.deltaSeconds);
    if (generation != m_generation)
        return;
    if (std::abs(m_velocity) < stopThreshold) {
        stop();
        return;
    }
    const bool blocked = isAtEdge();
    if (generation != m_generation)
        return;
    if (blocked) {
        stop();
        return;
    }
    m_onTick = std::move(onTick);
    m_isAtEdge = std::move(isAtEdge);
}

void MomentumScroller::armTimer()
{
    m_timerArmed = true;
    m_timer = m_clock.singleShot(frameDelay(m_frame++), this, [this] { onTimer(); });
}

void MomentumScroller::onTimer()
{
    m_timerArmed = false;
    m_timer = {};
    tick();
    // A callback that restarted the glide has armed its own timer already.
    if (m_moving && !m_timerArmed)
        armTimer();
}
