// Cost of reading the quote service's chart reply: a full-screen chart of a long history asks
// for thousands of bars at once.
#include "core/data/yahoo_chart_reply.h"

#include <benchmark/benchmark.h>

#include <QByteArray>

namespace {

// A reply shaped like the service's, with `count` five-minute bars and prices in the usual
// precision.
QByteArray chartReply(int count)
{
    QByteArray timestamps, opens, highs, lows, closes, volumes;
    for (int i = 0; i < count; ++i) {
        const char *separator = i ? "," : "";
        const double price = 180.0 + (i % 97) * 0.137;
        timestamps += separator + QByteArray::number(1'700'000'000LL + i * 300LL);
        opens += separator + QByteArray::number(price, 'f', 4);
        highs += separator + QByteArray::number(price + 0.42, 'f', 4);
        lows += separator + QByteArray::number(price - 0.37, 'f', 4);
        closes += separator + QByteArray::number(price + 0.05, 'f', 4);
        volumes += separator + QByteArray::number(10'000 + i * 7);
    }
    return R"({"chart":{"result":[{"meta":{"currency":"USD","symbol":"AAPL","regularMarketPrice":189.5,)"
           R"("chartPreviousClose":187.25,"dataGranularity":"5m"},"timestamp":[)" +
        timestamps + R"(],"indicators":{"quote":[{"open":[)" + opens + "],\"high\":[" + highs + "],\"low\":[" + lows +
        "],\"close\":[" + closes + "],\"volume\":[" + volumes + "]}]}}],\"error\":null}}";
}

void BM_ParseChartCandles(benchmark::State &state)
{
    const QByteArray reply = chartReply(int(state.range(0)));
    for (auto _ : state) {
        const QList<Candle> candles = YahooChartReply::parseCandles(reply);
        benchmark::DoNotOptimize(candles.constData());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
    state.SetBytesProcessed(state.iterations() * reply.size());
}
BENCHMARK(BM_ParseChartCandles)->Arg(10'000)->Unit(benchmark::kMillisecond);

void BM_ParseChartQuote(benchmark::State &state)
{
    const QByteArray reply = chartReply(int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(YahooChartReply::parseQuote(reply));
}
BENCHMARK(BM_ParseChartQuote)->Arg(390)->Unit(benchmark::kMicrosecond);

} // namespace
