#include "ui/settings/kit/debouncer.h"

Debouncer::Debouncer(Clock &clock, std::chrono::milliseconds delay, QObject *parent)
    : QObject(parent), m_clock(clock), m_delay(delay)
{ }

Debouncer::~Debouncer()
{
    m_timer.cancel();
}

void Debouncer::call(std::function<void()> action)
{
    m_timer.cancel();
    m_action = std::move(action);
    m_pending = true;
    // The debouncer is the timer's context: the clock skips the callback once it is gone.
    m_timer = m_clock.singleShot(m_delay, this, [this] {
        m_pending = false;
        // The action may call() again or destroy the owner; run it from a local copy.
        const std::function<void()> pending = std::exchange(m_action, {});
        if (pending)
            pending();
    });
}

void Debouncer::cancel()
{
    m_timer.cancel();
    m_action = {};
    m_pending = false;
}
