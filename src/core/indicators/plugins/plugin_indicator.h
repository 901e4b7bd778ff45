#pragma once

#include "core/indicators/indicator.h"
#include "core/indicators/plugins/plugin_execution.h"
#include "core/indicators/plugins/plugin_manifest.h"
#include "core/indicators/plugins/plugin_runner.h"

#include <chrono>
#include <utility>

// A user's JavaScript indicator, behaving like any built-in. Computing runs the script in a
// fresh engine through a runner (by default a confined helper process) and waits at most
// `limit`, half a second unless told otherwise; any failure, time-out or malformed answer
// gives no series.
class PluginIndicator final : public Indicator
{
public:
    PluginIndicator(PluginManifest manifest, QString source, IndicatorParams params,
                    PluginRunnerPtr runner = PluginRunner::preferred(),
                    std::chrono::milliseconds limit = PluginExecution::timeLimit);

    const PluginManifest &manifest() const { return m_manifest; }
    const QString &source() const { return m_source; }
    const PluginRunnerPtr &runner() const { return m_runner; }

    // The same plug-in with the parameters of a selection entry.
    PluginIndicator withParams(IndicatorParams params) const;

    QString id() const override;
    QString displayName() const override;
    IndicatorKind kind() const override;
    QList<IndicatorParam> paramSchema() const override;
    IndicatorParams params() const override;
    qint64 minimumBars() const override;
    QList<IndicatorSeries> compute(const QList<Candle> &candles) const override;
    // The series, or none and the run's own words for why.
    IndicatorOutput output(const QList<Candle> &candles) const override;

    // The script's parameter object: each manifest default, then the stored values, which
    // replace a default in place; stored keys the manifest does not declare come last.
    QList<std::pair<QString, double>> scriptParams() const;
    // What the script is given for `candles`.
    PluginRunRequest request(const QList<Candle> &candles) const;

    // The chart's series from what a script returned: the legend cut to 64 characters and
    // the colour to 16 (whole characters as the user sees them), fallbacks for what is
    // missing, and non-finite numbers as absent entries.
    static QList<IndicatorSeries> chartSeries(const QList<PluginRawSeries> &raw, qsizetype count,
                                              IndicatorKind fallbackKind);

private:
    PluginManifest m_manifest;
    QString m_source;
    IndicatorParams m_params;
    PluginRunnerPtr m_runner;
    std::chrono::milliseconds m_limit;
};

// The first `limit` user-perceived characters (grapheme clusters) of `text`.
QString firstGraphemes(const QString &text, qsizetype limit);
