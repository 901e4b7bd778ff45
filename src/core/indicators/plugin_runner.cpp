/*
 * Chooses how plug-in scripts run: through the bundled helper if it is an executable file,
 * otherwise in this process after a warning. The static keeps the first answer, so a helper added
 * later goes unnoticed until restart.
 */
#include "core/indicators/plugin_runner.h"

#include "core/indicators/plugin_in_process_runner.h"
#include "core/indicators/plugin_process_runner.h"
#include "core/platform/log.h"

#include <QFileInfo>

PluginRunnerPtr PluginRunner::preferred()
{
    static const PluginRunnerPtr runner = []() -> PluginRunnerPtr {
        const QString helper = ProcessPluginRunner::bundledHelperPath();
        const QFileInfo info(helper);
        if (!helper.isEmpty() && info.isFile() && info.isExecutable())
            return std::make_shared<ProcessPluginRunner>(helper);
        qCWarning(Log::plugins()) << "plugin helper not found; running plugin scripts in-process";
        return std::make_shared<InProcessPluginRunner>();
    }();
    return runner;
}
