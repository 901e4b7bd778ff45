#pragma once

#include "core/platform/clock.h"
#include "ui/components/shader_background.h"

#include <QHash>
#include <QObject>
#include <QTimer>

#include <functional>
#include <memory>

namespace Prefs {
class Observation;
}

// The frame clock of the island backgrounds: one for the whole program, whatever the number
// of screens, so every island shows the same frame.
//
// It ticks (a precise timer at the marquee frame-rate setting held to 15…30 per second) only
// while all of these hold: some island that paints the background is visible, the effect is
// switched on, motion is not reduced, and the marquee clock is neither paused (hover) nor
// suspended (panels hidden). Otherwise it costs no wake-ups at all. The effect's time is the
// wall clock's, not the marquee's: after a stop the picture resumes where the wall clock is.
//
// It follows the shader and frame-rate settings itself; the marquee clock's flags and the
// reduce-motion answer are handed in by their owners.
class ShaderDriver final : public QObject
{
    Q_OBJECT
public:
    // `reduceMotion` is asked whenever the driver decides whether to run; an empty function
    // means motion is never reduced.
    explicit ShaderDriver(std::function<bool()> reduceMotion, Clock &clock = Clock::system(),
                          QObject *parent = nullptr);
    ~ShaderDriver() override;

    // An island is visible and paints the background, or no longer. An island that is
    // destroyed leaves by itself.
    void setIslandVisible(QObject *island, bool visible);
    void setMarqueePaused(bool paused);
    void setMarqueeSuspended(bool suspended);
    // The desktop's animation setting may have changed: ask again.
    void reduceMotionChanged();

    // What the islands paint with: the settings, the last reduce-motion answer and the time
    // of the latest frame (which stands still while the driver does not run).
    const ShaderLook &look() const { return m_look; }
    bool reduceMotion() const { return m_reduceMotion; }
    double time() const { return m_time; }

    bool isRunning() const { return m_timer->isActive(); }
    int frameRate() const { return m_frameRate; }

Q_SIGNALS:
    // A new frame: repaint every visible island.
    void frame();
    // The look changed (settings or reduce motion): repaint every visible island once.
    void lookChanged();

private:
    void readSettings();
    void update();
    void tick();

    std::function<bool()> m_reduceMotionSource;
    Clock &m_clock;
    QTimer *const m_timer; // a child, so that it follows the driver to its thread
    QHash<QObject *, QMetaObject::Connection> m_islands;
    ShaderLook m_look;
    int m_frameRate = 30;
    bool m_reduceMotion = false;
    bool m_paused = false;
    bool m_suspended = false;
    double m_time = 0;
    std::shared_ptr<Prefs::Observation> m_settings; // last: ends before anything it touches
};
