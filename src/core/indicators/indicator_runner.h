#pragma once

#include "core/indicators/indicator.h"
#include "core/indicators/indicator_thread.h"
#include "core/indicators/plugins/plugin_series_source.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>

#include <memory>

// Computes one chart's indicators away from the main thread and publishes the result there.
// Built-ins run on the runner's own thread; plug-in indicators go to the plug-in source when
// one is given (else they run on that thread too, blocking it for at most their deadline).
// A main-thread object.
class IndicatorRunner : public QObject
{
    Q_OBJECT
public:
    explicit IndicatorRunner(std::shared_ptr<PluginSeriesSource> plugins = nullptr, QObject *parent = nullptr);
    ~IndicatorRunner() override;

    // The last published result; empty until the first computation ends.
    const ChartIndicators &indicators() const { return m_indicators; }

    // Starts a computation of `indicators` over `candles`. Its result is published (and
    // indicatorsChanged emitted) only if no later call was made meanwhile, so an older, slower
    // computation never overwrites a newer one. Earlier computations are not cancelled.
    void recompute(QList<IndicatorPtr> indicators, QList<Candle> candles);

    // The same computation, handed back instead of published. Await it on the main thread.
    QCoro::Task<ChartIndicators> compute(QList<IndicatorPtr> indicators, QList<Candle> candles);

Q_SIGNALS:
    void indicatorsChanged();

private:
    static QCoro::Task<ChartIndicators> computeOn(IndicatorThread *thread, std::shared_ptr<PluginSeriesSource> plugins,
                                                  QList<IndicatorPtr> indicators, QList<Candle> candles);
    static QCoro::Task<void> publish(QPointer<IndicatorRunner> self, quint64 generation,
                                     QCoro::Task<ChartIndicators> computation);

    std::shared_ptr<PluginSeriesSource> m_plugins;
    ChartIndicators m_indicators;
    quint64 m_generation = 0;
    IndicatorThread m_thread; // last: stopped first, while everything else is still there
};
