// Plug-in series for the indicator runner: computed away from the main thread, which keeps
// serving events meanwhile, and handed back on it.
#include "core/indicators/builtin_indicators.h"
#include "core/indicators/indicator_runner.h"
#include "core/indicators/plugins/plugin_series_provider.h"

#include "plugin_test_support.h"
#include "qt_printers.h"
#include "task_result.h"

#include <QSignalSpy>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

std::shared_ptr<const PluginIndicator> plugin(const QString &id, const QString &script,
                                              const QString &kind = u"overlay"_s)
{
    return std::make_shared<const PluginIndicator>(scriptManifest(id, kind), script, IndicatorParams{},
                                                   inProcessRunner());
}

TEST(PluginSeriesProvider, HandlesPluginsOnly)
{
    const PluginSeriesProvider provider;
    EXPECT_TRUE(provider.handles(*plugin(u"p"_s, u""_s)));
    EXPECT_FALSE(provider.handles(*BuiltinIndicators::make(u"sma"_s, {})));
}

TEST(PluginSeriesProvider, KeepsTheMainThreadFreeWhileTheScriptRuns)
{
    PluginSeriesProvider provider;
    const auto slow = plugin(u"provider-slow"_s,
                             u"function compute(c) { var end = Date.now() + 200;"
                             " while (Date.now() < end) {} return {series: [{values: c.closes}]}; }"_s);
    bool ticked = false;
    QTimer::singleShot(20, QCoreApplication::instance(), [&] { ticked = true; });
    bool tickedBeforeAnswer = false;
    auto task = [](PluginSeriesProvider &p, IndicatorPtr indicator, bool &ticks,
                   bool &before) -> QCoro::Task<QList<IndicatorSeries>> {
        QList<IndicatorSeries> series = co_await p.series(std::move(indicator), pluginCandles(4));
        before = ticks;
        EXPECT_EQ(QThread::currentThread(), QCoreApplication::instance()->thread());
        co_return series;
    }(provider, slow, ticked, tickedBeforeAnswer);
    const auto series = resultOf(std::move(task));
    ASSERT_TRUE(series);
    EXPECT_EQ(series->size(), 1);
    EXPECT_TRUE(tickedBeforeAnswer);
}

TEST(PluginSeriesProvider, FeedsTheIndicatorRunner)
{
    IndicatorRunner runner(std::make_shared<PluginSeriesProvider>());
    const QList<IndicatorPtr> indicators{
        plugin(u"provider-pane"_s, u"function compute(c) { return {series: [{name: 'P', values: c.closes}]}; }"_s,
               u"subpane"_s),
        plugin(u"provider-broken"_s, u"function compute(c) { while (true) {} }"_s)};
    const auto chart = resultOf(runner.compute(indicators, pluginCandles(3)));
    ASSERT_TRUE(chart);
    ASSERT_EQ(chart->panes.size(), 1);
    EXPECT_EQ(chart->panes[0].id, u"provider-pane"_s);
    EXPECT_EQ(chart->panes[0].title, u"Test provider-pane"_s);
    EXPECT_TRUE(chart->overlays.isEmpty());
}

} // namespace
