// Computing away from the main thread: our own thread, results back on the main thread, only
// the newest computation published, plug-ins handed to their source.
#include "core/indicators/indicator_runner.h"

#include "core/indicators/builtin_indicators.h"
#include "core/indicators/indicator_engine.h"

#include "core/indicators/plugins/plugin_execution.h"

#include "indicator_test_support.h"
#include "plugin_test_support.h"
#include "qt_printers.h"
#include "signal_gate.h"
#include "task_result.h"

#include <QCoro/QCoroSignal>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QSignalSpy>

#include <atomic>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

// Exercises the worker thread and the runner built on it, with real threads and a running event
// loop. Built-in and scripted indicators are computed on the worker, while those a plug-in source
// claims are awaited on the main thread, and the two sets are then joined in selection order.
// Several cases stop a thread or destroy a runner in the middle of a job and check that waiting
// callers still resume. Such cases first wait for a started flag, because stopping earlier would
// test a queued job instead of a running one.
QList<Candle> someCandles(int count = 80)
{
    std::vector<double> closes;
    for (int i = 0; i < count; ++i)
        closes.push_back(50 + std::cos(i * 0.3) * 4 + i % 3);
    QList<Candle> candles = flatCandles(closes);
    for (Candle &candle : candles) {
        candle.h += 0.5;
        candle.l -= 0.5;
    }
    return candles;
}

// Stands in for the plug-in runner: computes the indicators it made on the main thread,
// optionally holding the first run until a gate opens.
class FakePluginSource : public PluginSeriesSource
{
public:
    QList<QString> askedFor;
    QList<qsizetype> candleCounts;
    bool calledOffMain = false;
    int finished = 0;
    // Not owned: the gate has to outlive the run that waits on it.
    SignalGate *holdFirst = nullptr;

    // The id prefix alone decides the route, so test indicators meant for the source must start
    // with it.
    bool handles(const Indicator &indicator) const override { return indicator.id().startsWith(u"plugin."_s); }

    // Both arguments are taken by value because a coroutine can outlive the caller's objects while
    // it is suspended. The request is recorded before the wait and finished is raised after it, so
    // a test can tell a held run from a completed one.
    QCoro::Task<IndicatorOutput> series(IndicatorPtr indicator, QList<Candle> candles) override
    {
        // Accumulates with or, so one call from a wrong thread stays visible after later correct
        // ones.
        calledOffMain |= QThread::currentThread() != QCoreApplication::instance()->thread();
        askedFor.append(indicator->id());
        candleCounts.append(candles.size());
        // The pointer is cleared before suspending, so a second call arriving during the wait
        // passes straight through.
        SignalGate *gate = std::exchange(holdFirst, nullptr);
        if (gate)
            co_await qCoro(gate, &SignalGate::opened);
        ++finished;
        if (indicator->id().endsWith(u".broken"_s))
            co_return IndicatorOutput{{}, indicator->id() + u".js: compute returned no series"_s};
        co_return IndicatorOutput{{namedSeries(indicator->id() + u" line"_s)}, {}};
    }
};

// The body reports a test failure when called, which catches a runner that computes a plug-in
// itself although the source has claimed it.
std::shared_ptr<ScriptedIndicator> pluginIndicator(const QString &id, IndicatorKind kind = IndicatorKind::Overlay)
{
    auto indicator = std::make_shared<ScriptedIndicator>();
    indicator->identifier = id;
    indicator->indicatorKind = kind;
    indicator->body = [](const QList<Candle> &) -> QList<IndicatorSeries> {
        ADD_FAILURE() << "a plug-in with a source must not be computed by the runner";
        return {};
    };
    return indicator;
}

TEST(IndicatorThread, RunsJobsOnItsOwnThreadAndResumesOnTheMainThread)
{
    IndicatorThread thread;
    // Atomic because the worker writes it and the main thread reads it.
    std::atomic<bool> onWorker = false;
    QThread *resumedOn = nullptr;
    // The closure is kept in a local variable because a coroutine lambda reaches its captures
    // through the closure object. Calling a temporary one would leave the resumed body with
    // dangling references.
    auto task = [&]() -> QCoro::Task<int> {
        const std::optional<int> value = co_await thread.run<int>([&] {
            onWorker = thread.isCurrent();
            return 42;
        });
        resumedOn = QThread::currentThread();
        // A dropped job would yield no value and show up as -1, not as 42.
        co_return value.value_or(-1);
    };
    EXPECT_EQ(resultOf(task()), 42);
    EXPECT_TRUE(onWorker);
    EXPECT_EQ(resumedOn, QCoreApplication::instance()->thread());
}

