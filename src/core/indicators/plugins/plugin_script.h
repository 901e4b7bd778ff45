#pragma once

#include "core/indicators/plugins/plugin_run.h"

class QJSEngine;

// Runs one plug-in script in a fresh JavaScript engine on the calling thread. Used directly by
// the in-process runner and by the helper process.
namespace PluginScript {

// Loads the script, calls its global `compute` with the candles and parameters, and reads
// the series back. A watchdog interrupts the engine at `deadline` and stays armed until the
// answer is fully read (getters and proxies run script code too); a run it interrupted gives
// no series at all, however much had been read.
PluginRunOutcome run(const PluginRunRequest &request, PluginDeadline deadline);

// The same in `engine`, made on this thread and never used before (the helper makes it while
// it waits for its request).
PluginRunOutcome run(QJSEngine &engine, const PluginRunRequest &request, PluginDeadline deadline);

} // namespace PluginScript
