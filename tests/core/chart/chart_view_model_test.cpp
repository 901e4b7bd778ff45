// The full-screen chart's view model over a fake engine, fake candle clients, a fake
// indicator thread and a private settings suite.
#include "core/chart/chart_view_model.h"

#include "core/data/endpoints.h"
#include "core/data/yahoo_client.h"
#include "core/indicators/builtin_indicators.h"
#include "core/indicators/indicator_config.h"
#include "core/indicators/indicator_engine.h"
#include "core/indicators/indicator_selection.h"
#include "core/models/settings_keys.h"

#include "chart_view_fakes.h"
#include "fake_http_server.h"
#include "qt_printers.h"
#include "temp_suite.h"

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QThread>

#include <atomic>
#include <utility>

using namespace std::chrono_literals;
using namespace Qt::StringLiterals;

namespace {

using VM = FullscreenChartViewModel;
using Request = FakeCandleClients::Request;

// Builds one engine line. Only a ticker goes without an id; any other kind gets one from its
// symbol, so a System line for "SYS" carries "x|SYS". Without rows the line has no strip candles
// to offer.
TickerLine line(const QString &symbol, const QString &price, const QString &pct, bool isUp, QList<CandleRow> rows = {},
                SlotKind kind = SlotKind::Ticker)
{
    return TickerLine(
        TickerLine::Fields{.symbol = symbol,
                           .priceText = price,
                           .pctText = pct,
                           .isUp = isUp,
                           .candles = std::move(rows),
                           .kind = kind,
                           .id = kind == SlotKind::Ticker ? std::nullopt : std::optional(u"x|"_s + symbol)});
}

// Makes a flat candle: open and close are both `close`, with high and low one above and below.
// bar(s, 100, 5) gives open 100, high 101, low 99, close 100 and volume 5. The time is in UTC
// seconds.
Candle bar(qint64 seconds, double close, double volume = 0)
{
    return Candle{QDateTime::fromSecsSinceEpoch(seconds, QTimeZone::utc()), close, close + 1, close - 1, close, volume};
}

// Each row is open, high, low, close. The closes 11, 12 and 13 matter to the indicator thread
// test, whose two-bar mean ends at (12 + 13) / 2 = 12.5.
const QList<CandleRow> stripRows{{10, 12, 9, 11}, {11, 13, 10, 12}, {12, 14, 11, 13}};
// The bars lie 3,600 s apart, which the crosshair test relies on to tell which one is nearer. Both
// have volume, so loading them turns hasVolume() on.
const QList<Candle> loadedBars{bar(1'767'600'000, 100, 5), bar(1'767'603'600, 101, 7)};
// These have zero volume, so replacing loadedBars with them must turn hasVolume() off again. Their
// times and closes differ from loadedBars too, so a mix-up of the two lists shows.
const QList<Candle> laterBars{bar(1'767'690'000, 200, 0), bar(1'767'776'400, 201, 0)};

WatchEntry exchangeSlot(const QString &sym)
{
    return WatchEntry{.sym = sym, .source = u"hl"_s, .hl = sym};
}

// Takes the kind as plain text so that a test can pass one the program does not know. The script
// body is a placeholder, since the fixture's computation reads only an indicator's id and
// parameters.
PluginIndicator plugin(const QString &id, const QString &name, const QString &kind)
{
    PluginManifest manifest;
    manifest.id = id;
    manifest.name = name;
    manifest.kind = kind;
    return PluginIndicator(manifest, u"function compute() {}"_s, {}, nullptr);
}

// Runs one view model against fakes that share the fixture's lifetime. A test first arranges
// settings, engine lines, plug-ins or held jobs, then calls model(), which builds the view model
// on first use. From there it drives the model directly or through the fakes: publish() for
// prices, answer() for candles, advance() for refreshes and finish() for indicator jobs. What each
// computation received is collected in `computations`.
class ChartViewModelTest : public testing::Test
{
protected:
    // What one run of the indicator computation was given.
    struct Computation
    {
        // ids and params run in parallel: params[i] belongs to ids[i], in the order the model
        // passed the indicators.
        QStringList ids;
        QList<IndicatorParams> params;
        QList<Candle> candles;
    };

    void SetUp() override
    {
        // Three kinds of slot: one loaded from "hl", one from "yahoo" whose market name "^VIX"
        // differs from its symbol, and a system slot that has no candles to load.
        Prefs::setValue(settings.suite(), SettingsKeys::fennerwhiskWatchlist(),
                        {exchangeSlot(u"BTC"_s), WatchEntry{.sym = u"VIX"_s, .source = u"yahoo"_s, .yahoo = u"^VIX"_s},
                         WatchEntry::systemSlot(SystemMetric::CpuRam)});
        // Differs from the "1h" a fresh model reports, so a test can tell whether the stored value
        // was applied.
        Prefs::setValue(settings.suite(), SettingsKeys::fennerwhiskChartDefaultTimeframe(), u"5m"_s);
        // BTC comes second, so a lookup that simply took the first line would show ETH's price.
        // ETH has no strip rows and is not on the watchlist.
        engine.lines = {line(u"ETH"_s, u"3,000.00"_s, u"-1.00"_s, false),
                        line(u"BTC"_s, u"90,000"_s, u"2.50"_s, true, stripRows)};
    }