TEST(IndicatorThread, StoppingDropsQueuedJobsAndTheirCallersResumeWithNothing)
{
    // Held by pointer so that the test can destroy the thread at a chosen moment.
    auto thread = std::make_unique<IndicatorThread>();
    std::atomic<bool> started = false;
    std::atomic<bool> secondRan = false;
    auto first = thread->run<int>([&] {
        // The job spins until it is asked to stop. The five-second bound keeps a missing request
        // from hanging the test.
        started = true;
        // Still running when the thread is told to stop.
        QDeadlineTimer bound(5000);
        while (!QThread::currentThread()->isInterruptionRequested() && !bound.hasExpired())
            QThread::yieldCurrentThread();
        return 1;
    });
    // The first job occupies the thread, so this one is still queued when the stop comes.
    auto second = thread->run<int>([&] {
        secondRan = true;
        return 2;
    });
    // Without this wait the stop could come before the first job has begun and drop it too.
    ASSERT_TRUE(QTest::qWaitFor([&] { return started.load(); }, 2000));
    thread.reset();
    // Two layers of optional: the outer tells whether the caller's task completed, the inner
    // whether the job ran. The running job gives 1 through both, while the dropped one has an
    // engaged outer and an empty inner.
    EXPECT_EQ(resultOf(std::move(first)), std::optional<std::optional<int>>(1));
    const std::optional<std::optional<int>> dropped = resultOf(std::move(second));
    ASSERT_TRUE(dropped.has_value()) << "the caller must resume";
    EXPECT_FALSE(dropped->has_value());
    EXPECT_FALSE(secondRan);
}

// A closing chart waits for its thread: the indicators left are not started once it stops.
TEST(IndicatorThread, StoppingEndsTheEngineBetweenIndicators)
{
    auto thread = std::make_unique<IndicatorThread>();
    std::atomic<bool> started = false;
    std::atomic<int> laterRuns = 0;
    auto first = std::make_shared<ScriptedIndicator>();
    // Ends as soon as the stop is requested, so the engine gets control back with two indicators
    // still to go.
    first->body = [&](const QList<Candle> &) {
        started = true;
        QDeadlineTimer bound(5000);
        while (!QThread::currentThread()->isInterruptionRequested() && !bound.hasExpired())
            QThread::yieldCurrentThread();
        return QList<IndicatorSeries>{namedSeries(u"first"_s)};
    };
    auto later = std::make_shared<ScriptedIndicator>();
    later->body = [&](const QList<Candle> &) {
        ++laterRuns;
        return QList<IndicatorSeries>{};
    };
    const QList<IndicatorPtr> indicators{first, later, later};
    // The indicators and candles are captured by value, so the job does not depend on the test's
    // own copies.
    auto computation = thread->run<ChartIndicators>(
        [indicators, candles = someCandles()] { return IndicatorEngine::compute(indicators, candles); });
    ASSERT_TRUE(QTest::qWaitFor([&] { return started.load(); }, 2000));
    thread.reset();
    // Checked after the thread is destroyed, when no job can still raise the counter.
    EXPECT_EQ(laterRuns, 0);
    (void)resultOf(std::move(computation));
}

