#pragma once

#include "core/indicators/plugins/plugin_runner.h"

#include <QString>

#include <chrono>

// How plug-in computations are scheduled: each on a thread of its own (never the global
// thread pool), at most one per plug-in id in the whole process, and the caller waits a
// bounded time for the answer.
namespace PluginExecution {

// How long a caller waits, and how long a script may run.
inline constexpr std::chrono::milliseconds timeLimit{500};

// Runs `request` for plug-in `pluginId` with `runner` on a new thread, with `limit` as the
// script's deadline, and waits at most `limit` for the outcome. Gives no series at once when
// a run of the same id is still in flight (it may outlive an earlier caller's wait), and
// none when the wait times out; the run then goes on until the runner ends it, and the id
// stays busy until it has. A caller whose thread is asked to stop (QThread::requestInterruption)
// stops waiting within a few milliseconds, with no series.
PluginRunOutcome run(const QString &pluginId, PluginRunRequest request, PluginRunnerPtr runner,
                     std::chrono::milliseconds limit = timeLimit);

// Whether a run of `pluginId` is in flight.
bool isInFlight(const QString &pluginId);

} // namespace PluginExecution
