// The engine rebuilds every line once a second; with a full watchlist one tick must stay well
// under a millisecond.
#include "core/data/endpoints.h"
#include "core/engine/market_data_source.h"
#include "core/models/settings_keys.h"
#include "core/prefs/key.h"

#include <benchmark/benchmark.h>

using namespace Qt::StringLiterals;

namespace {

// `tickers` exchange tickers (every fourth with a position), 5 weather and 5 system slots.
QList<WatchEntry> fullWatchlist(int tickers)
{
    QList<WatchEntry> entries;
    for (int i = 0; i < tickers; ++i) {
        WatchEntry entry;
        entry.sym = u"COIN"_s + QString::number(i);
        entry.source = u"hl"_s;
        entry.hl = entry.sym;
        if (i % 4 == 0)
            entry.lots = QList<Lot>{*Lot::make(1.5, 90.0 + i), *Lot::make(0.5, 110.0 + i)};
        entries.append(entry);
    }
    for (int i = 0; i < 5; ++i)
        entries.append(WatchEntry::weatherSlot({40.0 + i, -74.0, u"NYC"_s, WeatherMetric::TempNow}));
    for (int i = 0; i < 5; ++i)
        entries.append(WatchEntry::systemSlot(i % 2 ? SystemMetric::Network : SystemMetric::CpuRam));
    return entries;
}

void BM_EngineTick(benchmark::State &state)
{
    // Nothing answers: the loops start and wait, and the benchmark never runs the event loop.
    const QUrl nowhere(u"http://127.0.0.1:9"_s);
    Endpoints::current().exchange = nowhere;
    Endpoints::current().quoteService = nowhere;
    Endpoints::current().weather = nowhere;
    Endpoints::current().exchangeStream = QUrl(u"ws://127.0.0.1:9/ws"_s);
    Prefs::setValue(SettingsKeys::fennerwhiskNewsFeeds(), QList<NewsFeed>{});
    const int tickers = int(state.range(0));
    Prefs::setValue(SettingsKeys::fennerwhiskWatchlist(), fullWatchlist(tickers));
    QList<AlertRule> rules;
    for (int i = 0; i < 10; ++i)
        rules.append(*AlertRule::makeMove(u"COIN"_s + QString::number(i), 3, u"1h"_s, AlertDirection::Both,
                                          AlertAnchor::Window, true));
    Prefs::setValue(SettingsKeys::fennerwhiskAlerts(), rules);

    MarketDataSource engine(MarketDataSource::Options{});
    engine.start();
    QHash<QString, double> mids;
    for (int i = 0; i < tickers; ++i) {
        const QString sym = u"COIN"_s + QString::number(i);
        mids.insert(sym, 100.0 + i);
        engine.storeCandles(sym, QList<CandleRow>(MarketDataSource::candleCount, CandleRow{100, 101, 99, 100.5}));
    }
    engine.applyMids(mids);
    for (int i = 0; i < MarketDataSource::sparkMax; ++i)
        engine.rebuild();

    for (auto _ : state) {
        engine.tick();
        benchmark::DoNotOptimize(engine.allTickers());
    }
    state.counters["slots"] = double(engine.allTickers().size());
    engine.stop();
    Prefs::removeAll(UserDefaults::standard());
}
// Argument: the number of exchange tickers.
BENCHMARK(BM_EngineTick)->Arg(40)->Arg(10000)->Unit(benchmark::kMicrosecond);

} // namespace
