// Plug-in series for the indicator runner: computed away from the main thread, which keeps
// serving events meanwhile, and handed back on it.
#include "core/indicators/builtin_indicators.h"
#include "core/indicators/indicator_runner.h"
#include "core/indicators/plugins/plugin_series_provider.h"

#include "log_capture.h"
#include "plugin_test_support.h"
#include "qt_printers.h"
#include "task_result.h"

#include <QSignalSpy>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// A plug-in over the in-process runner. What its script gives is the point, not the time limit,
// unless the test says otherwise.
std::shared_ptr<const PluginIndicator> plugin(const QString &id, const QString &script,
                                              const QString &kind = u"overlay"_s,
                                              std::chrono::milliseconds limit = generousLimit)
{
    // The manifest's kind decides where a result or a failure shows up in the chart: subpane gives
    // a pane of its own, overlay goes to the shared price chart.
    return std::make_shared<const PluginIndicator>(scriptManifest(id, kind), script, IndicatorParams{},
                                                   inProcessRunner(), limit);
}

// The two checks need each other: a provider that claimed every indicator would pass the first
// alone.
TEST(PluginSeriesProvider, HandlesPluginsOnly)
{
    const PluginSeriesProvider provider;
    EXPECT_TRUE(provider.handles(*plugin(u"p"_s, u""_s)));
    EXPECT_FALSE(provider.handles(*BuiltinIndicators::make(u"sma"_s, {})));
}

// The script keeps its thread busy for 200 ms while a timer is due on the main thread after 20 ms.
// Had the script run on the main thread, the timer could not have fired before the answer was
// there.
TEST(PluginSeriesProvider, KeepsTheMainThreadFreeWhileTheScriptRuns)
{
    PluginSeriesProvider provider;
    // A busy loop, since the script has no way to sleep; Date.now() bounds it by real time and not
    // by the speed of the machine.
    const auto slow = plugin(u"provider-slow"_s,
                             u"function compute(c) { var end = Date.now() + 200;"
                             " while (Date.now() < end) {} return {series: [{values: c.closes}]}; }"_s);
    bool ticked = false;
    QTimer::singleShot(20, QCoreApplication::instance(), [&] { ticked = true; });
    bool tickedBeforeAnswer = false;
    // The lambda captures nothing and takes all it needs as parameters. A coroutine's captures
    // live in the closure, a temporary that is gone after this statement, whereas parameters are
    // kept in the coroutine's own frame. The references stay good because resultOf waits for the
    // task while the locals still exist.
    auto task = [](PluginSeriesProvider &p, IndicatorPtr indicator, bool &ticks,
                   bool &before) -> QCoro::Task<QList<IndicatorSeries>> {
        QList<IndicatorSeries> series = (co_await p.series(std::move(indicator), pluginCandles(4))).series;
        // Noted right after the answer arrives. Read later, the flag could have been set by a
        // timer that fired only after the script was done.
        before = ticks;
        // The code after co_await must run on the main thread again, because callers go on to
        // touch chart state there without locking.
        EXPECT_EQ(QThread::currentThread(), QCoreApplication::instance()->thread());
        co_return series;
    }(provider, slow, ticked, tickedBeforeAnswer);
    const auto series = resultOf(std::move(task));
    ASSERT_TRUE(series);
    EXPECT_EQ(series->size(), 1);
    EXPECT_TRUE(tickedBeforeAnswer);
}

// One plug-in works and the other never returns, which shows that a failure stays with its own
// plug-in: the pane is still delivered.
TEST(PluginSeriesProvider, FeedsTheIndicatorRunner)
{
    IndicatorRunner runner(std::make_shared<PluginSeriesProvider>());
    const QList<IndicatorPtr> indicators{
        plugin(u"provider-pane"_s, u"function compute(c) { return {series: [{name: 'P', values: c.closes}]}; }"_s,
               u"subpane"_s),
        // The program's own limit, which a plug-in is given unless told otherwise.
        std::make_shared<const PluginIndicator>(scriptManifest(u"provider-broken"_s),
                                                u"function compute(c) { while (true) {} }"_s, IndicatorParams{},
                                                inProcessRunner())};
    // Takes at least as long as the default limit, since the endless script ends only when that
    // runs out.
    const auto chart = resultOf(runner.compute(indicators, pluginCandles(3)));
    ASSERT_TRUE(chart);
    ASSERT_EQ(chart->panes.size(), 1);
    EXPECT_EQ(chart->panes[0].id, u"provider-pane"_s);
    EXPECT_EQ(chart->panes[0].title, u"Test provider-pane"_s);
    // The overlay plug-in has no pane to carry its message, so its failure is listed in
    // overlayProblems and no empty overlay is added.
    EXPECT_TRUE(chart->overlays.isEmpty());
    ASSERT_EQ(chart->overlayProblems.size(), 1);
    // Named as the chart lists the plug-in, not by its script's file name, which all may share.
    EXPECT_TRUE(
        chart->overlayProblems[0].startsWith(u"Test provider-broken: indicator.js: stopped at the time limit ("_s))
        << chart->overlayProblems[0].toStdString();
}

// One row: a script that yields nothing to draw, and the reason its pane has to give.
struct UnusableCase
{
    const char *name;
    const char *script;
    const char *problem; // how the pane's line ends
};

