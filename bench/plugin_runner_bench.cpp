// The cost a plug-in run adds around the script itself, at a chart's usual 300 candles and at
// 100 000: marshalling the candles, the engine and the conversion of the answer, and for the
// helper process the spawn and the round trip through its pipes.
#include "core/indicators/plugins/plugin_in_process_runner.h"
#include "core/indicators/plugins/plugin_indicator.h"
#include "core/indicators/plugins/plugin_process_runner.h"
#include "core/indicators/plugins/plugin_script.h"
#include "core/indicators/plugins/plugin_wire.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>

#include <benchmark/benchmark.h>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

QList<Candle> benchCandles(qsizetype count)
{
    QList<Candle> candles;
    candles.reserve(count);
    const QDateTime start = QDateTime::fromSecsSinceEpoch(1'700'000'000, Qt::UTC);
    for (qsizetype i = 0; i < count; ++i) {
        const double x = 100 + double(i % 97);
        candles.append(Candle{start.addSecs(60 * i), x, x + 1, x - 1, x + 0.5, 1000});
    }
    return candles;
}

// The script does no work of its own: it hands back one column as its only series.
PluginIndicator echoPlugin(PluginRunnerPtr runner)
{
    return PluginIndicator(PluginManifest{u"echo"_s, u"Echo"_s, u"overlay"_s, {}, {}},
                           u"function compute(c, p) { return {series: [{name: 'Echo', values: c.closes}]}; }"_s, {},
                           std::move(runner));
}

// The helper next to the program in an install; in the build tree it sits in src/.
QString helperPath()
{
    const QByteArray fromEnvironment = qgetenv("FENNERWHISK_PLUGIN_RUNNER");
    if (!fromEnvironment.isEmpty())
        return QString::fromLocal8Bit(fromEnvironment);
    const QDir here(QCoreApplication::applicationDirPath());
    return here.filePath(u"../src/"_s + ProcessPluginRunner::helperFileName());
}

void BM_PluginMarshalling(benchmark::State &state)
{
    const QList<Candle> candles = benchCandles(state.range(0));
    const PluginIndicator plugin = echoPlugin(nullptr);
    for (auto _ : state) {
        const QByteArray wire = PluginWire::encodeRequest(plugin.request(candles), 500ms);
        benchmark::DoNotOptimize(PluginWire::decodeRequest(wire));
    }
}
BENCHMARK(BM_PluginMarshalling)->Arg(300)->Arg(100'000)->Unit(benchmark::kMillisecond);

void BM_PluginInProcessRun(benchmark::State &state)
{
    const QList<Candle> candles = benchCandles(state.range(0));
    const PluginRunRequest request = echoPlugin(nullptr).request(candles);
    for (auto _ : state) {
        const PluginRunOutcome outcome = PluginScript::run(request, PluginClock::now() + 5s);
        if (outcome.series.size() != 1)
            state.SkipWithError("the script gave no series");
        benchmark::DoNotOptimize(PluginIndicator::chartSeries(outcome.series, candles.size(), IndicatorKind::Overlay));
    }
}
BENCHMARK(BM_PluginInProcessRun)->Arg(300)->Arg(100'000)->Unit(benchmark::kMillisecond);

// With a helper loaded ahead (the usual case: charts recompute seconds apart), and back to
// back, where each run finds the next helper still loading and starts one of its own.
void BM_PluginHelperRun(benchmark::State &state)
{
    const QString helper = helperPath();
    if (!QFileInfo(helper).isExecutable()) {
        state.SkipWithError("plugin helper not found; set FENNERWHISK_PLUGIN_RUNNER");
        return;
    }
    const bool warm = state.range(1) != 0;
    const QList<Candle> candles = benchCandles(state.range(0));
    const auto runner = std::make_shared<ProcessPluginRunner>(helper);
    const PluginIndicator plugin = echoPlugin(runner);
    for (auto _ : state) {
        if (warm) {
            state.PauseTiming();
            runner->waitForSpare(10s);
            state.ResumeTiming();
        }
        // The whole road: request, thread, pipes, conversion, chart series.
        const QList<IndicatorSeries> series = plugin.compute(candles);
        if (series.size() != 1)
            state.SkipWithError("the helper gave no series");
        benchmark::DoNotOptimize(series);
    }
}
BENCHMARK(BM_PluginHelperRun)
    ->ArgNames({"candles", "warm"})
    ->Args({300, 1})
    ->Args({100'000, 1})
    ->Args({300, 0})
    ->Args({100'000, 0})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace
