#pragma once

#include "core/indicators/plugins/plugin_series_source.h"

// Computes plug-in indicators for the indicator runner without blocking the main thread:
// each computation waits for its script on a thread of its own, then resumes the awaiting
// coroutine on the main thread. Works for the PluginIndicator values discovery makes.
class PluginSeriesProvider final : public PluginSeriesSource
{
public:
    PluginSeriesProvider() = default;

    bool handles(const Indicator &indicator) const override;
    QCoro::Task<IndicatorOutput> series(IndicatorPtr indicator, QList<Candle> candles) override;
};
