#pragma once

#include "core/indicators/indicator.h"

// Runs indicators over candles and sorts what they produce into overlays, sub-panes and the
// price histogram of one chart. Pure: touches no shared state and runs on any thread, but a
// plug-in indicator may block for up to half a second, so never on the main thread.
namespace IndicatorEngine {

// Whether `indicator` runs over `candleCount` candles (a need equal to the count runs).
bool runs(const Indicator &indicator, qsizetype candleCount);

// Adds what `indicator` computed to `chart`, by the indicator's own kind: overlays in their
// order; one pane for a sub-pane indicator that gave any series; the first series' profile
// for a price histogram (the last such indicator wins). An indicator that gave no series but
// a reason says so: a sub-pane indicator in a pane of its own, an overlay in the plot.
void place(ChartIndicators &chart, const Indicator &indicator, IndicatorOutput output);

// Every indicator that runs over `candles`, computed and placed in the given order. Stops
// early, between two indicators, when the calling thread is asked to stop (its owner, a
// closing chart, no longer wants the result).
ChartIndicators compute(const QList<IndicatorPtr> &indicators, const QList<Candle> &candles);

} // namespace IndicatorEngine