    // The callbacks capture the fixture and the fakes by pointer, so a model built from them must
    // be destroyed before the fixture's members.
    VM::Services services()
    {
        // The values are positional and must follow the field order of Services. Tests that want
        // one of the program's own parts take this result and replace that single field.
        return {engine.allTickers(),
                engine.watchTickers(),
                candles.services(),
                [this] { return plugins; },
                [this](const QList<IndicatorPtr> &indicators, const QList<Candle> &over) {
                    // Recording happens inside the job, so `computations` counts jobs that ran and
                    // not jobs that were requested. While the thread holds its jobs, or when it
                    // drops one, nothing is added.
                    Computation computation{{}, {}, over};
                    for (const IndicatorPtr &indicator : indicators) {
                        computation.ids.append(indicator->id());
                        computation.params.append(indicator->params());
                    }
                    computations.push_back(computation);
                    // An overlay that says which candles it was computed over.
                    ChartIndicators result;
                    // The name identifies the input: for loadedBars it is "2@" followed by the
                    // time of the last bar. Tests compare it to learn which computation the model
                    // published.
                    IndicatorSeries series;
                    series.name =
                        QString::number(over.size()) + u"@"_s + (over.isEmpty() ? QString() : over.last().t.toString());
                    result.overlays.append(series);
                    return result;
                },
                thread.runner(),
                &clock,
                settings.suite()};
    }

    // Built on first use, so anything a test stores or sets before this call is in place when the
    // model is constructed. Later calls return the same model.
    VM &model()
    {
        if (!m_model)
            m_model = std::make_unique<VM>(services());
        return *m_model;
    }
    // Destroys the model in the middle of a test while the fakes stay alive. A reference obtained
    // from model() earlier dangles after this.
    void release() { m_model.reset(); }

    // Loads the selection through a reopened suite, so the tests check what was stored and not
    // what the model remembers.
    QList<IndicatorConfig> storedSelection() { return IndicatorSelection::load(settings.reopen()); }

