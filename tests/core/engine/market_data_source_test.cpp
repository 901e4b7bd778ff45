#include "core/engine/market_data_source.h"

#include "core/data/feeds/feed_client.h"
#include "core/data/http.h"
#include "core/engine/alert_engine.h"
#include "core/engine/alert_notifier.h"
#include "core/engine/marketd_presence.h"
#include "core/models/settings_keys.h"
#include "core/prefs/key.h"

#include "fake_clock.h"
#include "log_capture.h"
#include "network_idle.h"
#include "qt_printers.h"
#include "raw_tcp_server.h"
#include "scripted_market.h"
#include "task_result.h"
#include "wall_step_clock.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QSignalSpy>
#include <QTest>

#include <cmath>

using namespace std::chrono_literals;
using namespace Qt::StringLiterals;

namespace {

WatchEntry exchangeTicker(const QString &sym, std::optional<QString> dex = std::nullopt)
{
    WatchEntry entry;
    entry.sym = sym;
    entry.source = u"hl"_s;
    entry.hl = dex ? *dex + u':' + sym : sym;
    entry.dex = std::move(dex);
    return entry;
}

WatchEntry quoteTicker(const QString &sym)
{
    WatchEntry entry;
    entry.sym = sym;
    entry.source = u"yahoo"_s;
    entry.yahoo = sym;
    return entry;
}

const TickerLine *lineFor(const QList<TickerLine> &lines, const QString &symbol)
{
    for (const TickerLine &line : lines) {
        if (line.symbol() == symbol)
            return &line;
    }
    return nullptr;
}

// Engine tests run the real clients against a scripted market on loopback servers; the fake
// clock drives the tick and every loop's pause.
class MarketDataSourceTest : public testing::Test
{
protected:
    void SetUp() override
    {
        Prefs::removeAll(UserDefaults::standard());
        // The default channels are real addresses; no test may reach them.
        setFeeds({{u"A"_s, market.feedURL("/a.xml"), false}});
        Prefs::setValue(SettingsKeys::fennerwhiskWatchlist(), QList<WatchEntry>{});
    }

    void TearDown() override
    {
        engine.reset();
        // Cancelled loops wake from the event loop and finish; requests in flight end.
        (void)waitForNetworkIdle();
        Prefs::removeAll(UserDefaults::standard());
    }

    MarketDataSource &makeEngine(const QString &systemRoot = u"/"_s)
    {
        engine = std::make_unique<MarketDataSource>(MarketDataSource::Options{&clock, &alerts, systemRoot});
        return *engine;
    }

    static void setWatchlist(const QList<WatchEntry> &entries)
    {
        Prefs::setValue(SettingsKeys::fennerwhiskWatchlist(), entries);
    }

    static void setFeeds(const QList<NewsFeed> &feeds, const QList<NewsFeed> &laneB = {})
    {
        Prefs::setValue(SettingsKeys::fennerwhiskNewsFeeds(), feeds);
        Prefs::setValue(SettingsKeys::fennerwhiskNewsFeedsB(), laneB);
    }

    // Waits until the engine's stream has opened `count` connections in all, each subscribed
    // to both exchanges: open on the engine's side too, so that time moved on from here does
    // not run out an opening.
    bool streamOpened(int count)
    {
        return market.stream.waitForConnections(count) && market.stream.waitForMessages(2 * count);
    }

