// The cost of a chart's indicators: all seven built-ins at their defaults over a chart's 300
// candles and over 100,000, together and one by one.
//
// At 100,000 candles every run allocates about 30 MB of series. glibc hands freed memory at
// the top of the heap back to the system and faults it in again on the next run, which can
// cost more than the arithmetic on a virtual machine; to time the arithmetic alone, keep the
// heap and serve large blocks from it:
//     GLIBC_TUNABLES=glibc.malloc.trim_threshold=4000000000:glibc.malloc.mmap_threshold=4000000000 fennerwhisk_bench
#include "core/indicators/builtin_indicators.h"
#include "core/indicators/indicator_engine.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace {

QList<Candle> wanderingCandles(qsizetype count)
{
    QList<Candle> made;
    made.reserve(count);
    const QDateTime start = QDateTime::fromSecsSinceEpoch(1'600'000'000, Qt::UTC);
    double price = 100;
    for (qsizetype i = 0; i < count; ++i) {
        const double open = price;
        price += std::sin(double(i) * 0.013) * 0.8 + std::cos(double(i) * 0.0031) * 0.5;
        const double close = price;
        const double high = std::max(open, close) + 0.3 + 0.2 * std::sin(double(i));
        const double low = std::min(open, close) - 0.3 - 0.2 * std::cos(double(i));
        made.append(Candle{start.addSecs(60 * i), open, high, low, close, 1000 + 500 * std::sin(double(i) * 0.1)});
    }
    return made;
}

void BM_AllSevenBuiltins(benchmark::State &state)
{
    const QList<Candle> candles = wanderingCandles(state.range(0));
    const QList<IndicatorPtr> &all = BuiltinIndicators::all();
    for (auto _ : state)
        benchmark::DoNotOptimize(IndicatorEngine::compute(all, candles));
    state.SetItemsProcessed(state.iterations() * candles.size());
}
BENCHMARK(BM_AllSevenBuiltins)->Arg(300)->Arg(100'000)->Unit(benchmark::kMillisecond);

void BM_OneBuiltin(benchmark::State &state)
{
    const QList<Candle> candles = wanderingCandles(100'000);
    const IndicatorPtr indicator = BuiltinIndicators::all().at(state.range(0));
    state.SetLabel(indicator->id().toStdString());
    for (auto _ : state)
        benchmark::DoNotOptimize(indicator->compute(candles));
}
BENCHMARK(BM_OneBuiltin)->DenseRange(0, 6)->Unit(benchmark::kMillisecond);

} // namespace
