#include "ui/strips/frame_driver.h"

#include "core/models/settings_keys.h"
#include "core/prefs/observation.h"
#include "core/services/power_monitor.h"
#include "ui/strips/marquee_clock.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

constexpr int batteryFrameCap = 30;

} // namespace

FrameDriver::FrameDriver(MarqueeClock &clock, PowerMonitor &power, QObject *parent)
    : QObject(parent), m_clock(clock), m_power(power), m_setting(Prefs::value(SettingsKeys::fennerwhiskMarqueeFPS()))
{
    m_timer.setTimerType(Qt::PreciseTimer);
    m_timer.setInterval(frameInterval(framesPerSecond()));
    connect(&m_timer, &QTimer::timeout, this, &FrameDriver::frame);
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

FrameDriver::~FrameDriver() = default;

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

void FrameDriver::setWanted(Kind kind, bool wanted)
{
    int &count = kind == Kind::Marquee ? m_marquees : m_animations;
    count += wanted ? 1 : -1;
    reconsider();
}

void FrameDriver::reconsider()
{
    const bool suspended = m_clock.isSuspended();
    const bool run = (m_marquees > 0 && !m_clock.isPaused() && !suspended) || (m_animations > 0 && !suspended);
    const std::chrono::milliseconds wantedInterval = frameInterval(framesPerSecond());
    if (m_timer.intervalAsDuration() != wantedInterval)
        m_timer.setInterval(wantedInterval);
    if (run && !m_timer.isActive())
        m_timer.start();
    else if (!run && m_timer.isActive())
        m_timer.stop();
}

void FrameDriver::stillFrame()
{
    if (m_marquees > 0 && !m_clock.isSuspended())
        Q_EMIT frame();
}

FrameDriver::Request::Request(FrameDriver &driver, Kind kind) : m_driver(&driver), m_kind(kind)
{ }

FrameDriver::Request::~Request()
{
    setActive(false);
}

FrameDriver::Request::Request(Request &&other) noexcept
    : m_driver(std::move(other.m_driver)), m_kind(other.m_kind), m_active(std::exchange(other.m_active, false))
{ }

FrameDriver::Request &FrameDriver::Request::operator=(Request &&other) noexcept
{
    if (this != &other) {
        setActive(false);
        m_driver = std::move(other.m_driver);
        m_kind = other.m_kind;
        m_active = std::exchange(other.m_active, false);
    }
    return *this;
}

void FrameDriver::Request::setActive(bool active)
{
    if (active == m_active)
        return;
    if (!m_driver) { // the driver is gone: there is nothing left to ask
        m_active = false;
        return;
    }
    m_active = active;
    m_driver->setWanted(m_kind, active);
}
