/*
 * Splits a set of indicators between the runner's own thread and the plug-in source, then joins
 * the outputs into one chart in the original order. The coroutines are static and take what they
 * need as arguments, because the runner may be destroyed while they are suspended. A generation
 * counter decides whether a finished result is still wanted.
 */
#include "core/indicators/indicator_runner.h"

#include "core/indicators/indicator_engine.h"

#include <vector>

namespace {

using ComputedSeries = std::vector<std::optional<IndicatorOutput>>;

} // namespace

IndicatorRunner::IndicatorRunner(std::shared_ptr<PluginSeriesSource> plugins, QObject *parent)
    : QObject(parent), m_plugins(std::move(plugins))
{ }

IndicatorRunner::~IndicatorRunner() = default;

void IndicatorRunner::recompute(QList<IndicatorPtr> indicators, QList<Candle> candles)
{
    ++m_generation;
    // The returned task is dropped on purpose: a QCoro task starts at once and keeps running
    // without its Task object.
    publish(QPointer(this), m_generation, compute(std::move(indicators), std::move(candles)));
}

QCoro::Task<ChartIndicators> IndicatorRunner::compute(QList<IndicatorPtr> indicators, QList<Candle> candles)
{
    return computeOn(&m_thread, m_plugins, std::move(indicators), std::move(candles));
}

QCoro::Task<void> IndicatorRunner::publish(QPointer<IndicatorRunner> self, quint64 generation,
                                           QCoro::Task<ChartIndicators> computation)
{
    ChartIndicators result = co_await computation;
    // The pointer must be tested before the counter is read, since the runner may be gone. If
    // calls 1 and 2 overlap, result 1 finds the counter at 2 and is discarded.
    if (!self || self->m_generation != generation)
        co_return;
    // Stored before the signal, so a slot that reads indicators() sees the new result.
    self->m_indicators = std::move(result);
    Q_EMIT self->indicatorsChanged();
}

QCoro::Task<ChartIndicators> IndicatorRunner::computeOn(IndicatorThread *thread,
                                                        std::shared_ptr<PluginSeriesSource> plugins,
                                                        QList<IndicatorPtr> indicators, QList<Candle> candles)
{
    const auto count = static_cast<size_t>(indicators.size());
    // Which indicators run at all, and which of those the plug-in source computes.
    std::vector<bool> runs(count, false);
    std::vector<bool> viaPlugins(count, false);
    for (size_t i = 0; i < count; ++i) {
        const IndicatorPtr &indicator = indicators.at(static_cast<qsizetype>(i));
        // The null test comes first and guards the dereference. Since viaPlugins requires runs, a
        // null or too demanding indicator never reaches the plug-in source either.
        runs[i] = indicator && IndicatorEngine::runs(*indicator, candles.size());
        viaPlugins[i] = runs[i] && plugins && plugins->handles(*indicator);
    }

    // Plug-in runs start at once (they wait in their own runner), the rest on our thread.
    std::vector<QCoro::Task<IndicatorOutput>> pluginRuns(count);
    for (size_t i = 0; i < count; ++i) {
        if (viaPlugins[i])
            pluginRuns[i] = plugins->series(indicators.at(static_cast<qsizetype>(i)), candles);
    }
    // The job captures copies because it runs on another thread. It keeps one slot per indicator
    // and leaves skipped and plug-in slots empty for the code below.
    std::function<ComputedSeries()> job = [indicators, candles, runs, viaPlugins] {
        ComputedSeries computed(runs.size());
        for (size_t i = 0; i < runs.size(); ++i) {
            if (runs[i] && !viaPlugins[i])
                computed[i] = indicators.at(static_cast<qsizetype>(i))->output(candles);
        }
        return computed;
    };
    // `thread` must not be used after this await, as it may have been destroyed meanwhile.
    std::optional<ComputedSeries> local = co_await thread->run<ComputedSeries>(std::move(job));
    // If the thread stopped before the job ran, the slots start empty, and plug-in results are
    // still collected.
    ComputedSeries computed = local ? std::move(*local) : ComputedSeries(count);
    for (size_t i = 0; i < count; ++i) {
        if (viaPlugins[i])
            computed[i] = co_await pluginRuns[i];
    }

    ChartIndicators chart;
    // Placing by index keeps the requested order whatever finished first: with a plug-in at index
    // 1, the thread fills slots 0 and 2, yet the plug-in is placed second.
    for (size_t i = 0; i < count; ++i) {
        if (computed[i])
            IndicatorEngine::place(chart, *indicators.at(static_cast<qsizetype>(i)), std::move(*computed[i]));
    }
    co_return chart;
}
