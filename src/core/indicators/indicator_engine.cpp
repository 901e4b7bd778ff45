/*
 * Runs indicators one after another and sorts their output into the parts of a chart. The loop
 * filters out null pointers and indicators that need more candles than there are, then hands each
 * output to the placing step, which appends to or replaces what the chart already holds. Placement
 * therefore depends on the order of calls.
 */
#include "core/indicators/indicator_engine.h"

#include <QThread>

using namespace Qt::StringLiterals;

namespace IndicatorEngine {

bool runs(const Indicator &indicator, qsizetype candleCount)
{
    return indicator.minimumBars() <= static_cast<qint64>(candleCount);
}

void place(ChartIndicators &chart, const Indicator &indicator, IndicatorOutput output)
{
    QList<IndicatorSeries> &series = output.series;
    // Decided before the series are moved out below, since `series` refers into `output`. A reason
    // that arrives together with series is ignored.
    const bool tellsWhy = series.isEmpty() && !output.problem.isEmpty();
    switch (indicator.kind()) {
    case IndicatorKind::Overlay:
        chart.overlays.append(std::move(series));
        // Every plug-in's script may have the same file name; the line names the indicator
        // as the chart's menu lists it.
        if (tellsWhy)
            chart.overlayProblems.append(indicator.displayName() + u": "_s + output.problem);
        break;
    case IndicatorKind::Subpane:
        if (!series.isEmpty() || tellsWhy)
            chart.panes.append(IndicatorPane{indicator.id(), indicator.displayName(), std::move(series),
                                             tellsWhy ? std::move(output.problem) : QString()});
        break;
    case IndicatorKind::PriceHistogram:
        // Output without a profile leaves the one placed by an earlier indicator untouched.
        if (!series.isEmpty() && series.constFirst().histogramMeta)
            chart.volumeProfile = series.constFirst().histogramMeta;
        break;
    }
}

ChartIndicators compute(const QList<IndicatorPtr> &indicators, const QList<Candle> &candles)
{
    ChartIndicators chart;
    for (const IndicatorPtr &indicator : indicators) {
        // The chart returned after an interruption holds only what was placed so far, so it may be
        // partial.
        if (QThread::currentThread()->isInterruptionRequested())
            break;
        if (indicator && runs(*indicator, candles.size()))
            place(chart, *indicator, indicator->output(candles));
    }
    return chart;
}

} // namespace IndicatorEngine
