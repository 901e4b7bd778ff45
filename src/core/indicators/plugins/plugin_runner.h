#pragma once

#include "core/indicators/plugins/plugin_run.h"

#include <QString>

#include <memory>

// Runs one plug-in computation to its end, on the calling thread: finished, failed, or
// stopped at the deadline. The program runs every script in a helper process, which survives
// any script; the engine inside this process serves tests only, since a script can exhaust
// its memory or stack and take the whole program down.
class PluginRunner
{
public:
    virtual ~PluginRunner() = default;

    // Returns once the run has ended, at the deadline at the latest (give or take the time
    // it takes to stop it). Every failure gives an outcome without series. Never throws.
    virtual PluginRunOutcome run(const PluginRunRequest &request, PluginDeadline deadline) const = 0;

    // The runner the program uses: the helper process next to the application binary.
    // Decided once.
    static std::shared_ptr<const PluginRunner> preferred();
    // A runner over the helper at `helperPath`; when there is no executable there, one that
    // runs nothing and says the helper is missing.
    static std::shared_ptr<const PluginRunner> forHelper(const QString &helperPath);

protected:
    PluginRunner() = default;
    PluginRunner(const PluginRunner &) = default;
    PluginRunner &operator=(const PluginRunner &) = default;
};

using PluginRunnerPtr = std::shared_ptr<const PluginRunner>;
