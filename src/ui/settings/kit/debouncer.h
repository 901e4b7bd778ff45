#pragma once

#include "core/platform/clock.h"

#include <QObject>

#include <chrono>
#include <functional>

// Runs an action once the calls to it stop for a while: each call() starts the wait again and
// replaces the action, so only the last one runs, `delay` after the last call. The wait runs
// on the given clock (FakeClock in tests). Nothing runs once the debouncer is destroyed; a
// debouncer owned by a pane therefore never touches the pane after it has gone.
class Debouncer : public QObject
{
    Q_OBJECT

public:
    Debouncer(Clock &clock, std::chrono::milliseconds delay, QObject *parent = nullptr);
    ~Debouncer() override;

    void call(std::function<void()> action);
    void cancel(); // drops the waiting action
    bool isPending() const { return m_pending; }
    std::chrono::milliseconds delay() const { return m_delay; }

private:
    Clock &m_clock;
    std::chrono::milliseconds m_delay;
    Clock::Timer m_timer;
    std::function<void()> m_action;
    bool m_pending = false;
};
