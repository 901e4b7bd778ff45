#include "core/indicators/plugins/plugin_runner.h"

#include "core/indicators/plugins/plugin_process_runner.h"
#include "core/platform/log.h"

#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace {

// Stands in for the helper when it is not installed: plug-ins then give no series, never
// run inside the program.
class MissingHelperRunner final : public PluginRunner
{
public:
    PluginRunOutcome run(const PluginRunRequest &request, PluginDeadline) const override
    {
        return {{}, PluginRunMessages::helperMissing(request.scriptName)};
    }
};

} // namespace

PluginRunnerPtr PluginRunner::forHelper(const QString &helperPath)
{
    const QFileInfo info(helperPath);
    if (!helperPath.isEmpty() && info.isFile() && info.isExecutable())
        return std::make_shared<ProcessPluginRunner>(helperPath);
    qCWarning(Log::plugins()).noquote() << u"plugin helper not found at \"%1\"; plugin indicators give no series"_s.arg(
        helperPath);
    return std::make_shared<MissingHelperRunner>();
}

PluginRunnerPtr PluginRunner::preferred()
{
    static const PluginRunnerPtr runner = forHelper(ProcessPluginRunner::bundledHelperPath());
    return runner;
}
