#pragma once

#include "core/indicators/plugin_run.h"

#include <memory>

// Runs one plug-in computation to its end, on the calling thread: finished, failed, or
// stopped at the deadline. Two kinds: a helper process per run (the default, which survives
// any script) and an engine inside this process (the fallback when the helper is missing).
class PluginRunner
{
public:
    virtual ~PluginRunner() = default;

    // Returns once the run has ended, at the deadline at the latest (give or take the time
    // it takes to stop it). Every failure gives an outcome without series. Never throws.
    virtual PluginRunOutcome run(const PluginRunRequest &request, PluginDeadline deadline) const = 0;

    // The runner the program uses: the helper process next to the application binary, or
    // the in-process runner when there is no helper there. Decided once.
    static std::shared_ptr<const PluginRunner> preferred();

protected:
    PluginRunner() = default;
    PluginRunner(const PluginRunner &) = default;
    PluginRunner &operator=(const PluginRunner &) = default;
};

using PluginRunnerPtr = std::shared_ptr<const PluginRunner>;
