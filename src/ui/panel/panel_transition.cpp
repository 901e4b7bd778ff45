/*
 * Runs a progress between 0 and 1 on single-shot timers of the clock. setTarget notes where and
 * when a run starts; each step works out the progress from that and books the next until the goal
 * is reached.
 */
#include "ui/panel/panel_transition.h"

#include <QEasingCurve>

#include <algorithm>

using namespace std::chrono_literals;

namespace {

// About one frame of a 60 Hz display.
constexpr auto stepInterval = 16ms;

} // namespace

PanelTransition::PanelTransition(Clock &clock, QObject *parent) : QObject(parent), m_clock(clock)
{ }

PanelTransition::~PanelTransition()
{
    stop();
}

double PanelTransition::eased() const
{
    static const QEasingCurve curve(QEasingCurve::InOutQuad);
    return curve.valueForProgress(m_progress);
}

void PanelTransition::setTarget(bool shown, bool animate)
{
    const double goal = shown ? 1 : 0;
    if (shown == m_target && (m_running || m_progress == goal))
        return;
    m_target = shown;
    stop();
    if (!animate || m_progress == goal) {
        m_progress = goal;
        Q_EMIT progressed();
        Q_EMIT finished();
        return;
    }
    m_startProgress = m_progress;
    m_startedAt = m_clock.monotonicNow();
    m_running = true;
    schedule();
}

void PanelTransition::schedule()
{
    m_timer = m_clock.singleShot(stepInterval, this, [this] { step(); });
}

void PanelTransition::stop()
{
    m_timer.cancel();
    m_running = false;
}

void PanelTransition::step()
{
    const double elapsed = double((m_clock.monotonicNow() - m_startedAt).count()) / double(duration.count());
    const double goal = m_target ? 1 : 0;
    const double direction = m_target ? 1 : -1;
    // Taken from the start and not summed up, so late steps do not lengthen the run: from 0.5
    // towards 1, 45 ms give 0.5 + 45/180 = 0.75. The clamp lands exactly on 0 or 1, which the
    // comparison with the goal needs.
    m_progress = std::clamp(m_startProgress + direction * elapsed, 0.0, 1.0);
    const bool done = m_progress == goal;
    if (done)
        m_running = false;
    else
        schedule();
    Q_EMIT progressed();
    if (done)
        Q_EMIT finished();
}
