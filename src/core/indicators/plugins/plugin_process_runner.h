#pragma once

#include "core/indicators/plugins/plugin_runner.h"

#include <QString>

#include <chrono>
#include <memory>

class PluginHelperSpare;

// Runs each computation in a fresh, confined helper process of ours (see PluginChildProcess):
// the request goes to its stdin and the reply comes back on its stdout. On the deadline, a
// crash, or a reply that is not well-formed, the child is killed and reaped and the run gives
// no series. One helper is kept started ahead, so a run need not wait for it to load.
class ProcessPluginRunner final : public PluginRunner
{
public:
    explicit ProcessPluginRunner(QString helperPath);
    ~ProcessPluginRunner() override;

    PluginRunOutcome run(const PluginRunRequest &request, PluginDeadline deadline) const override;

    const QString &helperPath() const { return m_helperPath; }

    // Waits (at most `timeout`) until a helper is loaded and waiting, so the next run starts
    // at once; false if none is by then.
    bool waitForSpare(std::chrono::milliseconds timeout) const;

    // The helper's file name, looked for next to the application binary.
    static QString helperFileName();
    // Where the helper sits in an installed program; empty without an application object.
    static QString bundledHelperPath();

private:
    QString m_helperPath;
    std::shared_ptr<PluginHelperSpare> m_spare;
};