    std::vector<Computation> computations;
    TempSuite settings;
    FakeClock clock;
    FakeEngine engine;
    // Keeps a reference to `clock`, which must therefore be declared earlier so that it is
    // destroyed later.
    FakeCandleClients candles{clock};
    FakeIndicatorThread thread;
    QList<PluginIndicator> plugins;

private:
    std::unique_ptr<VM> m_model; // last: goes before the fakes it uses
};

TEST_F(ChartViewModelTest, StartsEmpty)
{
    const VM &vm = model();
    EXPECT_EQ(vm.symbol(), u""_s);
    EXPECT_TRUE(vm.candles().isEmpty());
    EXPECT_FALSE(vm.hasVolume());
    EXPECT_TRUE(vm.indicators().isEmpty());
    EXPECT_FALSE(vm.isLoading());
    EXPECT_EQ(vm.errorText(), std::nullopt);
    EXPECT_EQ(vm.latestPriceText(), u""_s);
    EXPECT_EQ(vm.latestPctText(), u""_s);
    EXPECT_TRUE(vm.isUp());
    // The suite already holds "5m", but a stored default takes effect in open(), so an unopened
    // model still reports "1h".
    EXPECT_EQ(vm.timeframe(), u"1h"_s);
    EXPECT_EQ(vm.visibleDomain(), 0);
    EXPECT_EQ(vm.crosshair(), std::nullopt);
    EXPECT_EQ(vm.entry(), std::nullopt);

    // Lines published before a symbol is open change nothing.
    engine.publish(engine.lines);
    EXPECT_EQ(vm.latestPriceText(), u""_s);
    EXPECT_TRUE(candles.requests().empty());
    EXPECT_TRUE(computations.empty());
}

// Follows one symbol through its whole path: the strip rows appear at once as placeholders, the
// first answer replaces them, and a timer refresh replaces that answer in turn. Each replacement
// brings exactly one computation.
TEST_F(ChartViewModelTest, OpenShowsStripCandlesThenLoadedOnes)
{
    VM &vm = model();
    vm.open(u"BTC"_s);

    EXPECT_EQ(vm.symbol(), u"BTC"_s);
    EXPECT_EQ(vm.timeframe(), u"5m"_s);
    // The span is 80 bars of the timeframe, in seconds: 300 × 80 = 24,000 for "5m".
    EXPECT_EQ(vm.visibleDomain(), 300 * 80);
    EXPECT_EQ(vm.entry(), exchangeSlot(u"BTC"_s));
    EXPECT_EQ(vm.latestPriceText(), u"90,000"_s);
    EXPECT_EQ(vm.latestPctText(), u"2.50"_s);
    EXPECT_TRUE(vm.isUp());

    // The strip's rows, one timeframe apart, the newest now, without volume.
    ASSERT_EQ(vm.candles().size(), 3);
    // Reading the clock after open() gives the instant the model used, because fake time moves
    // only when the test advances it. Three rows at 5 minutes lie at now − 600 s, now − 300 s and
    // now.
    const QDateTime now = clock.wallNow();
    EXPECT_EQ(vm.candles().last(), (Candle{now, 12, 14, 11, 13, 0}));
    EXPECT_EQ(vm.candles().first(), (Candle{now.addSecs(-600), 10, 12, 9, 11, 0}));
    EXPECT_FALSE(vm.hasVolume());
    // The job has already run here because holdJobs is off, so run() never suspends.
    ASSERT_EQ(computations.size(), 1u);
    EXPECT_EQ(computations[0].candles, vm.candles());
    EXPECT_EQ(computations[0].ids, (QStringList{u"ema"_s, u"rsi"_s})) << "the default selection";
    EXPECT_EQ(vm.indicators().overlays.value(0).name, u"3@"_s + now.toString());

    EXPECT_EQ(candles.requests(), (std::vector<Request>{{u"hl"_s, u"BTC"_s, u"5m"_s, 300}}));
    EXPECT_TRUE(vm.isLoading());

    // Created after open(), so it counts the swap to the loaded candles and not the arrival of the
    // placeholders.
    QSignalSpy candlesChanged(&vm, &VM::candlesChanged);
    candles.answerLast(loadedBars);
    EXPECT_EQ(vm.candles(), loadedBars);
    EXPECT_TRUE(vm.hasVolume());
    EXPECT_FALSE(vm.isLoading());
    EXPECT_EQ(candlesChanged.count(), 1);
    ASSERT_EQ(computations.size(), 2u);
    EXPECT_EQ(computations[1].candles, loadedBars);
    EXPECT_EQ(vm.indicators().overlays.value(0).name, u"2@"_s + loadedBars.last().t.toString());

    // Each refresh of the loader replaces the candles and recomputes.
    clock.advance(15s);
    // The refresh only puts a second request in the queue; the candles stay as they are until the
    // next line answers it.
    ASSERT_EQ(candles.requests().size(), 2u);
    candles.answerLast(laterBars);
    EXPECT_EQ(vm.candles(), laterBars);
    EXPECT_FALSE(vm.hasVolume());
    EXPECT_EQ(computations.size(), 3u);
}

struct DefaultTimeframeCase
{
    const char *name;
    // nullopt means the key is absent, which is a different case from a stored empty string.
    std::optional<QString> stored;
    QString timeframe;
    double span;
};

void PrintTo(const DefaultTimeframeCase &c, std::ostream *os)
{
    *os << c.name;
}

class ChartViewModelDefaultTimeframe : public ChartViewModelTest,
                                       public testing::WithParamInterface<DefaultTimeframeCase>
{ };

// Uses VIX, so these cases also cover the "yahoo" client and the step from the symbol "VIX" to the
// market "^VIX". The chosen timeframe must reach both the span and the request.
TEST_P(ChartViewModelDefaultTimeframe, OpensOnIt)
{
    const DefaultTimeframeCase &c = GetParam();
    // SetUp() has stored "5m", so the case without a stored value has to remove the key; leaving
    // it alone would test "5m" instead.
    if (c.stored)
        Prefs::setValue(settings.suite(), SettingsKeys::fennerwhiskChartDefaultTimeframe(), *c.stored);
    else
        settings.suite().removeObject(SettingsKeys::fennerwhiskChartDefaultTimeframe().name());

    model().open(u"VIX"_s);
    EXPECT_EQ(model().timeframe(), c.timeframe);
    EXPECT_EQ(model().visibleDomain(), c.span);
    EXPECT_EQ(candles.requests(), (std::vector<Request>{{u"yahoo"_s, u"^VIX"_s, c.timeframe, 300}}));
}

// Each span is 80 bars: 60 × 80 = 4,800, 900 × 80 = 72,000, 3,600 × 80 = 288,000 and 86,400 × 80 =
// 6,912,000. A value that is not exactly one of the known timeframes, such as "4h" or "1H", ends
// up as "1h".
INSTANTIATE_TEST_SUITE_P(Stored, ChartViewModelDefaultTimeframe,
                         testing::Values(DefaultTimeframeCase{"Nothing", std::nullopt, u"1h"_s, 288'000},
                                         DefaultTimeframeCase{"OneMinute", u"1m"_s, u"1m"_s, 4'800},
                                         DefaultTimeframeCase{"FifteenMinutes", u"15m"_s, u"15m"_s, 72'000},
                                         DefaultTimeframeCase{"OneDay", u"1d"_s, u"1d"_s, 6'912'000},
                                         DefaultTimeframeCase{"UnknownFallsBack", u"4h"_s, u"1h"_s, 288'000},
                                         DefaultTimeframeCase{"CaseMatters", u"1H"_s, u"1h"_s, 288'000},
                                         DefaultTimeframeCase{"Empty", u""_s, u"1h"_s, 288'000}),
                         [](const testing::TestParamInfo<DefaultTimeframeCase> &param) {
                             return std::string(param.param.name);
                         });

TEST_F(ChartViewModelTest, SymbolWithoutTickerSlotLoadsNothing)
{
    // A system slot and a weather line that carry the symbol's text are no ticker.
    engine.lines.append(line(u"SYS"_s, u"42%"_s, u""_s, true, stripRows, SlotKind::System));
    VM &vm = model();
    vm.open(u"SYS"_s);
    // The line has strip rows, so the empty candles below show that the model rejected the line
    // for its kind and not for lack of data.
    EXPECT_EQ(vm.entry(), std::nullopt);
    EXPECT_TRUE(candles.requests().empty());
    EXPECT_TRUE(vm.candles().isEmpty());
    EXPECT_EQ(vm.latestPriceText(), u""_s);
    EXPECT_TRUE(computations.empty());

    // A symbol the engine shows but the watchlist lacks keeps its strip candles.
    engine.lines.append(line(u"DOGE"_s, u"0.10000"_s, u"1.00"_s, true, stripRows));
    vm.open(u"DOGE"_s);
    // Two lookups are separate here: the engine's line gives the price and placeholders, while the
    // watchlist entry decides whether anything can be loaded.
    EXPECT_EQ(vm.entry(), std::nullopt);
    EXPECT_TRUE(candles.requests().empty());
    EXPECT_EQ(vm.candles().size(), 3);
    EXPECT_EQ(vm.latestPriceText(), u"0.10000"_s);

    // Symbols match exactly.
    vm.open(u"btc"_s);
    EXPECT_EQ(vm.entry(), std::nullopt);
    EXPECT_TRUE(candles.requests().empty());
}

TEST_F(ChartViewModelTest, ReopeningOnAnUnloadableSymbolStopsThePreviousLoad)
{
    VM &vm = model();
    vm.open(u"BTC"_s);
    candles.answerLast(loadedBars);
    engine.lines.append(line(u"DOGE"_s, u"0.10000"_s, u"1.00"_s, true, stripRows));
    vm.open(u"DOGE"_s);
    const QList<Candle> doge = vm.candles();
    ASSERT_EQ(doge.size(), 3);

    // Neither BTC's refresh nor a late answer may put BTC's candles under DOGE.
    clock.advance(10min);
    // Ten minutes would hold forty refreshes of 15 s, so a loader still running for BTC would have
    // added to the single request.
    EXPECT_EQ(candles.requests().size(), 1u);
    EXPECT_EQ(vm.candles(), doge);
}

// An empty answer counts as a failed load. It sets the message and ends loading, but neither
// replaces the candles nor starts a computation.
TEST_F(ChartViewModelTest, FailedLoadKeepsThePlaceholdersAndShowsTheMessage)
{
    VM &vm = model();
    vm.open(u"BTC"_s);
    const QList<Candle> placeholders = vm.candles();
    candles.answerLast({});
    EXPECT_EQ(vm.errorText(), u"No data"_s);
    EXPECT_FALSE(vm.isLoading());
    EXPECT_EQ(vm.candles(), placeholders);
    EXPECT_EQ(computations.size(), 1u);

    // The next good refresh clears the message.
    clock.advance(15s);
    // The failure did not stop the timer: this answers the request made by the refresh 15 s later.
    candles.answerLast(loadedBars);
    EXPECT_EQ(vm.errorText(), std::nullopt);
    EXPECT_EQ(vm.candles(), loadedBars);
}

TEST_F(ChartViewModelTest, TimeframeSwitchReloadsAndResetsTheSpan)
{
    VM &vm = model();
    vm.open(u"BTC"_s);
    candles.answerLast(loadedBars);
    // 50,000 is neither the 24,000 s of "5m" nor the 6,912,000 s of "1d", so a span left over from
    // before the switch would be noticed.
    vm.setVisibleDomain(50'000);
    vm.setCrosshair(loadedBars[0].t);
    ASSERT_TRUE(vm.crosshair());

    // Observers of either property see the whole change: the new timeframe with its span.
    QList<std::pair<QString, double>> seen;
    // Both handlers record both properties. If the model emitted one signal before updating the
    // other property, the first pair would mix old and new values.
    for (auto signal : {&VM::timeframeChanged, &VM::visibleDomainChanged})
        QObject::connect(&vm, signal, &vm, [&] { seen.append({vm.timeframe(), vm.visibleDomain()}); });
    vm.setTimeframe(u"1d"_s);
    EXPECT_EQ(vm.timeframe(), u"1d"_s);
    EXPECT_EQ(vm.visibleDomain(), 86'400 * 80);
    ASSERT_EQ(seen.size(), 2);
    EXPECT_EQ(seen[0], std::pair(u"1d"_s, 86'400.0 * 80));
    EXPECT_EQ(seen[1], seen[0]);
    EXPECT_EQ(vm.crosshair(), std::nullopt);
    EXPECT_EQ(candles.requests().back(), (Request{u"hl"_s, u"BTC"_s, u"1d"_s, 300}));
    // The old candles stay until the new ones arrive; the choice is not stored.
    EXPECT_EQ(vm.candles(), loadedBars);
    EXPECT_TRUE(vm.isLoading());
    // setTimeframe() affects this model only; the stored default is still what SetUp() wrote.
    EXPECT_EQ(Prefs::value(settings.suite(), SettingsKeys::fennerwhiskChartDefaultTimeframe()), u"5m"_s);

    candles.answerLast(laterBars);
    EXPECT_EQ(vm.candles(), laterBars);
    EXPECT_EQ(computations.back().candles, laterBars);
}

TEST_F(ChartViewModelTest, LateAnswerForThePreviousTimeframeIsDropped)
{
    VM &vm = model();
    vm.open(u"BTC"_s);
    const QList<Candle> placeholders = vm.candles();
    // Switching before the first answer leaves two requests waiting: index 0 for "5m" and index 1
    // for "1d".
    vm.setTimeframe(u"1d"_s);
    ASSERT_EQ(candles.requests().size(), 2u);

    candles.answer(0, loadedBars); // the "5m" load
    // The fake ignores the stop token and delivers the old answer anyway, so it is the loading
    // side that has to discard it.
    EXPECT_EQ(vm.candles(), placeholders);
    candles.answer(1, laterBars);
    EXPECT_EQ(vm.candles(), laterBars);
}

TEST_F(ChartViewModelTest, SameOrUnknownTimeframeChangesNothing)
{
    VM &vm = model();
    vm.open(u"BTC"_s);
    vm.setVisibleDomain(50'000);
    vm.setCrosshair(vm.candles()[0].t);
    const auto crosshair = vm.crosshair();
    QSignalSpy timeframeChanged(&vm, &VM::timeframeChanged);

    // "5m" is the current timeframe and the other three are not known ones. None may reset the
    // span or the crosshair, send a request or emit the signal.
    for (const QString &tf : {u"5m"_s, u"4h"_s, u""_s, u"1D"_s})
        vm.setTimeframe(tf);
    EXPECT_EQ(vm.timeframe(), u"5m"_s);
    EXPECT_EQ(vm.visibleDomain(), 50'000);
    EXPECT_EQ(vm.crosshair(), crosshair);
    EXPECT_EQ(candles.requests().size(), 1u);
    EXPECT_EQ(timeframeChanged.count(), 0);
}

TEST_F(ChartViewModelTest, LivePriceFollowsEngineTicks)
{
    VM &vm = model();
    vm.open(u"BTC"_s);
    QSignalSpy priceChanged(&vm, &VM::latestPriceTextChanged);

    engine.publish({line(u"BTC"_s, u"89,500"_s, u"-0.40"_s, false)});
    EXPECT_EQ(vm.latestPriceText(), u"89,500"_s);
    EXPECT_EQ(vm.latestPctText(), u"-0.40"_s);
    EXPECT_FALSE(vm.isUp());
    EXPECT_EQ(priceChanged.count(), 1);

    // The first ticker line of the symbol counts; other kinds never do.
    engine.publish({line(u"BTC"_s, u"1"_s, u"9"_s, true, {}, SlotKind::Weather),
                    line(u"BTC"_s, u"91,000"_s, u"1.10"_s, true), line(u"BTC"_s, u"2"_s, u"9"_s, false)});
    // Neither the weather line before it nor the second ticker line after it wins, although all
    // three carry the text "BTC".
    EXPECT_EQ(vm.latestPriceText(), u"91,000"_s);
    EXPECT_TRUE(vm.isUp());

    // Lines without the symbol keep the last reading.
    engine.publish({line(u"ETH"_s, u"3,100.00"_s, u"0.50"_s, false)});
    EXPECT_EQ(vm.latestPriceText(), u"91,000"_s);
    EXPECT_EQ(vm.latestPctText(), u"1.10"_s);
    // The ETH line was marked as down, so a model that took its direction from any published line
    // would now report false.
    EXPECT_TRUE(vm.isUp());

    // Live prices leave the candles and the indicators alone.
    EXPECT_EQ(computations.size(), 1u);
}

// Toggling goes through the stored selection: it reads what is stored, flips or appends one entry,
// writes it back and computes again. Indicators run in the order of that selection.
TEST_F(ChartViewModelTest, ToggleWritesTheSharedSelectionAndRecomputes)
{
    VM &vm = model();
    vm.open(u"BTC"_s);
    ASSERT_EQ(computations.size(), 1u);
    EXPECT_TRUE(vm.isEnabled(u"ema"_s));
    EXPECT_FALSE(vm.isEnabled(u"sma"_s));
    EXPECT_FALSE(vm.isEnabled(u"nosuch"_s));

    vm.toggle(u"ema"_s);
    EXPECT_FALSE(vm.isEnabled(u"ema"_s));
    EXPECT_FALSE(IndicatorSelection::isEnabled(storedSelection(), u"ema"_s));
    ASSERT_EQ(computations.size(), 2u);
    // The entry for "ema" is switched off and so left out of the run, while "rsi" keeps its place.
    EXPECT_EQ(computations[1].ids, QStringList{u"rsi"_s});

    vm.toggle(u"macd"_s);
    EXPECT_EQ(computations.back().ids, (QStringList{u"rsi"_s, u"macd"_s}));

    // An id the selection lacks is appended, on, with no parameters.
    Prefs::setValue(settings.suite(), SettingsKeys::fennerwhiskIndicatorsGlobal(),
                    {IndicatorConfig{u"sma"_s, true, {{u"period"_s, 50}}}});
    // The selection was just replaced behind the model's back and no longer contains "rsi". A
    // toggle based on a remembered copy would switch it off and lose the stored "sma".
    vm.toggle(u"rsi"_s);
    EXPECT_EQ(storedSelection(),
              (QList<IndicatorConfig>{IndicatorConfig{u"sma"_s, true, {{u"period"_s, 50}}},
                                      IndicatorConfig{u"rsi"_s, true, {}}}));
    EXPECT_EQ(computations.back().ids, (QStringList{u"sma"_s, u"rsi"_s}));
    EXPECT_EQ(computations.back().params.value(0).value(u"period"_s), 50) << "stored parameters reach the indicator";
    EXPECT_EQ(computations.back().candles, vm.candles());

    vm.toggle(u"rsi"_s);
    // Switching off keeps the entry at its position with the flag cleared instead of removing it.
    EXPECT_EQ(storedSelection().value(1), (IndicatorConfig{u"rsi"_s, false, {}}));
    EXPECT_FALSE(vm.isEnabled(u"rsi"_s));
}

TEST_F(ChartViewModelTest, ReloadRecomputesWithTheCurrentSelection)
{
    VM &vm = model();
    vm.open(u"BTC"_s);
    // Another window, or the plug-in import, changed the selection.
    IndicatorSelection::store({IndicatorConfig{u"volprofile"_s, true, {}}}, settings.suite());
    vm.reload();
    // Two runs in all: one from open() and one from reload(), over the same candles.
    ASSERT_EQ(computations.size(), 2u);
    EXPECT_EQ(computations[1].ids, QStringList{u"volprofile"_s});
}

TEST_F(ChartViewModelTest, MenuListsBuiltinsThenPlugins)
{
    // The last kind, "sub-pane", is no known spelling and must be listed as an overlay.
    plugins = {plugin(u"vwap"_s, u"VWAP"_s, u"overlay"_s), plugin(u"osc"_s, u"My oscillator"_s, u"subpane"_s),
               plugin(u"hist"_s, u"Histogram"_s, u"priceHistogram"_s), plugin(u"typo"_s, u"Typo"_s, u"sub-pane"_s)};

    const QList<VM::AvailableIndicator> available = model().availableIndicators();
    QList<VM::AvailableIndicator> expected;
    for (const IndicatorPtr &builtin : BuiltinIndicators::all())
        expected.append({builtin->id(), builtin->displayName(), builtin->kind()});
    // Guards the expectation itself: were the built-in list empty, the comparison further down
    // would check only the plug-ins.
    ASSERT_EQ(expected.size(), 7);
    EXPECT_EQ(expected.first(), (VM::AvailableIndicator{u"sma"_s, u"SMA"_s, IndicatorKind::Overlay}));
    expected.append({{u"vwap"_s, u"VWAP"_s, IndicatorKind::Overlay},
                     {u"osc"_s, u"My oscillator"_s, IndicatorKind::Subpane},
                     {u"hist"_s, u"Histogram"_s, IndicatorKind::PriceHistogram},
                     {u"typo"_s, u"Typo"_s, IndicatorKind::Overlay}});
    EXPECT_EQ(available, expected);

    // The folder is read anew each time.
    plugins.clear();
    EXPECT_EQ(model().availableIndicators().size(), 7);
}

TEST_F(ChartViewModelTest, EnabledPluginsRunWithTheirStoredParameters)
{
    // Two plug-ins share an id on purpose. Only one "vwap" may reach the computation.
    plugins = {plugin(u"vwap"_s, u"VWAP"_s, u"overlay"_s), plugin(u"vwap"_s, u"Second VWAP"_s, u"subpane"_s)};
    IndicatorSelection::store({IndicatorConfig{u"gone"_s, true, {}}, IndicatorConfig{u"vwap"_s, true, {{u"len"_s, 9}}},
                               IndicatorConfig{u"ema"_s, true, {}}, IndicatorConfig{u"osc"_s, false, {}}},
                              settings.suite());
    model().open(u"BTC"_s);
    ASSERT_EQ(computations.size(), 1u);
    // An id that is neither built in nor found is skipped; the first plug-in of an id wins.
    EXPECT_EQ(computations[0].ids, (QStringList{u"vwap"_s, u"ema"_s}));
    EXPECT_EQ(computations[0].params.value(0), (IndicatorParams{{u"len"_s, 9}}));

    model().toggle(u"vwap"_s);
    EXPECT_EQ(computations.back().ids, QStringList{u"ema"_s});
}

// An older computation that ends after a newer one must not replace the newer result.
TEST_F(ChartViewModelTest, SlowOlderComputationDoesNotOverwriteANewerOne)
{
    // Must be set before open(), because run() looks at it when a job starts; a job begun earlier
    // would already have finished.
    thread.holdJobs = true;
    VM &vm = model();
    vm.open(u"BTC"_s); // job 0: the strip candles
    candles.answerLast(loadedBars); // job 1: the loaded ones
    ASSERT_EQ(thread.jobCount(), 2u);
    EXPECT_TRUE(vm.indicators().isEmpty());

    QSignalSpy indicatorsChanged(&vm, &VM::indicatorsChanged);
    // Ends the newer job first. Job 0 then still runs its work, so the model has to compare the
    // order in which jobs were started, not the order in which they end.
    thread.finish(1);
    const QString newest = u"2@"_s + loadedBars.last().t.toString();
    EXPECT_EQ(vm.indicators().overlays.value(0).name, newest);
    thread.finish(0);
    EXPECT_EQ(vm.indicators().overlays.value(0).name, newest);
    EXPECT_EQ(indicatorsChanged.count(), 1);

    // A run the thread dropped publishes nothing either.
    vm.reload();
    // Index 2 is the job reload() has just queued. Dropping it resumes the model with nullopt, and
    // the earlier result must stay in place.
    thread.finish(2, /*drop=*/true);
    EXPECT_EQ(vm.indicators().overlays.value(0).name, newest);
    EXPECT_EQ(indicatorsChanged.count(), 1);
}

TEST_F(ChartViewModelTest, ComputationEndingAfterTheModelIsGoneIsHarmless)
{
    thread.holdJobs = true;
    model().open(u"BTC"_s);
    ASSERT_EQ(thread.jobCount(), 1u);
    // The job's coroutine is still suspended in the fake thread, so it resumes below without a
    // model to publish to.
    release();
    thread.finish(0);
    // The work itself still ran, which requires the job to own its indicators and candles and not
    // to reach into the destroyed model.
    EXPECT_EQ(computations.size(), 1u);
}

TEST_F(ChartViewModelTest, CloseStopsTheLoader)
{
    VM &vm = model();
    vm.open(u"BTC"_s);
    candles.answerLast(loadedBars);
    clock.advance(15s);
    ASSERT_EQ(candles.requests().size(), 2u) << "refreshing while open";

    vm.close();
    // This request was made before close() and is answered after it, so its candles must not
    // replace the ones on show.
    candles.answerLast(laterBars); // the refresh in flight
    clock.advance(10min);
    EXPECT_EQ(candles.requests().size(), 2u);
    EXPECT_EQ(vm.candles(), loadedBars);

    // The live price keeps following until the model goes.
    engine.publish({line(u"BTC"_s, u"1"_s, u"2"_s, false)});
    EXPECT_EQ(vm.latestPriceText(), u"1"_s);
}

TEST_F(ChartViewModelTest, CrosshairReadsTheNearestCandle)
{
    VM &vm = model();
    const QDateTime t = loadedBars[0].t;
    vm.setCrosshair(t);
    EXPECT_EQ(vm.crosshair(), std::nullopt) << "no candles";

    vm.open(u"BTC"_s);
    candles.answerLast(loadedBars);
    // 1,000 s after the first bar is 2,600 s before the second, so the first is nearer. At 3,000 s
    // the distances are 3,000 and 600, and the second wins.
    vm.setCrosshair(t.addSecs(1000));
    EXPECT_EQ(vm.crosshair(), (VM::CrosshairReadout{t.addSecs(1000), loadedBars[0]})) << "the date is not snapped";
    vm.setCrosshair(t.addSecs(3000));
    EXPECT_EQ(vm.crosshair()->candle, loadedBars[1]);
    // Dates outside the loaded range read the first or the last candle instead of giving no
    // reading.
    vm.setCrosshair(t.addYears(-5));
    EXPECT_EQ(vm.crosshair()->candle, loadedBars[0]);
    vm.setCrosshair(t.addYears(5));
    EXPECT_EQ(vm.crosshair()->candle, loadedBars[1]);
    vm.setCrosshair(std::nullopt);
    EXPECT_EQ(vm.crosshair(), std::nullopt);
}

// One rule of the visible span: begin at `start`, apply `change`, and expect `expected` with a
// single notification.
struct SpanCase
{
    const char *name;
    double start;
    std::function<void(VM &)> change;
    double expected;
};

void PrintTo(const SpanCase &c, std::ostream *os)
{
    *os << c.name;
}

class ChartViewModelSpan : public ChartViewModelTest, public testing::WithParamInterface<SpanCase>
{ };

// Every change notifies, even one that keeps the span.
TEST_P(ChartViewModelSpan, Changes)
{
    // No symbol is opened, so the timeframe is still "1h" and resetZoom() leads to 3,600 × 80 =
    // 288,000.
    VM &vm = model();
    vm.setVisibleDomain(GetParam().start);
    ASSERT_EQ(vm.visibleDomain(), GetParam().start);
    // Created after the starting span is set, so that only the change under test is counted.
    QSignalSpy changed(&vm, &VM::visibleDomainChanged);
    GetParam().change(vm);
    EXPECT_DOUBLE_EQ(vm.visibleDomain(), GetParam().expected);
    EXPECT_EQ(changed.count(), 1);
}

// Setting and pinching ignore changes of up to 1 %: from 10,000, 10,050 and 9,900 are ignored and
// 10,101 is taken. Steps and resets apply however small they are. Zooming is limited to 180
// through 43,200,000, while setting directly is not. A pinch divides its base by the
// magnification, so 10,000 / 2 = 5,000, and 10,000 / 1000 = 10 is raised to 180.
INSTANTIATE_TEST_SUITE_P(
    Rules, ChartViewModelSpan,
    testing::Values(SpanCase{"SetWithinOnePercentKeeps", 10'000, [](VM &vm) { vm.setVisibleDomain(10'050); }, 10'000},
                    SpanCase{"SetAtOnePercentKeeps", 10'000, [](VM &vm) { vm.setVisibleDomain(9'900); }, 10'000},
                    SpanCase{"SetBeyondOnePercentMoves", 10'000, [](VM &vm) { vm.setVisibleDomain(10'101); }, 10'101},
                    SpanCase{"SetIsNotClamped", 10'000, [](VM &vm) { vm.setVisibleDomain(60); }, 60},
                    SpanCase{"StepClampsLow", 300, [](VM &vm) { vm.stepZoom(0.5); }, 180},
                    SpanCase{"StepClampsHigh", 30'000'000, [](VM &vm) { vm.stepZoom(2); }, 43'200'000},
                    SpanCase{"StepIgnoresOnePercent", 10'000, [](VM &vm) { vm.stepZoom(1.005); }, 10'050},
                    SpanCase{"StepByZeroKeeps", 10'000, [](VM &vm) { vm.stepZoom(0); }, 10'000},
                    SpanCase{"StepByNegativeKeeps", 10'000, [](VM &vm) { vm.stepZoom(-2); }, 10'000},
                    SpanCase{"StepFromNothingKeeps", 0, [](VM &vm) { vm.stepZoom(2); }, 0},
                    SpanCase{"PinchIn", 10'000, [](VM &vm) { vm.zoom(2, 10'000); }, 5'000},
                    SpanCase{"PinchClamps", 10'000, [](VM &vm) { vm.zoom(1000, 10'000); }, 180},
                    SpanCase{"PinchWithinOnePercentKeeps", 10'000, [](VM &vm) { vm.zoom(1.005, 10'000); }, 10'000},
                    SpanCase{"PinchWithoutMagnificationGoesToBase", 10'000, [](VM &vm) { vm.zoom(0, 20'000); }, 20'000},
                    SpanCase{"ResetIgnoresOnePercent", 288'100, [](VM &vm) { vm.resetZoom(); }, 288'000}),
    [](const testing::TestParamInfo<SpanCase> &param) { return std::string(param.param.name); });

TEST_F(ChartViewModelTest, AnchoredZoomKeepsThePointedInstant)
{
    VM &vm = model();
    vm.setVisibleDomain(10'000);
    const QDateTime left = QDateTime::fromSecsSinceEpoch(1'767'600'000, QTimeZone::utc());

    // Halving about the middle: the middle stays put.
    EXPECT_EQ(vm.zoomAnchored(0.5, 0.5, left), left.addSecs(2'500));
    // The pointed instant is left + 5,000 s. With half the span, 2,500 s lie before it, which puts
    // the new left edge at left + 2,500 s.
    EXPECT_EQ(vm.visibleDomain(), 5'000);

    // A change within 1 % keeps the span, but the edge follows the exact one.
    const QDateTime edge = vm.zoomAnchored(1.008, 1, left);
    EXPECT_EQ(vm.visibleDomain(), 5'000);
    // Anchor 1 is the right edge, at left + 5,000 s. The exact new span is 5,000 × 1.008 = 5,040
    // s, so the left edge moves to left − 40 s even though the stored span does not change.
    EXPECT_EQ(edge, left.addSecs(-40));
}

// The program's own indicator thread and engine, with the real built-ins.
TEST_F(ChartViewModelTest, ComputesOnTheIndicatorThread)
{
    VM::Services real = services();
    // Without a runner the model falls back to the program's own indicator thread.
    real.runInBackground = nullptr;
    // The counters are atomic because they are touched on another thread, and shared because the
    // callback may be kept longer than this function's locals.
    auto onMainThread = std::make_shared<std::atomic<int>>(0);
    auto runs = std::make_shared<std::atomic<int>>(0);
    // Does not touch the fixture's `computations`, which has no lock and belongs to the test's
    // thread.
    real.computeIndicators = [onMainThread, runs](const QList<IndicatorPtr> &indicators, const QList<Candle> &over) {
        if (QThread::currentThread() == QCoreApplication::instance()->thread())
            ++*onMainThread;
        ++*runs;
        return IndicatorEngine::compute(indicators, over);
    };
    IndicatorSelection::store({IndicatorConfig{u"sma"_s, true, {{u"period"_s, 2}}}}, settings.suite());
    VM vm(real);
    vm.open(u"BTC"_s);
    EXPECT_TRUE(vm.indicators().isEmpty()) << "published later, on the main thread";
    // Waiting runs the event loop, which the result needs in order to come back to the main
    // thread.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !vm.indicators().isEmpty(); }, 5000));
    EXPECT_EQ(*onMainThread, 0);
    ASSERT_EQ(vm.indicators().overlays.size(), 1);
    EXPECT_EQ(vm.indicators().overlays[0].values.size(), 3);
    EXPECT_EQ(vm.indicators().overlays[0].values.last(), 12.5) << "the mean of the last two closes";
    vm.close();
}

// The program's own loader against a server that never answers: a new timeframe and the
// window's end each close the request before, instead of leaving it open to the timeout.
TEST_F(ChartViewModelTest, StalledLoadsAreClosedOnANewTimeframeAndAtTheEnd)
{
    const Endpoints saved = Endpoints::current();
    // With the timeout at 60 s, a connection that closes within the 5 s waits below cannot have
    // been closed by it.
    const auto savedTimeout = std::exchange(YahooClient::requestTimeout(), std::chrono::milliseconds(60s));
    FakeHttpServer server;
    Endpoints::current().quoteService = server.url();
    // "%5E" is the encoded "^" of the market name "^VIX". The delayed reply keeps each request
    // open for the length of the test.
    server.serve("/v8/finance/chart/%5EVIX", FakeHttpServer::Reply::json("{}").delayedBy(60s));

    VM::Services real = services();
    // An empty loader makes the model use the program's real clients, while the engine, the
    // indicator thread and the settings stay fake.
    real.loader = {};
    auto vm = std::make_unique<VM>(real);
    vm->open(u"VIX"_s);
    // EXPECT rather than ASSERT throughout: a failed ASSERT would return at once and skip
    // restoring the global endpoint and timeout at the end.
    EXPECT_TRUE(server.waitForRequests(1));
    vm->setTimeframe(u"15m"_s);
    EXPECT_TRUE(server.waitForRequests(2));
    // Well before any timeout.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !server.isConnectionOpen(0); }, 5000)) << "after the new timeframe";
    // The switch closes only the request it replaces; the one for "15m" has to stay open until the
    // model is destroyed.
    EXPECT_TRUE(server.isConnectionOpen(1));

    vm.reset();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !server.isConnectionOpen(1); }, 5000)) << "after the view model went";

    // Both settings are global to the process, so later tests would otherwise talk to a server
    // that no longer exists.
    YahooClient::requestTimeout() = savedTimeout;
    Endpoints::current() = saved;
}

} // namespace
