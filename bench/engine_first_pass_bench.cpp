// The first pass over a large watchlist: the re-anchor asks for every slot's price at midnight.
// Started for every slot at once, ten thousand slots held thirty thousand replies and their
// timers, and each new one cost more than the last; a few at a time, the pass grows with the
// watchlist. The service refuses every connection, so only the program's own cost is measured.
#include "core/data/endpoints.h"
#include "core/engine/market_data_source.h"
#include "core/models/settings_keys.h"
#include "core/prefs/key.h"

#include <QEventLoop>

#include <benchmark/benchmark.h>

using namespace Qt::StringLiterals;

namespace {

QList<WatchEntry> exchangeSlots(int count)
{
    QList<WatchEntry> entries;
    entries.reserve(count);
    for (int i = 0; i < count; ++i) {
        WatchEntry entry;
        entry.sym = u"COIN"_s + QString::number(i);
        entry.source = u"hl"_s;
        entry.hl = entry.sym;
        entries.append(entry);
    }
    return entries;
}

QCoro::Task<void> signalWhenDone(QCoro::Task<void> pass, QEventLoop *loop)
{
    co_await pass;
    loop->quit();
}

void BM_EngineReanchorPass(benchmark::State &state)
{
    const QUrl nowhere(u"http://127.0.0.1:9"_s);
    Endpoints::current().exchange = nowhere;
    Endpoints::current().quoteService = nowhere;
    Prefs::setValue(SettingsKeys::fennerwhiskWatchlist(), exchangeSlots(int(state.range(0))));

    MarketDataSource engine(MarketDataSource::Options{});
    engine.reloadWatchlist();
    for (auto _ : state) {
        QEventLoop loop;
        QCoro::Task<void> pass = signalWhenDone(engine.reanchorDailyOpen(), &loop);
        loop.exec();
    }
    state.counters["slots"] = double(state.range(0));
    Prefs::removeAll(UserDefaults::standard());
}
BENCHMARK(BM_EngineReanchorPass)->Arg(1'000)->Arg(10'000)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
