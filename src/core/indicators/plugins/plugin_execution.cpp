#include "core/indicators/plugins/plugin_execution.h"

#include "core/platform/log.h"

#include <QSet>
#include <QThread>

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>

namespace {

// The ids with a run in flight. Never destroyed: a run may still end while the program exits.
class InFlight
{
public:
    static InFlight &instance()
    {
        static auto *const inFlight = new InFlight;
        return *inFlight;
    }

    bool claim(const QString &id)
    {
        const std::lock_guard lock(m_mutex);
        if (m_ids.contains(id))
            return false;
        m_ids.insert(id);
        return true;
    }

    void release(const QString &id)
    {
        const std::lock_guard lock(m_mutex);
        m_ids.remove(id);
    }

    bool contains(const QString &id)
    {
        const std::lock_guard lock(m_mutex);
        return m_ids.contains(id);
    }

    // Whether a run of plug-in `id` that failed (`failed`) or worked begins a stretch of
    // failures: a chart asks again with every new candle, and the message of one failing
    // script may change each time (it can hold the candle count), so the log has a failure
    // once, until the plug-in works again.
    bool startsFailing(const QString &id, bool failed)
    {
        const std::lock_guard lock(m_mutex);
        if (!failed) {
            m_failing.remove(id);
            return false;
        }
        if (m_failing.contains(id))
            return false;
        m_failing.insert(id);
        return true;
    }

private:
    std::mutex m_mutex;
    QSet<QString> m_ids;
    QSet<QString> m_failing;
};

PluginRunOutcome reported(const QString &pluginId, PluginRunOutcome outcome)
{
    if (InFlight::instance().startsFailing(pluginId, !outcome.error.isEmpty()))
        qCWarning(Log::plugins()) << "plug-in" << pluginId << "gave no series:" << outcome.error;
    return outcome;
}

// How often a waiting caller looks whether its thread was asked to stop.
constexpr std::chrono::milliseconds stopCheckInterval{5};

// Shared by the caller and the run's thread; the caller may stop waiting before it is filled.
struct Handover
{
    std::mutex mutex;
    std::condition_variable done;
    bool finished = false;
    PluginRunOutcome outcome;
};

} // namespace

namespace PluginExecution {

PluginRunOutcome run(const QString &pluginId, PluginRunRequest request, PluginRunnerPtr runner,
                     std::chrono::milliseconds limit)
{
    if (!runner || !InFlight::instance().claim(pluginId))
        return {};
    const PluginDeadline deadline = PluginClock::now() + limit;
    const QString scriptName = request.scriptName;
    auto handover = std::make_shared<Handover>();
    try {
        std::thread([handover, pluginId, runner, request = std::move(request), deadline] {
            // Nothing here logs: a run whose caller stopped waiting may end while the program
            // exits, after the logging categories are gone.
            PluginRunOutcome outcome = runner->run(request, deadline);
            // The id is free before the caller wakes, so an immediate next call may run.
            InFlight::instance().release(pluginId);
            {
                const std::lock_guard lock(handover->mutex);
                handover->outcome = std::move(outcome);
                handover->finished = true;
            }
            handover->done.notify_all();
        }).detach();
    } catch (const std::system_error &) {
        InFlight::instance().release(pluginId);
        return {};
    }

    // Waits in short steps so that a waiting thread asked to stop (the indicator thread of a
    // closing chart, which the window waits for) is let go at once; the run goes on alone.
    QThread *const waiter = QThread::currentThread();
    std::unique_lock lock(handover->mutex);
    while (!handover->finished) {
        if (waiter->isInterruptionRequested())
            return {};
        if (PluginClock::now() >= deadline)
            return reported(pluginId, {{}, PluginRunMessages::stoppedAtTimeLimit(scriptName, limit)});
        handover->done.wait_until(lock, std::min(deadline, PluginClock::now() + stopCheckInterval));
    }
    return reported(pluginId, std::move(handover->outcome));
}

bool isInFlight(const QString &pluginId)
{
    return InFlight::instance().contains(pluginId);
}

} // namespace PluginExecution
