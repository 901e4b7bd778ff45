#pragma once

#include "core/indicators/plugins/plugin_runner.h"

// Runs the script in a fresh engine on the calling thread. Fast, but a script that exhausts
// memory or spends long in one native built-in (which ignores the interrupt) takes the
// process down with it or runs past its deadline; hence for tests only.
class InProcessPluginRunner final : public PluginRunner
{
public:
    PluginRunOutcome run(const PluginRunRequest &request, PluginDeadline deadline) const override;
};
