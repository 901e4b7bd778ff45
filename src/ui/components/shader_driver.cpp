/*
 * Runs the timer that animates the shader backgrounds and stops it whenever no new frame is
 * needed. Changes in island visibility, marquee flags, settings or reduced motion all lead to
 * update(), which weighs them together and starts, stops or retimes the timer. While it runs,
 * tick() samples the wall clock and emits frame(). A changed look travels separately through
 * lookChanged(), which can fire while the timer stands still.
 */
#include "ui/components/shader_driver.h"

#include "core/models/settings_keys.h"
#include "core/prefs/observation.h"

#include <QMetaObject>

ShaderDriver::ShaderDriver(std::function<bool()> reduceMotion, Clock &clock, QObject *parent)
    : QObject(parent)
    , m_reduceMotionSource(std::move(reduceMotion))
    , m_clock(clock)
    , m_timer(new QTimer(this))
    , m_time(ShaderBackground::timeAt(clock.wallNow()))
{
    m_timer->setTimerType(Qt::PreciseTimer);
    connect(m_timer, &QTimer::timeout, this, &ShaderDriver::tick);
    // Asked here so that the first update() does not report the starting answer as a change.
    m_reduceMotion = m_reduceMotionSource && m_reduceMotionSource();
    m_look = ShaderLook::fromSettings();
    m_frameRate = ShaderBackground::frameRate(Prefs::value(SettingsKeys::fennerwhiskMarqueeFPS()));

    using namespace SettingsKeys;
    // Settings may be written from inside another observer's callback: act afterwards, from
    // the event loop, and not at all once this driver is gone.
    m_settings = Prefs::observe(
        {&fennerwhiskShaderEnabled(), &fennerwhiskShaderStyle(), &fennerwhiskShaderColor(), &fennerwhiskMarqueeFPS()},
        {}, [this] { QMetaObject::invokeMethod(this, &ShaderDriver::readSettings, Qt::QueuedConnection); });
}

ShaderDriver::~ShaderDriver() = default;

void ShaderDriver::setIslandVisible(QObject *island, bool visible)
{
    if (!island)
        return;
    if (visible && !m_islands.contains(island)) {
        // destroyed is emitted from the QObject destructor, so the handler uses the pointer only
        // as a key.
        m_islands.insert(island, connect(island, &QObject::destroyed, this, [this, island] {
                             m_islands.remove(island);
                             update();
                         }));
    } else if (!visible) {
        const auto found = m_islands.constFind(island);
        if (found == m_islands.cend())
            return;
        // Without this, each hide and show of an island would leave one more destroyed handler
        // behind.
        disconnect(*found);
        m_islands.erase(found);
    }
    update();
}

void ShaderDriver::setMarqueePaused(bool paused)
{
    m_paused = paused;
    update();
}

void ShaderDriver::setMarqueeSuspended(bool suspended)
{
    m_suspended = suspended;
    update();
}

void ShaderDriver::reduceMotionChanged()
{
    update();
}

void ShaderDriver::readSettings()
{
    const ShaderLook look = ShaderLook::fromSettings();
    // Compared before m_look is overwritten; update() must then see the new look, whose enabled
    // flag helps decide whether to run.
    const bool changed = !(look == m_look);
    m_look = look;
    m_frameRate = ShaderBackground::frameRate(Prefs::value(SettingsKeys::fennerwhiskMarqueeFPS()));
    update();
    if (changed)
        Q_EMIT lookChanged();
}

void ShaderDriver::update()
{
    const bool reduce = m_reduceMotionSource && m_reduceMotionSource();
    const bool reduceChanged = reduce != m_reduceMotion;
    m_reduceMotion = reduce;

    const bool run = !m_islands.isEmpty() && m_look.enabled && !m_reduceMotion && !m_paused && !m_suspended;
    // In whole milliseconds: 30 frames per second give 33, 15 give 67.
    const int interval = qRound(1000.0 / m_frameRate);
    if (!run) {
        m_timer->stop();
    } else if (!m_timer->isActive()) {
        m_timer->start(interval);
        // Show where the wall clock is now rather than wait a whole interval.
        tick();
    } else if (m_timer->interval() != interval) {
        // Only a running timer is retimed here; a rate changed while stopped takes effect at the
        // next start.
        m_timer->start(interval);
    }
    if (reduceChanged)
        Q_EMIT lookChanged();
}

void ShaderDriver::tick()
{
    m_time = ShaderBackground::timeAt(m_clock.wallNow());
    Q_EMIT frame();
}
