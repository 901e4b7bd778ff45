#pragma once

#include "core/platform/clock.h"

#include <QObject>

#include <chrono>

// The drop-down panel's way in and out: a progress from 0 (gone) to 1 (in place) that runs
// over 0.18 s towards the side it is sent to. It steps on a Clock, so a test moves it with a
// fake one; sent back halfway, it turns round where it stands.
class PanelTransition : public QObject
{
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds duration{180};

    explicit PanelTransition(Clock &clock, QObject *parent = nullptr);
    ~PanelTransition() override;

    // Heads for in place (true) or gone (false); without `animate` it is there at once.
    void setTarget(bool shown, bool animate);
    bool target() const { return m_target; }
    bool isRunning() const { return m_running; }

    // How far it has come, evenly in time, and eased in and out as the panel moves.
    double progress() const { return m_progress; }
    double eased() const;

Q_SIGNALS:
    void progressed();
    // The target is reached; emitted once per run, also for a jump.
    void finished();

private:
    void step();
    void schedule();
    void stop();

    Clock &m_clock;
    Clock::Timer m_timer;
    std::chrono::milliseconds m_startedAt{0};
    double m_startProgress = 0;
    double m_progress = 0;
    bool m_target = false;
    bool m_running = false;
};
