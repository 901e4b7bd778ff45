/*
 * Hands the request and deadline to PluginScript::run and returns its outcome unchanged.
 */
#include "core/indicators/plugins/plugin_in_process_runner.h"

#include "core/indicators/plugins/plugin_script.h"

PluginRunOutcome InProcessPluginRunner::run(const PluginRunRequest &request, PluginDeadline deadline) const
{
    return PluginScript::run(request, deadline);
}
