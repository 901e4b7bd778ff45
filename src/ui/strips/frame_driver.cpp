#include "ui/strips/frame_driver.h"

#include "core/models/settings_keys.h"
#include "core/prefs/observation.h"
#include "core/services/power_monitor.h"
#include "ui/strips/marquee_clock.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace {

constexpr int batteryFrameCap = 30;

} // namespace

FrameDriver::FrameDriver(MarqueeClock &clock, PowerMonitor &power, QObject *parent)
    : QObject(parent), m_clock(clock), m_power(power), m_setting(Prefs::value(SettingsKeys::fennerwhiskMarqueeFPS()))
{
    m_timer.setTimerType(Qt::PreciseTimer);
    m_timer.setSingleShot(true);
    m_interval = frameInterval(framesPerSecond());
    m_timer.setInterval(m_interval);
    connect(&m_timer, &QTimer::timeout, this, &FrameDriver::deliver);
    connect(&m_clock, &MarqueeClock::pausedChanged, this, [this](bool paused) {
        reconsider();
        if (paused)
            stillFrame();
    });
    connect(&m_clock, &MarqueeClock::suspendedChanged, this, &FrameDriver::reconsider);
    connect(&m_clock, &MarqueeClock::scrubOffsetChanged, this, &FrameDriver::stillFrame);
    connect(&m_power, &PowerMonitor::onBatteryChanged, this, &FrameDriver::reconsider);
    m_settingObservation =
        Prefs::observe(SettingsKeys::fennerwhiskMarqueeFPS(), {}, [this](const Prefs::KeyChange<qint64> &change) {
            m_setting = change.newValue;
            reconsider();
        });
}

FrameDriver::~FrameDriver()
{
    // Requests that outlive the driver must not reach back into it.
    for (Wish *wish : std::as_const(m_wishes))
        wish->active = false;
}

FrameDriver &FrameDriver::shared()
{
    // Lives as long as the process.
    static FrameDriver *const driver = new FrameDriver(MarqueeClock::shared(), PowerMonitor::shared());
    return *driver;
}

int FrameDriver::framesPerSecond(qint64 setting, bool onBattery)
{
    if (setting < 1)
        return 1;
    const qint64 capped = onBattery ? std::min<qint64>(setting, batteryFrameCap) : setting;
    return int(std::min<qint64>(capped, 1000));
}

std::chrono::milliseconds FrameDriver::frameInterval(int framesPerSecond)
{
    return std::chrono::milliseconds(qint64(std::ceil(1000.0 / std::max(framesPerSecond, 1))));
}

int FrameDriver::framesPerSecond() const
{
    return framesPerSecond(m_setting, m_power.onBattery());
}

FrameDriver::Request FrameDriver::request(Kind kind)
{
    return Request(*this, kind);
}

void FrameDriver::setWanted(Wish *wish, bool wanted)
{
    if (wanted)
        m_wishes.append(wish);
    else
        m_wishes.removeOne(wish);
    // The rows that ask have changed, and with them perhaps when the next frame is due.
    m_timer.stop();
    reconsider();
}

void FrameDriver::reconsider()
{
    const bool suspended = m_clock.isSuspended();
    const auto wanted = [this](Kind kind) {
        return std::any_of(m_wishes.cbegin(), m_wishes.cend(), [kind](const Wish *wish) { return wish->kind == kind; });
    };
    const bool run = !suspended && ((wanted(Kind::Marquee) && !m_clock.isPaused()) || wanted(Kind::Animation));
    const std::chrono::milliseconds interval = frameInterval(framesPerSecond());
    const bool newRate = interval != m_interval;
    m_interval = interval;
    if (!run)
        m_timer.stop();
    else if (!m_timer.isActive() || newRate)
        schedule();
}

void FrameDriver::schedule()
{
    m_timer.start(std::max(m_interval, delayToNextMove()));
}

void FrameDriver::deliver()
{
    Q_EMIT frame();
    // A frame's handlers may have stopped or restarted the timer already.
    if (!m_timer.isActive())
        reconsider();
}

std::chrono::milliseconds FrameDriver::delayToNextMove() const
{
    // Anything without a known next move is served at the full rate.
    if (m_clock.isPaused())
        return {};
    double soonest = std::numeric_limits<double>::infinity();
    for (const Wish *wish : m_wishes) {
        if (wish->kind != Kind::Marquee || !wish->nextMove)
            return {};
        soonest = std::min(soonest, wish->nextMove(m_clock.effectiveTime()));
    }
    // A row that never moves again still gets a frame now and then: cheap, and safe should its
    // answer be wrong.
    constexpr double longest = 1.0;
    const double seconds = std::clamp(soonest - m_clock.effectiveTime(), 0.0, longest);
    // A millisecond late, so the frame lands past the step rather than just before it. The
    // marquee clock runs with the wall clock while the marquees move.
    // (Rounding is forgiving by a microsecond, the clock's arithmetic being in seconds.)
    return std::chrono::milliseconds(qint64(std::ceil(seconds * 1000 - 1e-3)) + 1);
}

void FrameDriver::stillFrame()
{
    const bool marquee =
        std::any_of(m_wishes.cbegin(), m_wishes.cend(), [](const Wish *wish) { return wish->kind == Kind::Marquee; });
    if (marquee && !m_clock.isSuspended())
        Q_EMIT frame();
}

FrameDriver::Request::Request(FrameDriver &driver, Kind kind)
    : m_driver(&driver), m_wish(std::make_unique<Wish>(Wish{kind, false, {}}))
{ }

FrameDriver::Request::~Request()
{
    setActive(false);
}

FrameDriver::Request::Request(Request &&other) noexcept = default;

FrameDriver::Request &FrameDriver::Request::operator=(Request &&other) noexcept
{
    if (this != &other) {
        setActive(false);
        m_driver = std::move(other.m_driver);
        m_wish = std::move(other.m_wish);
    }
    return *this;
}

void FrameDriver::Request::setActive(bool active)
{
    if (!m_wish || active == m_wish->active)
        return;
    if (!m_driver) { // the driver is gone: there is nothing left to ask
        m_wish->active = false;
        return;
    }
    m_wish->active = active;
    m_driver->setWanted(m_wish.get(), active);
}

void FrameDriver::Request::setNextMove(std::function<double(double time)> nextMove)
{
    if (!m_wish)
        return;
    m_wish->nextMove = std::move(nextMove);
    movesChanged();
}

void FrameDriver::Request::movesChanged()
{
    // The next frame may now be due sooner, or later.
    if (m_wish && m_wish->active && m_driver && m_driver->isRunning())
        m_driver->schedule();
}