// Nor does it wait for a plug-in that is still running: the run goes on, alone.
TEST(IndicatorThreadSlow, StoppingLetsGoOfAPluginRunAtOnce)
{
    const PluginRunnerPtr runner = warmHelperRunner();
    const QString id = u"stop-while-waiting"_s;
    auto thread = std::make_unique<IndicatorThread>();
    PluginRunRequest request;
    // The script never returns by itself, so a stop that waited for it would be held up well
    // beyond the limit checked below.
    request.source = u"function compute(c) { while (true) {} }"_s;
    request.scriptName = u"loop.js"_s;
    request.closes = {1, 2};
    // The remaining columns copy the closes, which keeps them at the same length of two.
    request.opens = request.highs = request.lows = request.volumes = request.times = request.closes;
    // Capturing by value gives the job its own request and its own share in the runner.
    auto computation = thread->run<PluginRunOutcome>([=] { return PluginExecution::run(id, request, runner, 5s); });
    // The stop must arrive while the job is waiting for the plug-in, so the test waits until the
    // run is registered under its id.
    ASSERT_TRUE(QTest::qWaitFor([&] { return PluginExecution::isInFlight(id); }, 2000));
    QElapsedTimer stopping;
    stopping.start();
    thread.reset();
    // One second is far below the 5s handed to the run, so passing means the wait was abandoned
    // and not merely finished.
    EXPECT_LT(stopping.elapsed(), 1000);
    (void)resultOf(std::move(computation));
}

TEST(IndicatorRunner, ComputesOffTheMainThreadWhatTheEngineComputes)
{
    IndicatorRunner runner;
    QThread *ranOn = nullptr;
    auto probe = std::make_shared<ScriptedIndicator>();
    probe->body = [&](const QList<Candle> &) {
        ranOn = QThread::currentThread();
        return QList<IndicatorSeries>{namedSeries(u"probe"_s)};
    };
    QList<IndicatorPtr> indicators = BuiltinIndicators::all();
    indicators.append(probe);
    const QList<Candle> candles = someCandles();

    const std::optional<ChartIndicators> result = resultOf(runner.compute(indicators, candles));
    ASSERT_TRUE(result.has_value());
    // These checks must come before the direct engine call below: that call runs the probe again
    // on the main thread and overwrites ranOn.
    EXPECT_NE(ranOn, nullptr);
    EXPECT_NE(ranOn, QCoreApplication::instance()->thread());
    EXPECT_EQ(*result, IndicatorEngine::compute(indicators, candles));
}

TEST(IndicatorRunner, PublishesOnTheMainThreadAndSignalsOnce)
{
    IndicatorRunner runner;
    // The spy is attached before the recompute so that no signal can be missed.
    QSignalSpy changed(&runner, &IndicatorRunner::indicatorsChanged);
    const QList<IndicatorPtr> indicators{BuiltinIndicators::make(u"ema"_s, {}), BuiltinIndicators::make(u"rsi"_s, {})};
    runner.recompute(indicators, someCandles());
    ASSERT_TRUE(changed.wait(5000));
    EXPECT_EQ(changed.count(), 1);
    // someCandles is deterministic, so the second call yields the same input and the results can
    // be compared directly.
    EXPECT_EQ(runner.indicators(), IndicatorEngine::compute(indicators, someCandles()));
}

TEST(IndicatorRunner, AnOlderSlowerComputationNeverOverwritesANewerOne)
{
    auto plugins = std::make_shared<FakePluginSource>();
    SignalGate gate;
    plugins->holdFirst = &gate;
    IndicatorRunner runner(plugins);
    QSignalSpy changed(&runner, &IndicatorRunner::indicatorsChanged);

    // This computation stops at the gate inside the source, and the next one overtakes it without
    // touching the source.
    runner.recompute({pluginIndicator(u"plugin.slow"_s)}, someCandles());
    runner.recompute({BuiltinIndicators::make(u"sma"_s, {})}, someCandles());
    ASSERT_TRUE(changed.wait(5000));
    const ChartIndicators newest = runner.indicators();
    // The name identifies the second request as the one published.
    EXPECT_EQ(newest.overlays.constFirst().name, u"SMA 20"_s);

    gate.open(); // the older computation ends now
    ASSERT_TRUE(QTest::qWaitFor([&] { return plugins->finished == 1; }, 2000));
    // finished is raised before the source returns its output, so the rest of the older
    // computation may still be pending. Processing events gives a late publication the chance to
    // appear before the count is checked.
    QCoreApplication::processEvents();
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(runner.indicators(), newest);
}