    // Starts the engine and waits for the backfill to reach its final re-anchor.
    void startAndSettle()
    {
        engine->start();
        ASSERT_TRUE(QTest::qWaitFor([&] { return engine->anchorSucceededDay().has_value(); }, 10'000));
        ASSERT_TRUE(waitForNetworkIdle());
    }

    template<typename T>
    static T finished(QCoro::Task<T> task)
    {
        auto result = resultOf(std::move(task), 10s);
        EXPECT_TRUE(result.has_value()) << "the pass did not finish";
        return result ? std::move(*result) : T();
    }

    static void finished(QCoro::Task<void> task)
    {
        bool done = false;
        [](QCoro::Task<void> awaited, bool *flag) -> QCoro::Task<void> {
            co_await awaited;
            *flag = true;
        }(std::move(task), &done);
        EXPECT_TRUE(QTest::qWaitFor([&] { return done; }, 10'000)) << "the pass did not finish";
    }

    ScriptedMarket market;
    FakeClock clock;
    AlertEngine alerts;
    std::unique_ptr<MarketDataSource> engine;
};

TEST_F(MarketDataSourceTest, BackfillFillsPricesReferencesSparklinesAndCandles)
{
    WatchEntry eth = exchangeTicker(u"ETH"_s);
    setWatchlist({exchangeTicker(u"BTC"_s), quoteTicker(u"AAPL"_s), eth, exchangeTicker(u"SP500"_s, u"xyz"_s)});
    Prefs::setValue(SettingsKeys::fennerwhiskHiddenTickers(), QStringList{u"eth"_s});
    makeEngine();
    startAndSettle();

    // The exchange's last close, re-anchored to the price at midnight.
    EXPECT_EQ(engine->lastPrice(u"BTC"_s), 61'200);
    EXPECT_EQ(engine->prevClose(u"BTC"_s), 60'000);
    EXPECT_EQ(engine->prevClose(u"SP500"_s), 5'100);
    EXPECT_EQ(engine->lastPrice(u"AAPL"_s), 189.5);
    EXPECT_EQ(engine->candles(u"BTC"_s).size(), 3);
    EXPECT_EQ(engine->candles(u"AAPL"_s).size(), 3); // one bar lacks its open

    const TickerLine *btc = lineFor(engine->allTickers(), u"BTC"_s);
    ASSERT_NE(btc, nullptr);
    EXPECT_EQ(btc->id(), u"BTC");
    EXPECT_EQ(btc->priceText(), u"61200");
    EXPECT_EQ(btc->pctText(), u"+2.00");
    EXPECT_EQ(btc->secondaryText(), u"+2.00%"_s);
    EXPECT_TRUE(btc->isUp());
    EXPECT_FALSE(btc->isStale());
    EXPECT_EQ(btc->valuePrefix(), u"$");
    EXPECT_EQ(btc->candles().size(), 3);
    EXPECT_FALSE(btc->spark().isEmpty());

    // Hidden slots stay in allTickers only, whatever the case of the hidden entry.
    EXPECT_NE(lineFor(engine->allTickers(), u"ETH"_s), nullptr);
    EXPECT_EQ(lineFor(engine->tickers(), u"ETH"_s), nullptr);
    EXPECT_EQ(engine->tickers().size(), 3);
}

TEST_F(MarketDataSourceTest, EveryRebuildAppendsOneSparkPointUpToThirtyTwo)
{
    setWatchlist({exchangeTicker(u"BTC"_s)});
    makeEngine();
    engine->reloadWatchlist();
    engine->applyMids({{u"BTC"_s, 100.123456}});
    for (int i = 0; i < 40; ++i)
        engine->rebuild();
    const QList<double> spark = engine->spark(u"BTC"_s);
    ASSERT_EQ(spark.size(), MarketDataSource::sparkMax);
    EXPECT_EQ(spark.last(), 100.1235);
}

TEST_F(MarketDataSourceTest, SparklinesKeepTheirSizeInMemoryAcrossADayOfSeconds)
{
    setWatchlist({exchangeTicker(u"BTC"_s)});
    makeEngine();
    engine->reloadWatchlist();
    // The published lines hold the sparkline while the next second appends to it, as the strips
    // and the panel do; the oldest point goes each time. The buffer must not grow with the run.
    QList<double> published;
    for (int i = 0; i < 5000; ++i) {
        engine->applyMids({{u"BTC"_s, 100.0 + i % 7}});
        engine->rebuild();
        published = engine->tickers().constFirst().spark();
    }
    EXPECT_EQ(published.size(), MarketDataSource::sparkMax);
    EXPECT_LE(engine->spark(u"BTC"_s).capacity(), 2 * MarketDataSource::sparkMax);
    EXPECT_LE(published.capacity(), 2 * MarketDataSource::sparkMax);
    EXPECT_EQ(published.last(), 100.0 + 4999 % 7);
}

TEST_F(MarketDataSourceTest, TickerWithoutPriceIsAStalePlaceholder)
{
    setWatchlist({exchangeTicker(u"BTC"_s)});
    makeEngine();
    engine->reloadWatchlist();
    engine->rebuild();
    ASSERT_EQ(engine->allTickers().size(), 1);
    const TickerLine &line = engine->allTickers().first();
    EXPECT_EQ(line.id(), u"BTC|BTC");
    EXPECT_EQ(line.priceText(), u"\u2014"_s);
    EXPECT_EQ(line.secondaryText(), u"%"_s);
    EXPECT_TRUE(line.isStale());
    EXPECT_TRUE(engine->spark(u"BTC"_s).isEmpty());
}

TEST_F(MarketDataSourceTest, LossMakingPositionShowsItsProfitAndLossInstead)
{
    WatchEntry btc = exchangeTicker(u"BTC"_s);
    btc.lots = QList<Lot>{*Lot::make(2, 110)};
    setWatchlist({btc});
    makeEngine();
    engine->reloadWatchlist();
    engine->applyMids({{u"BTC"_s, 100}});
    engine->rebuild();
    const TickerLine &line = engine->allTickers().first();
    ASSERT_TRUE(line.pnlText().has_value());
    EXPECT_EQ(*line.pnlText(), u"-$20.0");
    EXPECT_FALSE(line.pnlIsUp());
    EXPECT_EQ(line.secondaryText(), line.pnlText());
    EXPECT_TRUE(line.pctText().isEmpty()); // no reference yet: no change
}

// Started offline, the stream comes back before the exchange: until the healing brings the
// daily reference, a price has no change to show, neither a flat "+0.00%" nor a direction.
TEST_F(MarketDataSourceTest, PricesBackBeforeTheirReferenceShowNoChangeUntilItArrives)
{
    market.exchangeBroken = true;
    setWatchlist({exchangeTicker(u"BTC"_s), exchangeTicker(u"ETH"_s)});
    makeEngine();
    engine->start();
    ASSERT_TRUE(market.stream.waitForConnections(1));
    ASSERT_TRUE(waitForNetworkIdle());
    ASSERT_FALSE(engine->prevClose(u"BTC"_s).has_value());

    market.stream.sendText(uR"({"channel":"allMids","data":{"mids":{"BTC":"61200","ETH":"2450"}}})"_s);
    ASSERT_TRUE(QTest::qWaitFor([&] { return engine->lastPrice(u"ETH"_s).has_value(); }, 5'000));
    engine->rebuild();
    for (const QString &symbol : {u"BTC"_s, u"ETH"_s}) {
        const TickerLine *line = lineFor(engine->allTickers(), symbol);
        ASSERT_NE(line, nullptr) << qPrintable(symbol);
        EXPECT_FALSE(line->priceText().isEmpty()) << qPrintable(symbol);
        EXPECT_TRUE(line->pctText().isEmpty()) << qPrintable(symbol);
        EXPECT_EQ(line->secondaryText(), u"%"_s) << qPrintable(symbol);
        EXPECT_FALSE(line->hasChange()) << qPrintable(symbol);
    }

    market.exchangeBroken = false;
    finished(engine->refHealPass());
    ASSERT_EQ(engine->prevClose(u"ETH"_s), 2'500);
    engine->rebuild();
    const TickerLine *btc = lineFor(engine->allTickers(), u"BTC"_s);
    const TickerLine *eth = lineFor(engine->allTickers(), u"ETH"_s);
    ASSERT_TRUE(btc && eth);
    EXPECT_EQ(btc->secondaryText(), u"+2.00%"_s);
    EXPECT_TRUE(btc->hasChange());
    EXPECT_EQ(eth->secondaryText(), u"-2.00%"_s);
    EXPECT_FALSE(eth->isUp());
}

struct MidsCase
{
    const char *name;
    QHash<QString, double> mids;
    std::optional<double> stored;
    bool dataArrived;
};

class MidsTable : public MarketDataSourceTest, public testing::WithParamInterface<MidsCase>
{ };

TEST_P(MidsTable, StoresOnlyUsablePricesOfWatchedCoins)
{
    setWatchlist({exchangeTicker(u"BTC"_s)});
    makeEngine();
    engine->reloadWatchlist();
    engine->applyMids(GetParam().mids);
    EXPECT_EQ(engine->lastPrice(u"BTC"_s), GetParam().stored);
    EXPECT_EQ(engine->lastDataAt().has_value(), GetParam().dataArrived);
}

INSTANTIATE_TEST_SUITE_P(
    Table, MidsTable,
    testing::Values(MidsCase{"exact", {{u"BTC"_s, 61'000}}, 61'000, true},
                    MidsCase{"lowerCase", {{u"btc"_s, 61'000}}, 61'000, true},
                    MidsCase{"unmapped", {{u"DOGE"_s, 0.1}}, std::nullopt, false},
                    MidsCase{"infinite", {{u"BTC"_s, std::numeric_limits<double>::infinity()}}, std::nullopt, false},
                    MidsCase{"notANumber", {{u"BTC"_s, std::numeric_limits<double>::quiet_NaN()}}, std::nullopt, false},
                    MidsCase{"zero", {{u"BTC"_s, 0}}, std::nullopt, false},
                    MidsCase{"negative", {{u"BTC"_s, -5}}, std::nullopt, false}),
    [](const auto &row) { return std::string(row.param.name); });

TEST_F(MarketDataSourceTest, FirstTickAfterMidnightReanchorsOnce)
{
    setWatchlist({exchangeTicker(u"BTC"_s)});
    clock.advance(14h + 29min + 50s); // 23:59:50
    makeEngine();
    startAndSettle();
    const QDateTime firstDay = *engine->anchorDay();
    market.exchange.clearRequests();

    clock.advance(15s);
    ASSERT_TRUE(QTest::qWaitFor([&] { return market.exchangeRequests(u"candleSnapshot"_s, u"1m"_s) > 0; }, 5'000));
    EXPECT_EQ(*engine->anchorDay(), firstDay.addDays(1));
    const QJsonObject req = market.exchange.requests().constLast().json().object().value(u"req").toObject();
    // The window is centred on the new midnight.
    EXPECT_EQ(qint64(req.value(u"startTime").toDouble()) + 5'400'000, firstDay.addDays(1).toMSecsSinceEpoch());

    ASSERT_TRUE(waitForNetworkIdle());
    const qsizetype reanchors = market.exchangeRequests(u"candleSnapshot"_s, u"1m"_s);
    clock.advance(5s);
    ASSERT_TRUE(waitForNetworkIdle());
    EXPECT_EQ(market.exchangeRequests(u"candleSnapshot"_s, u"1m"_s), reanchors) << "a second re-anchor the same day";
}

// A re-anchor started before local midnight whose replies come after it brings the price at
// the previous midnight: it must not become the new day's reference, nor count as its success.
class LateReanchorTest : public MarketDataSourceTest
{
protected:
    // The exchange answers one-minute candles around the first midnight late (in real time), and
    // those around the next one at once, or not at all while `newDayFails`.
    void scriptMidnights(qint64 firstMidnightMs)
    {
        market.exchange.serve("/info", [this, firstMidnightMs](const FakeHttpServer::Recorded &request) {
            const QJsonObject req = request.json().object().value(u"req").toObject();
            if (req.value(u"interval").toString() != u"1m")
                return ScriptedExchange::info(request, market.coins);
            const qint64 midnight = qint64(req.value(u"startTime").toDouble()) + 5'400'000;
            if (midnight == firstMidnightMs)
                return ScriptedExchange::info(request, market.coins).delayedBy(300ms);
            if (newDayFails)
                return FakeHttpServer::Reply::text("<html>502 Bad Gateway</html>", "text/html", 502);
            QHash<QString, ScriptedExchange::Coin> newDay = market.coins;
            newDay[u"BTC"_s].midnight = 60'500;
            return ScriptedExchange::info(request, newDay);
        });
    }

    // Starts at 23:59:50 and settles; then a re-anchor starts at 23:59:55 and the clock passes
    // midnight while its replies are on their way. Returns the first day.
    QDateTime reanchorAcrossMidnight(QCoro::Task<void> &late)
    {
        setWatchlist({exchangeTicker(u"BTC"_s)});
        clock.advance(14h + 29min + 50s);
        makeEngine();
        startAndSettle();
        const QDateTime firstDay = *engine->anchorDay();
        EXPECT_EQ(engine->prevClose(u"BTC"_s), 60'000);
        scriptMidnights(firstDay.toMSecsSinceEpoch());
        clock.advance(5s);
        late = engine->reanchorDailyOpen();
        clock.advance(10s);
        return firstDay;
    }

    bool newDayFails = false;
};

TEST_F(LateReanchorTest, PreviousDaysPriceArrivingAfterMidnightIsDropped)
{
    QCoro::Task<void> late;
    const QDateTime firstDay = reanchorAcrossMidnight(late);
    ASSERT_TRUE(QTest::qWaitFor([&] { return engine->anchorSucceededDay() == firstDay.addDays(1); }, 5'000));
    EXPECT_EQ(engine->prevClose(u"BTC"_s), 60'500);
    finished(std::move(late));
    EXPECT_EQ(engine->prevClose(u"BTC"_s), 60'500) << "yesterday's price became today's reference";
    EXPECT_EQ(engine->anchorSucceededDay(), firstDay.addDays(1));
}

TEST_F(LateReanchorTest, LateRepliesDoNotCountAsTheNewDaysSuccess)
{
    newDayFails = true;
    QCoro::Task<void> late;
    const QDateTime firstDay = reanchorAcrossMidnight(late);
    finished(std::move(late));
    EXPECT_EQ(engine->anchorDay(), firstDay.addDays(1));
    EXPECT_EQ(engine->anchorSucceededDay(), firstDay) << "the healing would never retry the new day";

    // The healing sees the failed day and says so, naming the daily change with one percent sign.
    newDayFails = false;
    LogCapture log("com.caldrumwerk.fennerwhisk.data");
    finished(engine->refHealPass());
    EXPECT_EQ(log.lines(), QStringList{u"daily-% anchor day rolled without a successful re-anchor — retrying"_s});
    EXPECT_EQ(engine->anchorSucceededDay(), firstDay.addDays(1));
    EXPECT_EQ(engine->prevClose(u"BTC"_s), 60'500);
}

// Offline, every healing pass finds the same references missing: the log says so as that
// begins and once more as the references are complete again, not every 20 seconds between.
TEST_F(MarketDataSourceTest, HealingLogsMissingReferencesOncePerOutage)
{
    market.exchangeBroken = true;
    setWatchlist({exchangeTicker(u"BTC"_s), exchangeTicker(u"ETH"_s)});
    makeEngine();
    engine->reloadWatchlist();
    LogCapture log("com.caldrumwerk.fennerwhisk.data", LogCapture::PrefixLevel);
    // The exchange's own outage (it answers 502) has lines of its own, told apart by their "HTTP".
    const auto healingLines = [&log] {
        QStringList lines = log.lines();
        lines.removeIf([](const QString &line) { return line.startsWith(u"info: HTTP "_s); });
        return lines;
    };
    for (int pass = 0; pass < 3; ++pass) {
        finished(engine->refHealPass());
        clock.advance(20s);
    }
    EXPECT_EQ(healingLines(), QStringList{u"error: daily-% reference missing for 2 symbol(s) — re-fetching anchor"_s});

    market.exchangeBroken = false;
    finished(engine->refHealPass()); // still missing as it starts; this pass heals
    ASSERT_EQ(engine->prevClose(u"ETH"_s), 2'500);
    for (int pass = 0; pass < 2; ++pass) {
        clock.advance(20s);
        finished(engine->refHealPass());
    }
    EXPECT_EQ(healingLines().mid(1),
              QStringList{u"info: daily-% references complete again after 1 min (4 failed attempts)"_s});

    // The next outage is news again.
    market.exchangeBroken = true;
    setWatchlist({exchangeTicker(u"BTC"_s), exchangeTicker(u"ETH"_s), exchangeTicker(u"SP500"_s, u"xyz"_s)});
    engine->reloadWatchlist();
    finished(engine->refHealPass());
    finished(engine->refHealPass());
    EXPECT_EQ(healingLines().mid(2),
              QStringList{u"error: daily-% reference missing for 1 symbol(s) — re-fetching anchor"_s});
}

// Behind a network that swallows connections, each new connection stays silent and is recycled
// a minute later: one line for the whole outage, one as prices arrive again.
TEST_F(MarketDataSourceTest, RecyclingASilentStreamIsLoggedOncePerOutage)
{
    setWatchlist({exchangeTicker(u"BTC"_s)});
    makeEngine();
    LogCapture log("com.caldrumwerk.fennerwhisk.data", LogCapture::PrefixLevel);
    // The healing loop has its say too, meanwhile.
    const auto streamLines = [&] { return log.lines().filter(u"HL mids"_s); };
    engine->start();
    ASSERT_TRUE(streamOpened(1));
    for (int recycle = 1; recycle <= 3; ++recycle) {
        clock.advance(61s);
        ASSERT_TRUE(streamOpened(1 + recycle));
    }
    EXPECT_EQ(streamLines(), QStringList{u"error: HL mids silent >60s — recycling WebSocket"_s});

    ASSERT_TRUE(QTest::qWaitFor([&] { return market.stream.openConnections() == 1; }, 5'000));
    market.stream.sendText(uR"({"channel":"allMids","data":{"mids":{"BTC":"61000"}}})"_s);
    ASSERT_TRUE(QTest::qWaitFor([&] { return engine->lastPrice(u"BTC"_s) == 61'000; }, 5'000));
    market.stream.sendText(uR"({"channel":"allMids","data":{"mids":{"BTC":"61001"}}})"_s);
    ASSERT_TRUE(QTest::qWaitFor([&] { return engine->lastPrice(u"BTC"_s) == 61'001; }, 5'000));
    EXPECT_EQ(streamLines().mid(1), QStringList{u"info: HL mids arriving again after 2 min (3 failed attempts)"_s});

    clock.advance(61s);
    ASSERT_TRUE(streamOpened(5));
    EXPECT_EQ(streamLines().mid(2), QStringList{u"error: HL mids silent >60s — recycling WebSocket"_s});
}

TEST_F(MarketDataSourceTest, SilentStreamIsRecycledAfterSixtySeconds)
{
    setWatchlist({exchangeTicker(u"BTC"_s)});
    makeEngine();
    engine->start();
    ASSERT_TRUE(streamOpened(1));

    // A batch at 30 s keeps the stream alive past the first minute.
    clock.advance(30s);
    market.stream.sendText(uR"({"channel":"allMids","data":{"mids":{"DOGE":"0.1"}}})"_s);
    ASSERT_TRUE(QTest::qWaitFor([&] { return engine->stream()->lastBatchAt().has_value(); }, 5'000));
    // The batch reaches the engine through its event queue.
    QCoreApplication::sendPostedEvents(engine.get(), QEvent::MetaCall);
    const std::optional<QDateTime> connectedAt = engine->stream()->connectionStartedAt();
    ASSERT_TRUE(connectedAt.has_value());
    clock.advance(40s);
    EXPECT_EQ(engine->stream()->connectionStartedAt(), connectedAt) << "recycled though a batch came 40 s ago";
    EXPECT_EQ(market.stream.connectionCount(), 1);

    clock.advance(60s);
    EXPECT_TRUE(streamOpened(2)) << "the silent stream was not recycled";
}

// The engine on a clock whose wall time the test steps, as the system does after a resume or
// when a virtual machine is restored; its timers and the monotonic clock go on regardless.
class WallStepTest : public MarketDataSourceTest
{
protected:
    MarketDataSource &makeSteppedEngine()
    {
        engine = std::make_unique<MarketDataSource>(MarketDataSource::Options{&wall, &alerts, u"/"_s});
        return *engine;
    }

    WallStepClock wall{clock};
};

struct AlertStepCase
{
    const char *name;
    AlertRule (*rule)();
    double (*price)(int second); // the mid price at each second
    int stepAt; // second at which the wall clock steps
    std::chrono::hours step;
    int firings; // in 50 minutes
};

void PrintTo(const AlertStepCase &c, std::ostream *os)
{
    *os << c.name;
}

class AlertsAcrossAWallStep : public WallStepTest, public testing::WithParamInterface<AlertStepCase>
{ };

// The stream brings a price every second for 50 minutes, the tick evaluates every second, and
// the wall clock steps once in between.
TEST_P(AlertsAcrossAWallStep, FireAsWithoutTheStep)
{
    const AlertStepCase &c = GetParam();
    setWatchlist({exchangeTicker(u"BTC"_s)});
    Prefs::setValue(SettingsKeys::fennerwhiskAlerts(), QList<AlertRule>{c.rule()});
    QStringList fired;
    alerts.onFire = [&](const AlertRule &rule, double value) {
        fired.append(u"at %1 ms: "_s.arg(clock.monotonicNow().count()) +
                     AlertNotifier::body(rule, value, QLocale::c()));
    };
    makeSteppedEngine();
    startAndSettle();

    for (int second = 0; second < 3000; ++second) {
        if (second == c.stepAt)
            wall.stepWall(c.step);
        engine->applyMids({{u"BTC"_s, c.price(second)}});
        clock.advance(1s);
    }
    EXPECT_EQ(fired.size(), c.firings) << "first firings:\n" << fired.mid(0, 5).join(u'\n').toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Table, AlertsAcrossAWallStep,
    testing::Values(
        // Below 100 for 35 s, above for 35 s: a crossing every 70 s, each past the cool-down.
        AlertStepCase{"CrossingsEvery70sAfterAStepBack",
                      [] { return *AlertRule::makePrice(u"BTC"_s, 100, AlertDirection::Up, true); },
                      [](int second) { return second % 70 < 35 ? 99.0 : 101.0; }, 120, -1h, 43},
        // A crossing every 30 s: every other one falls inside the cool-down of the one before,
        // the one just after the step included.
        AlertStepCase{"CrossingsEvery30sAcrossAStepForward",
                      [] { return *AlertRule::makePrice(u"BTC"_s, 100, AlertDirection::Up, true); },
                      [](int second) { return second % 30 < 15 ? 99.0 : 101.0; }, 30, 1h, 50},
        // Up 0.2 % a minute: never 5 % within one.
        AlertStepCase{
            "SlowDriftAfterAStepBack",
            [] { return *AlertRule::makeMove(u"BTC"_s, 5, u"1m"_s, AlertDirection::Both, AlertAnchor::Window, true); },
            [](int second) { return 100 * std::pow(1.002, second / 60.0); }, 120, -1h, 0}),
    [](const auto &row) { return std::string(row.param.name); });

struct SilenceStepCase
{
    const char *name;
    std::chrono::hours step; // taken 30 s after the connection opened
    bool batchBeforeStep; // the connection brings prices just before the step
};

void PrintTo(const SilenceStepCase &c, std::ostream *os)
{
    *os << c.name;
}

class SilenceAcrossAWallStep : public WallStepTest, public testing::WithParamInterface<SilenceStepCase>
{ };

// The connection is recycled once it has been silent for 60 s since it opened or since its
// last batch, however the wall clock stepped meanwhile: not an hour early, not an hour late.
TEST_P(SilenceAcrossAWallStep, RecyclesAfterSixtySilentSeconds)
{
    const SilenceStepCase &c = GetParam();
    setWatchlist({exchangeTicker(u"BTC"_s)});
    makeSteppedEngine();
    engine->start();
    ASSERT_TRUE(streamOpened(1));
    const std::optional<QDateTime> connectedAt = engine->stream()->connectionStartedAt();
    ASSERT_TRUE(connectedAt.has_value());

    clock.advance(30s);
    if (c.batchBeforeStep) {
        market.stream.sendText(uR"({"channel":"allMids","data":{"mids":{"DOGE":"0.1"}}})"_s);
        ASSERT_TRUE(QTest::qWaitFor([&] { return engine->stream()->lastBatchAt().has_value(); }, 5'000));
        // The batch reaches the engine through its event queue.
        QCoreApplication::sendPostedEvents(engine.get(), QEvent::MetaCall);
    }
    wall.stepWall(c.step);

    const auto silentSince = c.batchBeforeStep ? 30s : 0s;
    clock.advance(silentSince + 59s - 30s);
    EXPECT_EQ(engine->stream()->connectionStartedAt(), connectedAt) << "recycled after 59 silent seconds";
    clock.advance(2s);
    EXPECT_TRUE(streamOpened(2)) << "not recycled after 61 silent seconds";
}

INSTANTIATE_TEST_SUITE_P(Table, SilenceAcrossAWallStep,
                         testing::Values(SilenceStepCase{"SilentConnectionStepBack", -1h, false},
                                         SilenceStepCase{"SilentConnectionStepForward", 1h, false},
                                         SilenceStepCase{"BatchThenStepBack", -1h, true},
                                         SilenceStepCase{"BatchThenStepForward", 1h, true}),
                         [](const auto &row) { return std::string(row.param.name); });

TEST_F(MarketDataSourceTest, RestartedLoopsNeverRunTwice)
{
    makeEngine();
    engine->start();
    ASSERT_TRUE(market.feeds.waitForRequests(1));
    for (int i = 0; i < 3; ++i)
        engine->settingsDidChange();
    ASSERT_TRUE(market.feeds.waitForRequests(4));
    ASSERT_TRUE(waitForNetworkIdle());

    clock.advance(300s);
    ASSERT_TRUE(market.feeds.waitForRequests(5));
    ASSERT_TRUE(waitForNetworkIdle());
    EXPECT_EQ(market.feeds.requests().size(), 5) << "an old news loop is still running";
}

TEST_F(MarketDataSourceTest, BurstOfSettingsWritesRestartsOnce)
{
    makeEngine();
    engine->start();
    ASSERT_TRUE(market.feeds.waitForRequests(1));
    ASSERT_TRUE(waitForNetworkIdle());

    Prefs::setValue(SettingsKeys::fennerwhiskRssRefreshSec(), qint64(600));
    Prefs::setValue(SettingsKeys::fennerwhiskCandleTimeframe(), u"15m"_s);
    Prefs::setValue(SettingsKeys::fennerwhiskBreakingKeywords(), QStringList{u"URGENT"_s});
    Prefs::setValue(SettingsKeys::fennerwhiskHiddenTickers(), QStringList{u"X"_s});
    ASSERT_TRUE(market.feeds.waitForRequests(2));
    ASSERT_TRUE(waitForNetworkIdle());
    EXPECT_EQ(market.feeds.requests().size(), 2);
}

struct LaneCase
{
    const char *name;
    SideMode sideB;
    bool mirrorsA;
    bool laneBHasOwnFeed; // lane B lists channel A and its own channel B
    QList<int> masks; // by headline, newest first
    qsizetype requests;
};

class NewsLanes : public MarketDataSourceTest, public testing::WithParamInterface<LaneCase>
{ };

TEST_P(NewsLanes, MarkEachHeadlineWithItsLanes)
{
    const LaneCase &lane = GetParam();
    const NewsFeed a{u"A"_s, market.feedURL("/a.xml"), false};
    const NewsFeed b{u"B"_s, market.feedURL("/b.xml"), false};
    setFeeds({a}, lane.laneBHasOwnFeed ? QList<NewsFeed>{a, b} : QList<NewsFeed>{});
    Prefs::setValue(SettingsKeys::fennerwhiskSideAMode(), SideMode::News);
    Prefs::setValue(SettingsKeys::fennerwhiskSideBMode(), lane.sideB);
    Prefs::setValue(SettingsKeys::fennerwhiskNewsFeedsBMirrorsA(), lane.mirrorsA);
    makeEngine();

    finished(engine->newsPass());
    EXPECT_EQ(engine->news().laneMask, lane.masks);
    EXPECT_EQ(market.feeds.requests().size(), lane.requests) << "a channel was fetched twice";
    EXPECT_FALSE(engine->news().loading);
}

INSTANTIATE_TEST_SUITE_P(Table, NewsLanes,
                         testing::Values(LaneCase{"mirror", SideMode::BreakingNews, true, false, {3, 3}, 1},
                                         LaneCase{"oneSideStrip", SideMode::Strip, false, true, {1, 1}, 1},
                                         LaneCase{"ownList", SideMode::News, false, true, {2, 3, 3}, 2}),
                         [](const auto &row) { return std::string(row.param.name); });

TEST_F(MarketDataSourceTest, NewsArraysStayParallelAndFlagBreakingHeadlines)
{
    setFeeds({{u"A"_s, market.feedURL("/a.xml"), false}, {u"B"_s, market.feedURL("/b.xml"), false}});
    makeEngine();
    finished(engine->newsPass());
    const NewsSnapshot &news = engine->news();
    ASSERT_EQ(news.size(), 3);
    for (qsizetype size :
         {news.breakingMask.size(), news.urls.size(), news.sources.size(), news.times.size(), news.laneMask.size()})
        EXPECT_EQ(size, 3);
    EXPECT_EQ(news.headlines.first(), u"BREAKING: volcano erupts");
    EXPECT_EQ(news.breakingMask, (QList<bool>{true, false, false}));
    EXPECT_TRUE(engine->lastDataAt().has_value());

    // A channel marked as a breaking source flags every headline.
    setFeeds({{u"A"_s, market.feedURL("/a.xml"), true}});
    finished(engine->newsPass());
    EXPECT_EQ(engine->news().breakingMask, (QList<bool>{true, true}));
}

TEST_F(MarketDataSourceTest, FailingChannelsKeepTheOldHeadlinesButNoChannelsClearsThem)
{
    makeEngine();
    finished(engine->newsPass());
    ASSERT_EQ(engine->news().size(), 2);

    market.feeds.serve("/a.xml", FakeHttpServer::Reply::text("<html>oops", "text/html", 500));
    finished(engine->newsPass());
    EXPECT_EQ(engine->news().size(), 2) << "a failed fetch dropped the headlines";

    setFeeds({});
    finished(engine->newsPass());
    EXPECT_EQ(engine->news().size(), 0);
    EXPECT_FALSE(engine->news().loading);
}

// A channel that trickles its body holds back no one's headlines, and the pass ends at its
// deadline with that channel's connection closed.
TEST_F(MarketDataSourceTest, ASlowChannelHoldsNothingBackAndIsCutAtTheDeadline)
{
    RawTcpServer slow("HTTP/1.1 200 OK\r\nContent-Type: application/rss+xml\r\nContent-Length: 100000\r\n\r\n" +
                          QByteArray(100'000, ' '),
                      RawTcpServer::After::Trickle, 50ms);
    setFeeds({{u"A"_s, market.feedURL("/a.xml"), false}, {u"Slow"_s, slow.url(u"/rss"_s).toString(), false}});
    makeEngine();
    const auto done = std::make_shared<bool>(false);
    [](QCoro::Task<void> pass, std::shared_ptr<bool> flag) -> QCoro::Task<void> {
        co_await pass;
        *flag = true;
    }(engine->newsPass(), done);

    ASSERT_TRUE(slow.waitForRequest());
    ASSERT_TRUE(QTest::qWaitFor([&] { return engine->news().size() == 2; }, 5000))
        << "the healthy channel's headlines waited for the slow one";
    EXPECT_EQ(engine->news().headlines, (QStringList{u"Fed holds rates"_s, u"Markets open flat"_s}));
    EXPECT_FALSE(engine->news().loading);
    EXPECT_TRUE(engine->lastDataAt().has_value());
    EXPECT_FALSE(*done);

    clock.advance(RSSClient::deadline);
    ASSERT_TRUE(QTest::qWaitFor([&] { return *done; }, 5000)) << "the pass outlived its deadline";
    EXPECT_TRUE(QTest::qWaitFor([&] { return slow.openConnectionCount() == 0; }, 5000));
    EXPECT_EQ(engine->news().size(), 2);
}

// While a channel is still out, what it gave last time stays on show beside the fresh
// headlines; cut at the deadline, it gives nothing. A pass in which nothing arrives keeps the
// last headlines.
TEST_F(MarketDataSourceTest, AChannelStillOutKeepsItsLastHeadlinesUntilItIsCut)
{
    setFeeds({{u"A"_s, market.feedURL("/a.xml"), false}, {u"B"_s, market.feedURL("/b.xml"), false}});
    makeEngine();
    finished(engine->newsPass());
    ASSERT_EQ(engine->news().size(), 3);

    market.feeds.serve("/a.xml",
                       FakeHttpServer::Reply::text("<rss version=\"2.0\"><channel><item><title>Rates cut</title>"
                                                   "<pubDate>Mon, 05 Jan 2026 09:55:00 GMT</pubDate></item>"
                                                   "</channel></rss>",
                                                   "application/rss+xml"));
    market.feeds.serve("/b.xml", FakeHttpServer::Reply::text("<rss/>", "application/rss+xml").delayedBy(60s));
    const auto done = std::make_shared<bool>(false);
    const auto runPass = [&] {
        *done = false;
        [](QCoro::Task<void> pass, std::shared_ptr<bool> flag) -> QCoro::Task<void> {
            co_await pass;
            *flag = true;
        }(engine->newsPass(), done);
    };
    runPass();
    ASSERT_TRUE(QTest::qWaitFor([&] { return engine->news().size() == 2; }, 5000));
    EXPECT_EQ(engine->news().headlines, (QStringList{u"BREAKING: volcano erupts"_s, u"Rates cut"_s}));
    EXPECT_EQ(engine->news().breakingMask, (QList<bool>{true, false}));

    clock.advance(RSSClient::deadline);
    ASSERT_TRUE(QTest::qWaitFor([&] { return *done; }, 5000));
    EXPECT_EQ(engine->news().headlines, (QStringList{u"Rates cut"_s}));

    market.feeds.serve("/a.xml", FakeHttpServer::Reply::text("<html>oops", "text/html", 500));
    runPass();
    clock.advance(RSSClient::deadline);
    ASSERT_TRUE(QTest::qWaitFor([&] { return *done; }, 5000));
    EXPECT_EQ(engine->news().headlines, (QStringList{u"Rates cut"_s}))
        << "a pass without headlines dropped the last ones";
}

TEST_F(MarketDataSourceTest, GarbageFromServersKeepsTheLastPrices)
{
    setWatchlist({exchangeTicker(u"BTC"_s), quoteTicker(u"AAPL"_s)});
    makeEngine();
    startAndSettle();
    const QList<CandleRow> candles = engine->candles(u"BTC"_s);

    market.exchangeBroken = true;
    market.quotes.serve("/v8/finance/chart/AAPL", FakeHttpServer::Reply::text("\x01\x02garbage", "text/plain", 200));
    market.stream.dropConnections();
    finished(engine->yahooPass());
    finished(engine->candlePass());
    finished(engine->backfill());
    clock.advance(2s);

    EXPECT_EQ(engine->lastPrice(u"BTC"_s), 61'200);
    EXPECT_EQ(engine->lastPrice(u"AAPL"_s), 189.5);
    EXPECT_EQ(engine->prevClose(u"BTC"_s), 60'000);
    EXPECT_EQ(engine->candles(u"BTC"_s), candles);
    for (const TickerLine &line : engine->allTickers())
        EXPECT_FALSE(line.isStale()) << qPrintable(line.symbol());
}

TEST_F(MarketDataSourceTest, OfflineStartShowsLoadingAndKeepsRetrying)
{
    Endpoints::current().exchange = ScriptedMarket::closedPort();
    Endpoints::current().quoteService = ScriptedMarket::closedPort();
    Endpoints::current().exchangeStream = QUrl(u"ws://127.0.0.1:9/ws"_s);
    setFeeds({{u"A"_s, u"http://127.0.0.1:9/a.xml"_s, false}});
    setWatchlist({exchangeTicker(u"BTC"_s), quoteTicker(u"AAPL"_s), WatchEntry::systemSlot(SystemMetric::CpuRam)});
    makeEngine(QString::fromUtf8(FIXTURES_DIR) + u"/data/proc/typical"_s);
    engine->start();
    EXPECT_TRUE(engine->isRunning());

    ASSERT_TRUE(waitForNetworkIdle());
    clock.advance(2s);
    ASSERT_EQ(engine->allTickers().size(), 3);
    EXPECT_TRUE(engine->allTickers()[0].isStale());
    EXPECT_TRUE(engine->allTickers()[1].isStale());
    EXPECT_FALSE(engine->allTickers()[2].isStale()) << "system values need no network";
    EXPECT_TRUE(engine->news().loading);

    // Minutes later the loops are still waiting for their next pass.
    for (int minute = 0; minute < 3; ++minute) {
        clock.advance(60s);
        ASSERT_TRUE(waitForNetworkIdle());
    }
    EXPECT_GE(clock.pendingCount(), 6) << "a loop gave up";
    EXPECT_TRUE(engine->news().loading);
}

// Started without a network, the stream's attempts thin out to one a minute and stay so, 37
// minutes on as after one: the tick recycles only a connection that stays silent, never a
// stream waiting out its pause after failed attempts.
TEST_F(MarketDataSourceTest, OfflineStreamBacksOffToAMinuteAndStaysThere)
{
    Endpoints::current().exchange = ScriptedMarket::closedPort();
    Endpoints::current().quoteService = ScriptedMarket::closedPort();
    Endpoints::current().exchangeStream = QUrl(u"ws://127.0.0.1:9/ws"_s);
    setFeeds({{u"A"_s, u"http://127.0.0.1:9/a.xml"_s, false}});
    setWatchlist({exchangeTicker(u"BTC"_s)});
    makeEngine();
    engine->start();
    QSignalSpy scheduled(engine->stream(), &HLMidsStream::reconnectScheduled);

    // Each failure comes from the network; the clock then moves on by the pause it asked for.
    QList<std::chrono::milliseconds> pauses;
    std::chrono::milliseconds elapsed{0};
    while (elapsed < 37min) {
        ASSERT_TRUE(QTest::qWaitFor([&] { return scheduled.size() > pauses.size(); }, 10'000))
            << "no failed attempt " << elapsed.count() << " ms after the start";
        pauses.append(scheduled.at(pauses.size()).at(0).value<std::chrono::milliseconds>());
        clock.advance(pauses.last());
        elapsed += pauses.last();
    }
    QList<std::chrono::milliseconds> expected{1s, 2s, 4s, 8s, 16s, 32s};
    while (expected.size() < pauses.size())
        expected.append(60s);
    EXPECT_EQ(pauses, expected) << "a recycle cut the pause short";
}

// Offline, or while the services answer with a server error, every loop's pass fails the same
// way, pass after pass: the log has one line per service out, however many passes fail, and one
// as each answers again.
enum class ServiceOutage { Refused, ServerError };

class MarketDataSourceOutage : public MarketDataSourceTest, public testing::WithParamInterface<ServiceOutage>
{ };

TEST_P(MarketDataSourceOutage, LoopsLogOncePerServiceOutage)
{
    FakeHttpServer weather;
    weather.serve("/v1/forecast",
                  FakeHttpServer::Reply::json(FakeHttpServer::fixture(u"data/weather/forecast.json"_s)));
    FakeHttpServer counts;
    counts.serve("/v1/count", FakeHttpServer::Reply::json(R"({"ok":true,"value":12,"label":"stars"})"));
    Endpoints::current().weather = weather.url();
    Endpoints::current().countServer = counts.url();
    Endpoints::current().countToken = QByteArray(48, 'a');
    setWatchlist({quoteTicker(u"AAPL"_s), exchangeTicker(u"BTC"_s),
                  WatchEntry::weatherSlot({51.0, -0.1, u"LON"_s, WeatherMetric::TempNow}),
                  WatchEntry::socialSlot({SocialPlatform::Github, u"owner/repo"_s, u"GH"_s})});
    makeEngine();
    engine->reloadWatchlist();
    const QList<FakeHttpServer *> services{&market.quotes, &market.exchange, &weather, &counts};
    const auto passes = [&] {
        // The candle loop takes one slot a pass: four passes reach both tickers.
        for (int pass = 0; pass < 4; ++pass) {
            finished(engine->yahooPass());
            finished(engine->candlePass());
            finished(engine->refreshWeather());
            finished(engine->refreshSocial());
            clock.advance(30s);
        }
    };
    // The lines about `service` among `lines`.
    const auto about = [](const QStringList &lines, const FakeHttpServer *service) {
        return lines.filter(u"HTTP 127.0.0.1:"_s + QString::number(service->port()) + u' ');
    };

    // Refused, not even the debug log has more; answering with an error, each client says at the
    // debug level what it could not read.
    LogCapture log("com.caldrumwerk.fennerwhisk.data",
                   GetParam() == ServiceOutage::Refused ? LogCapture::EnableDebug : LogCapture::NoOption);
    const auto setFailing = [&](bool failing) {
        for (FakeHttpServer *service : services) {
            if (GetParam() == ServiceOutage::Refused)
                service->setRefusing(failing);
            else
                service->setFailingStatus(failing ? 500 : 0);
        }
    };
    setFailing(true);
    passes();
    const QStringList outage = log.lines();
    EXPECT_EQ(outage.size(), services.size()) << outage.join(u'\n').toStdString();
    for (const FakeHttpServer *service : services) {
        const QStringList lines = about(outage, service);
        ASSERT_EQ(lines.size(), 1) << service->port();
        EXPECT_TRUE(lines[0].contains(GetParam() == ServiceOutage::Refused ? u" failed: "_s : u" failed: status 500"_s))
            << lines[0].toStdString();
    }

    setFailing(false);
    passes();
    const QStringList recovery = log.lines().mid(outage.size());
    EXPECT_EQ(recovery.size(), services.size()) << recovery.join(u'\n').toStdString();
    for (const FakeHttpServer *service : services) {
        const QStringList lines = about(recovery, service);
        ASSERT_EQ(lines.size(), 1) << service->port();
        EXPECT_TRUE(lines[0].contains(u" answers again after "_s)) << lines[0].toStdString();
    }
    EXPECT_EQ(engine->lastPrice(u"AAPL"_s), 189.5) << "the quote loop did not recover";
}

INSTANTIATE_TEST_SUITE_P(Table, MarketDataSourceOutage,
                         testing::Values(ServiceOutage::Refused, ServiceOutage::ServerError),
                         [](const testing::TestParamInfo<ServiceOutage> &param) {
                             return param.param == ServiceOutage::Refused ? "Refused" : "ServerError";
                         });

TEST_F(MarketDataSourceTest, SocialValueGoesStaleAfterFortyFiveMinutes)
{
    FakeHttpServer counts;
    counts.serve("/v1/count", FakeHttpServer::Reply::json(R"({"ok":true,"value":999.6,"label":" followers\t"})"));
    Endpoints::current().countServer = counts.url();
    Endpoints::current().countToken = QByteArray(48, 'a');
    setWatchlist({WatchEntry::socialSlot({SocialPlatform::Github, u"owner/repo"_s, u"GH"_s})});
    makeEngine();
    engine->reloadWatchlist();
    finished(engine->refreshSocial());

    ASSERT_EQ(engine->allTickers().size(), 1);
    EXPECT_EQ(engine->allTickers().first().priceText(), u"FOLLOWERS");
    EXPECT_EQ(engine->allTickers().first().secondaryText(), u"1K"_s);
    EXPECT_FALSE(engine->allTickers().first().isStale());

    clock.advance(2701s);
    engine->rebuild();
    EXPECT_TRUE(engine->allTickers().first().isStale());
}

TEST_F(MarketDataSourceTest, TwoWeatherSlotsOnOnePlaceShareOneRequest)
{
    FakeHttpServer weather;
    weather.serve("/v1/forecast",
                  FakeHttpServer::Reply::json(FakeHttpServer::fixture(u"data/weather/forecast.json"_s)));
    Endpoints::current().weather = weather.url();
    setWatchlist({WatchEntry::weatherSlot({51.0, -0.1, u"LON"_s, WeatherMetric::TempNow}),
                  WatchEntry::weatherSlot({51.0, -0.1, u"LON"_s, WeatherMetric::Uv})});
    makeEngine();
    engine->reloadWatchlist();
    finished(engine->refreshWeather());

    EXPECT_EQ(weather.requests().size(), 1);
    ASSERT_EQ(engine->allTickers().size(), 2);
    EXPECT_EQ(engine->allTickers()[0].priceText(), u"TEMP");
    EXPECT_EQ(engine->allTickers()[1].priceText(), u"UV");
    EXPECT_TRUE(engine->weatherReading(51.0, -0.1).has_value());
    EXPECT_TRUE(engine->slotUpdatedAt(engine->watchlist()[0].id()).has_value());

    // Three hours on, weather is still not stale.
    clock.advance(3h);
    engine->rebuild();
    EXPECT_FALSE(engine->allTickers()[0].isStale());
}

TEST_F(MarketDataSourceTest, FirstSystemSampleHasNoCpuShareYet)
{
    setWatchlist({WatchEntry::systemSlot(SystemMetric::CpuRam), WatchEntry::systemSlot(SystemMetric::Network)});
    makeEngine(QString::fromUtf8(FIXTURES_DIR) + u"/data/proc/typical"_s);
    engine->reloadWatchlist();
    engine->refreshSystem();
    QCoreApplication::processEvents(); // the sample's rebuild comes at the end of the turn
    ASSERT_EQ(engine->allTickers().size(), 2);
    EXPECT_EQ(engine->allTickers()[0].priceText(), u"CPU \u2013"_s);
    EXPECT_TRUE(engine->allTickers()[0].secondaryText()->startsWith(u"RAM "));
    // The network needs two samples for a rate.
    EXPECT_TRUE(engine->allTickers()[1].isStale());
    EXPECT_FALSE(engine->lastDataAt().has_value()) << "system values are not network data";
}

// The system sample and the tick share a wake-up: over a long watchlist two rebuilds in one
// turn would keep a click waiting, so the sample's rebuild merges with the tick's.
TEST_F(MarketDataSourceTest, ASystemSampleInTheTicksTurnRebuildsOnce)
{
    setWatchlist({exchangeTicker(u"BTC"_s), WatchEntry::systemSlot(SystemMetric::CpuRam)});
    makeEngine(QString::fromUtf8(FIXTURES_DIR) + u"/data/proc/typical"_s);
    engine->reloadWatchlist();
    engine->applyMids({{u"BTC"_s, 60'000}});
    engine->rebuild();
    const qsizetype before = engine->allTickers()[0].spark().size();

    // Sample first, then the tick in the same turn: the tick's rebuild shows the sample.
    engine->refreshSystem();
    engine->rebuild();
    QCoreApplication::processEvents();
    EXPECT_EQ(engine->allTickers()[0].spark().size(), before + 1);
    EXPECT_TRUE(engine->allTickers()[1].priceText().startsWith(u"CPU"_s));

    // A sample alone still rebuilds, at the end of its turn.
    engine->refreshSystem();
    EXPECT_EQ(engine->allTickers()[0].spark().size(), before + 1);
    QCoreApplication::processEvents();
    EXPECT_EQ(engine->allTickers()[0].spark().size(), before + 2);
}

TEST_F(MarketDataSourceTest, TickHandsPricesAndReferencesToTheAlerts)
{
    setWatchlist({exchangeTicker(u"BTC"_s)});
    Prefs::setValue(SettingsKeys::fennerwhiskAlerts(),
                    QList<AlertRule>{*AlertRule::makePrice(u"BTC"_s, 61'000, AlertDirection::Up, true)});
    QList<double> fired;
    alerts.onFire = [&](const AlertRule &, double value) { fired.append(value); };
    makeEngine();
    engine->start();
    engine->applyMids({{u"BTC"_s, 60'500}});
    clock.advance(1s);
    engine->applyMids({{u"BTC"_s, 61'500}});
    clock.advance(1s);
    EXPECT_EQ(fired, QList<double>{61'500});
}

TEST_F(MarketDataSourceTest, ChangesWhileStoppedRebuildButStartNothing)
{
    makeEngine();
    setWatchlist({exchangeTicker(u"BTC"_s)});
    ASSERT_TRUE(waitForNetworkIdle());
    engine->settingsDidChange();
    EXPECT_EQ(engine->allTickers().size(), 1);
    EXPECT_EQ(clock.pendingCount(), 0);
    ASSERT_TRUE(waitForNetworkIdle());
    EXPECT_TRUE(market.feeds.requests().isEmpty());
}

TEST_F(MarketDataSourceTest, OnlySystemSlotsExpectNoLiveData)
{
    setFeeds({});
    setWatchlist({WatchEntry::systemSlot(SystemMetric::CpuRam)});
    makeEngine();
    engine->reloadWatchlist();
    EXPECT_FALSE(engine->expectsLiveData());
    setWatchlist({WatchEntry::systemSlot(SystemMetric::CpuRam), exchangeTicker(u"BTC"_s)});
    engine->reloadWatchlist();
    EXPECT_TRUE(engine->expectsLiveData());
}

// Social slots bring data only from a count server: without one configured, a watchlist of
// social slots and no news expects nothing, and the watchdog shows no banner over it.
TEST_F(MarketDataSourceTest, SocialSlotsExpectLiveDataOnlyWithACountServer)
{
    setFeeds({});
    setWatchlist({WatchEntry::socialSlot({SocialPlatform::Github, u"owner/repo"_s, u"GH"_s}),
                  WatchEntry::systemSlot(SystemMetric::CpuRam)});
    makeEngine();
    engine->reloadWatchlist();
    ASSERT_TRUE(Endpoints::current().countServer.isEmpty());
    EXPECT_FALSE(engine->expectsLiveData());

    MarketdPresence presence(
        clock, [&] { return engine->lastData(); }, [&] { return engine->expectsLiveData(); });
    presence.start();
    clock.advance(2h);
    EXPECT_TRUE(presence.running()) << "no market data banner over social slots that fetch nothing";

    Endpoints::current().countServer = QUrl(u"http://127.0.0.1:9"_s);
    Endpoints::current().countToken = QByteArray(48, 'a');
    EXPECT_TRUE(engine->expectsLiveData());
    clock.advance(MarketdPresence::checkInterval);
    EXPECT_FALSE(presence.running());
}

TEST_F(MarketDataSourceTest, MarketListsArePublishedAndAFailedListEmpties)
{
    makeEngine();
    bool done = false;
    engine->fetchHLMarkets([&] { done = true; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return done; }, 5'000));
    EXPECT_EQ(engine->hlCoreMarkets(), (QStringList{u"BTC"_s, u"ETH"_s}));
    EXPECT_EQ(engine->hlBuilderMarkets(), QStringList{u"xyz:SP500"_s});

    market.exchangeBroken = true;
    done = false;
    engine->fetchHLMarkets([&] { done = true; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return done; }, 5'000));
    EXPECT_TRUE(engine->hlCoreMarkets().isEmpty());
}

TEST_F(MarketDataSourceTest, StartLoadsTheMarketLists)
{
    makeEngine();
    QSignalSpy published(engine.get(), &MarketDataSource::marketsChanged);
    engine->start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !engine->hlBuilderMarkets().isEmpty(); }, 5'000));
    EXPECT_EQ(engine->hlCoreMarkets(), (QStringList{u"BTC"_s, u"ETH"_s}));
    EXPECT_EQ(published.size(), 1);
}

// Started without a reachable exchange, the lists load again when a search asks for them, at
// most once a minute, and not at all once they are there.
TEST_F(MarketDataSourceTest, MissingMarketListsLoadAgainAtMostOnceAMinute)
{
    market.exchangeBroken = true;
    makeEngine();
    engine->start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return market.exchangeRequests(u"meta"_s) == 2; }, 5'000));
    ASSERT_TRUE(waitForNetworkIdle());
    EXPECT_TRUE(engine->hlCoreMarkets().isEmpty());

    market.exchangeBroken = false;
    engine->loadHLMarketsIfMissing();
    ASSERT_TRUE(waitForNetworkIdle());
    EXPECT_EQ(market.exchangeRequests(u"meta"_s), 2) << "asked again within the minute";

    clock.advance(61s);
    engine->loadHLMarketsIfMissing();
    engine->loadHLMarketsIfMissing(); // while the first is under way
    ASSERT_TRUE(QTest::qWaitFor([&] { return !engine->hlBuilderMarkets().isEmpty(); }, 5'000));
    EXPECT_EQ(market.exchangeRequests(u"meta"_s), 4);

    clock.advance(61s);
    engine->loadHLMarketsIfMissing();
    ASSERT_TRUE(waitForNetworkIdle());
    EXPECT_EQ(market.exchangeRequests(u"meta"_s), 4) << "loaded again though both lists were there";
}

// Ten thousand slots must not start thirty thousand requests at once: the backfill and the
// re-anchor fetch for a few slots at a time, and every slot still gets its prices.
TEST_F(MarketDataSourceTest, TheFirstPassFetchesForAFewSlotsAtATime)
{
    QList<WatchEntry> many;
    for (int i = 0; i < 120; ++i) {
        WatchEntry entry = exchangeTicker(u"BTC"_s + QString::number(i));
        entry.hl = u"BTC"_s;
        many.append(entry);
    }
    setWatchlist(many);
    makeEngine();
    int mostInFlight = 0;
    QObject::connect(&market.exchange, &FakeHttpServer::requestReceived, engine.get(),
                     [&mostInFlight] { mostInFlight = std::max(mostInFlight, Http::requestsInFlight()); });
    startAndSettle();

    // Two requests a slot (history and candles, or one price at midnight), besides the news,
    // candle and market-list requests of the loops.
    EXPECT_LE(mostInFlight, 2 * MarketDataSource::fanOutWidth + 8);
    EXPECT_EQ(market.exchangeRequests(u"candleSnapshot"_s, u"5m"_s), 120 + 1) << "a slot was left out";
    for (const WatchEntry &entry : std::as_const(many)) {
        EXPECT_EQ(engine->prevClose(entry.sym), 60'000) << qPrintable(entry.sym);
        EXPECT_TRUE(engine->lastPrice(entry.sym)) << qPrintable(entry.sym);
    }
}

// A heal or a restarted backfill runs the fallbacks again; a reference already anchored at
// today's midnight stays, so the day's change does not jump meanwhile.
TEST_F(MarketDataSourceTest, FallbacksKeepAReferenceAnchoredToday)
{
    setWatchlist({exchangeTicker(u"BTC"_s), quoteTicker(u"AAPL"_s)});
    makeEngine();
    startAndSettle();
    ASSERT_EQ(engine->prevClose(u"BTC"_s), 60'000);
    const std::optional<double> aaplAnchored = engine->prevClose(u"AAPL"_s);

    finished(engine->seedHLPrevDayFallback());
    EXPECT_EQ(engine->prevClose(u"BTC"_s), 60'000) << "the previous day's price replaced today's anchor";
    finished(engine->backfill());
    EXPECT_EQ(engine->prevClose(u"BTC"_s), 60'000);
    EXPECT_EQ(engine->prevClose(u"AAPL"_s), aaplAnchored);
}

} // namespace
