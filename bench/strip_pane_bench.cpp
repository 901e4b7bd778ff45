// Opening the Strip pane over a large watchlist: the pane and its slot list built, laid out
// and shown once. Rows are made for what the pane shows, so the cost stays about that of a
// screenful whatever the watchlist holds.
#include "core/models/settings_keys.h"
#include "core/platform/clock.h"
#include "core/prefs/key.h"
#include "ui/settings/tickers/slot_row.h"
#include "ui/settings/tickers/tickers_pane.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

using namespace Qt::StringLiterals;

namespace {

QList<WatchEntry> tickerSlots(int count)
{
    QList<WatchEntry> entries;
    entries.reserve(count);
    for (int i = 0; i < count; ++i)
        entries.append(WatchEntry{.sym = u"COIN"_s + QString::number(i), .source = u"hl"_s, .hl = u"BTC"_s});
    return entries;
}

void BM_StripPaneOpen(benchmark::State &state)
{
    Prefs::setValue(SettingsKeys::fennerwhiskWatchlist(), tickerSlots(int(state.range(0))));
    TickersPaneServices services;
    services.clock = &Clock::system();
    qsizetype rows = 0;
    for (auto _ : state) {
        TickersPane pane(services);
        pane.resize(680, 760);
        pane.show();
        QCoreApplication::processEvents();
        rows = pane.findChildren<SlotRow *>().size();
    }
    state.counters["slots"] = double(state.range(0));
    state.counters["rows"] = double(rows);
    Prefs::removeAll(UserDefaults::standard());
}
BENCHMARK(BM_StripPaneOpen)->Arg(1'000)->Arg(10'000)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
