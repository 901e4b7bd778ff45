#pragma once

#include "core/indicators/indicator.h"

#include <QCoro/QCoroTask>

// What the indicator runner needs of the plug-in runner: the series of script indicators,
// computed without blocking the main thread or the runner's own thread.
class PluginSeriesSource
{
public:
    virtual ~PluginSeriesSource() = default;

    // Whether this source computes `indicator` (one of the plug-in indicators it made).
    // The runner computes every other indicator itself.
    virtual bool handles(const Indicator &indicator) const = 0;

    // The output of such an indicator over `candles` (candles never empty): its series, or none
    // on any failure (time-out, crash, malformed output, a run of the same plug-in still in
    // flight) with, where there is one, the reason. Called and awaited on the main thread; it
    // must finish within its own deadline and must not throw.
    virtual QCoro::Task<IndicatorOutput> series(IndicatorPtr indicator, QList<Candle> candles) = 0;

protected:
    PluginSeriesSource() = default;
    PluginSeriesSource(const PluginSeriesSource &) = default;
    PluginSeriesSource &operator=(const PluginSeriesSource &) = default;
};