TEST(IndicatorRunner, PluginIndicatorsGoToTheSourceAndKeepTheirPlace)
{
    auto plugins = std::make_shared<FakePluginSource>();
    IndicatorRunner runner(plugins);
    // Plug-ins and built-ins alternate on purpose: appending one group after the other would give
    // a different order from the one expected below.
    const QList<IndicatorPtr> indicators{pluginIndicator(u"plugin.first"_s), BuiltinIndicators::make(u"sma"_s, {}),
                                         pluginIndicator(u"plugin.pane"_s, IndicatorKind::Subpane),
                                         BuiltinIndicators::make(u"rsi"_s, {}), BuiltinIndicators::make(u"ema"_s, {})};
    const std::optional<ChartIndicators> result = resultOf(runner.compute(indicators, someCandles(40)));
    ASSERT_TRUE(result.has_value());
    // The source sees just the two plug-in ids, in selection order, each with the full 40 candles.
    EXPECT_EQ(plugins->askedFor, (QList<QString>{u"plugin.first"_s, u"plugin.pane"_s}));
    EXPECT_EQ(plugins->candleCounts, (QList<qsizetype>{40, 40}));
    EXPECT_FALSE(plugins->calledOffMain);
    QStringList overlayNames;
    for (const IndicatorSeries &series : result->overlays)
        overlayNames.append(series.name);
    // The plug-in's line stays first although it was computed elsewhere, and EMA follows SMA with
    // the pane indicators left out.
    EXPECT_EQ(overlayNames, (QStringList{u"plugin.first line"_s, u"SMA 20"_s, u"EMA 20"_s}));
    ASSERT_EQ(result->panes.size(), 2);
    EXPECT_EQ(result->panes.at(0).id, u"plugin.pane"_s);
    EXPECT_EQ(result->panes.at(1).id, u"rsi"_s);
}

TEST(IndicatorRunner, PluginsAreNotAskedWithoutCandles)
{
    auto plugins = std::make_shared<FakePluginSource>();
    IndicatorRunner runner(plugins);
    const std::optional<ChartIndicators> result =
        resultOf(runner.compute({pluginIndicator(u"plugin.a"_s), BuiltinIndicators::make(u"ema"_s, {})}, {}));
    ASSERT_TRUE(result.has_value());
    EXPECT_TRUE(result->isEmpty());
    // An empty chart alone would not prove this, since a source could be asked and its answer
    // discarded.
    EXPECT_TRUE(plugins->askedFor.isEmpty());
}

TEST(IndicatorRunner, GoingAwayMidComputationPublishesNothingAndLosesNothing)
{
    auto runner = std::make_unique<IndicatorRunner>();
    int published = 0;
    // The runner is also the context object, so the connection ends with it.
    QObject::connect(runner.get(), &IndicatorRunner::indicatorsChanged, runner.get(), [&] { ++published; });
    std::atomic<bool> started = false;
    auto slow = std::make_shared<ScriptedIndicator>();
    slow->body = [&](const QList<Candle> &) {
        started = true;
        // A long computation, still running when the runner goes away.
        QDeadlineTimer bound(5000);
        while (!QThread::currentThread()->isInterruptionRequested() && !bound.hasExpired())
            QThread::yieldCurrentThread();
        return QList<IndicatorSeries>{namedSeries(u"slow"_s)};
    };
    // Three computations are under way when the runner goes: a running one, a newer one to publish
    // and one with a waiting caller.
    runner->recompute({slow}, someCandles());
    runner->recompute({BuiltinIndicators::make(u"ema"_s, {})}, someCandles());
    auto awaited = runner->compute({BuiltinIndicators::make(u"rsi"_s, {})}, someCandles());
    ASSERT_TRUE(QTest::qWaitFor([&] { return started.load(); }, 2000));
    runner.reset();
    const std::optional<ChartIndicators> dropped = resultOf(std::move(awaited));
    ASSERT_TRUE(dropped.has_value()) << "the caller must resume";
    // The abandoned caller gets an empty chart as an ordinary value, so it needs no separate case
    // for a vanished runner.
    EXPECT_TRUE(dropped->isEmpty());
    // Lets deliveries already posted to the main thread run, so a late publication would be
    // counted.
    QCoreApplication::processEvents();
    EXPECT_EQ(published, 0);
}

} // namespace