class PluginSeriesProviderUnusable : public testing::TestWithParam<UnusableCase>
{ };

// A plug-in pane that can show nothing says why in one line, whatever the script did wrong.
TEST_P(PluginSeriesProviderUnusable, ThePaneSaysWhy)
{
    // The subpane kind is what makes the pane appear at all; as an overlay the same failure would
    // be listed in overlayProblems.
    IndicatorRunner runner(std::make_shared<PluginSeriesProvider>());
    const auto chart = resultOf(runner.compute(
        {plugin(u"provider-unusable"_s, QString::fromUtf8(GetParam().script), u"subpane"_s)}, pluginCandles(3)));
    ASSERT_TRUE(chart);
    ASSERT_EQ(chart->panes.size(), 1);
    EXPECT_TRUE(chart->panes[0].series.isEmpty());
    // Only the end is compared, because the text before it names the plug-in and the script and
    // may hold a line number.
    const QString &problem = chart->panes[0].problem;
    EXPECT_TRUE(problem.endsWith(QString::fromUtf8(GetParam().problem))) << problem.toStdString();
    // Has to hold for scripts that span several lines as well, as the "throws" row does.
    EXPECT_FALSE(problem.contains(u'\n'));
}

// One row: a script that fails on every run, and the part of its warning that stays the same.
struct LoggedCase
{
    const char *name;
    const char *script; // a broken script
    const char *logged; // what its warning holds
};

class PluginSeriesProviderLogged : public testing::TestWithParam<LoggedCase>
{ };

// The log has a failure once, as a warning, until the plug-in works again, even when the
// failure reads differently with every new candle.
TEST_P(PluginSeriesProviderLogged, OnceAsAWarningUntilItWorksAgain)
{
    // Set up before the first run, so that the very first warning is captured as well.
    const LogCapture log("com.caldrumwerk.fennerwhisk.plugins", LogCapture::PrefixLevel);
    IndicatorRunner runner(std::make_shared<PluginSeriesProvider>());
    // Each row has its own id, so whatever is remembered about one plug-in's failures cannot
    // silence the next row.
    const QString id = u"provider-logged-"_s + QString::fromUtf8(GetParam().name);
    // The broken and the fixed plug-in share an id, so the run that works counts as the same
    // plug-in recovering.
    const QList<IndicatorPtr> broken{plugin(id, QString::fromUtf8(GetParam().script))};
    const QList<IndicatorPtr> fixed{plugin(id, u"function compute(c) { return {series: [{values: c.closes}]}; }"_s)};
    // Grows with each run, from 3 to 8, so a message that quotes the count is different every
    // time: "at 3", "at 4", "at 5". Comparing message texts to spot a repeat would log each of
    // them. Starting at 3 also keeps the two-value series from ever matching.
    qsizetype candles = 3;
    // The first broken run warns and the next two are silent. The working run clears that, so the
    // fifth run warns again and the sixth is silent, which makes two lines.
    for (const QList<IndicatorPtr> &indicators : {broken, broken, broken, fixed, broken, broken})
        ASSERT_TRUE(resultOf(runner.compute(indicators, pluginCandles(candles++))));
    const QStringList lines = log.lines();
    ASSERT_EQ(lines.size(), 2) << lines.join(u'\n').toStdString();
    for (const QString &line : lines) {
        EXPECT_TRUE(line.startsWith(u"warning: "_s)) << line.toStdString();
        EXPECT_TRUE(line.contains(QString::fromUtf8(GetParam().logged))) << line.toStdString();
    }
}

// The expected fragments stop short of the candle count, the part that changes between runs.
INSTANTIATE_TEST_SUITE_P(
    Scripts, PluginSeriesProviderLogged,
    testing::Values(LoggedCase{"sameMessage", "function compute() { return 42; }", "compute must return an object"},
                    LoggedCase{"wrongLength", "function compute(c) { return {series: [{values: [1, 2]}]}; }",
                               "no series has one value per candle"},
                    LoggedCase{"throwsTheCount", "function compute(c) { throw new Error('at ' + c.closes.length); }",
                               "Error: at "}),
    [](const auto &testCase) { return std::string(testCase.param.name); });

// A missing series key and a return value that is no object share one message, while an empty
// array has its own. The 3 in the length message is the number of candles the test passes.
INSTANTIATE_TEST_SUITE_P(
    Scripts, PluginSeriesProviderUnusable,
    testing::Values(UnusableCase{"aNumber", "function compute() { return 42; }",
                                 ": compute must return an object with a \"series\" array"},
                    UnusableCase{"noSeriesKey", "function compute() { return {lines: []}; }",
                                 ": compute must return an object with a \"series\" array"},
                    UnusableCase{"emptySeries", "function compute() { return {series: []}; }",
                                 ": compute returned no series"},
                    UnusableCase{"wrongLength", "function compute(c) { return {series: [{values: [1, 2]}]}; }",
                                 ": no series has one value per candle (3)"},
                    UnusableCase{"throws", "function compute() {\n  throw new Error('boom');\n}", ": Error: boom"},
                    UnusableCase{"noCompute", "var x = 1;", ": no global compute function"}),
    [](const auto &testCase) { return std::string(testCase.param.name); });

} // namespace
