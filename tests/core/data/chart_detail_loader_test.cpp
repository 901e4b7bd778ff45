/*
 * Checks how ChartDetailSource loads, refreshes, replaces and drops the candles of one watch slot.
 * Most tests give it hand-made services: each request becomes a PendingLoad that stays suspended
 * until the test answers it, and the refresh timer runs on a ManualClock that moves only when told
 * to. Requests are indexed in the order the loader made them, so a test can answer them out of
 * order and read each one's stop token. The last tests build the loader with its default services
 * and let it talk to a loopback HTTP server.
 */
#include "core/data/chart_detail_loader.h"

#include "core/data/endpoints.h"
#include "core/data/yahoo_client.h"

#include "fake_http_server.h"
#include "qt_printers.h"
#include "signal_gate.h"

#include <gtest/gtest.h>

#include <QCoro/QCoroSignal>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

using namespace std::chrono_literals;
using namespace Qt::StringLiterals;

namespace {

using ms = std::chrono::milliseconds;

// Repeating timers driven by hand: advance() fires every timer that falls due, in time order.
class ManualClock
{
public:
    // The returned factory captures this clock by pointer, so the clock must outlive every loader
    // that uses it. The caller owns the returned object, and deleting that object is what cancels
    // the timer, since the clock keeps only a QPointer to it.
    ChartDetailSource::RepeatingTimer timers()
    {
        return [this](ms interval, std::function<void()> onFire) {
            auto handle = std::make_unique<QObject>();
            // The first firing comes one full interval after the current manual time: a 15 s timer
            // made at 20 s falls due at 35 s.
            m_timers.push_back(Timer{interval, m_now + interval, std::move(onFire), handle.get()});
            return handle;
        };
    }

    // With one 15 s timer made at 0, advance(45s) fires it at 15, 30 and 45 s, because a due time
    // equal to the end counts as reached. Intervals must be above zero, or the same timer would
    // stay due and the loop would not end.
    void advance(ms by)
    {
        const ms end = m_now + by;
        for (;;) {
            std::optional<size_t> next;
            // Cancelled timers are skipped, not erased. When two fall due together, the strict
            // comparison keeps the one that was added first.
            for (size_t i = 0; i < m_timers.size(); ++i)
                if (m_timers[i].handle && m_timers[i].due <= end && (!next || m_timers[i].due < m_timers[*next].due))
                    next = i;
            if (!next)
                break;
            // Time moves to the due moment before the callback runs, so a timer created inside the
            // callback counts from that moment and not from the end of the advance.
            m_now = m_timers[*next].due;
            m_timers[*next].due += m_timers[*next].interval;
            // The copy keeps the running function alive when a push_back reallocates the vector
            // under it.
            const std::function<void()> fire = m_timers[*next].onFire; // firing may add timers
            fire();
        }
        // Covers the rest of the span after the last firing, or all of it when nothing was due;
        // later timers count from here.
        m_now = end;
    }

    // The intervals of the timers still running.
    std::vector<ms> running() const
    {
        std::vector<ms> intervals;
        for (const Timer &timer : m_timers)
            if (timer.handle)
                intervals.push_back(timer.interval);
        return intervals;
    }

private:
    // An entry stays in the list after its timer is cancelled, with a handle that reads as null.
    struct Timer
    {
        ms interval;
        ms due;
        std::function<void()> onFire;
        QPointer<QObject> handle;
    };

    ms m_now{0};
    std::vector<Timer> m_timers;
};

// One request of the loader to a data client, answered when the test says so.
struct Call
{
    QString client; // "hl" or "yahoo"
    QString symbol;
    QString interval;
    int n = 0;
    // Stays empty for the quote service, whose request has no such argument.
    std::optional<QString> dex;

    friend bool operator==(const Call &, const Call &) = default;
};

// A missing dex prints as "-", which tells it from an empty one in a failure message.
void PrintTo(const Call &call, std::ostream *os)
{
    *os << call.client.toStdString() << ' ' << call.symbol.toStdString() << ' ' << call.interval.toStdString()
        << " n=" << call.n << " dex=" << call.dex.value_or(u"-"_s).toStdString();
}

// The state of one suspended start() coroutine. It lives on the heap because the coroutine keeps a
// pointer to it across the suspension, while m_loads may grow and move its elements.
struct PendingLoad
{
    Call call;
    std::stop_token stop;
    SignalGate gate;
    QList<Candle> result;
    // Set by the coroutine once it has resumed, not by answer(), so waiting for it shows that the
    // coroutine really ran on.
    bool answered = false;
};

// The price is given once and spread by one on either side: bar(t, 10, 5) passes 10, 11, 9, 10 and
// then the volume 5.
Candle bar(qint64 seconds, double close, double volume)
{
    return Candle{QDateTime::fromSecsSinceEpoch(seconds, Qt::UTC), close, close + 1, close - 1, close, volume};
}

// The two bars here are 300 s apart, those of otherBars 86'400 s. The loader is not expected to
// compare that spacing with the timeframe, since some tests answer a 5m request with otherBars.
const QList<Candle> someBars{bar(1'700'000'000, 10, 5), bar(1'700'000'300, 11, 0)};
const QList<Candle> otherBars{bar(1'700'086'400, 20, 0), bar(1'700'172'800, 21, 0)};

// The sym and hl names differ, so a test can see that the request carries xyz:SP500 while the
// series is labelled SP500.
WatchEntry exchangeSlot()
{
    return WatchEntry{.sym = u"SP500"_s, .source = u"hl"_s, .hl = u"xyz:SP500"_s, .dex = u"xyz"_s};
}

WatchEntry quoteSlot()
{
    return WatchEntry{.sym = u"VIX"_s, .source = u"yahoo"_s, .yahoo = u"^VIX"_s};
}

// Member order matters. The clock comes before the loader, which takes its timers from it and is
// destroyed first. The list of loads comes after the loader, so the loader must make no request
// while it is being constructed, and TearDown() must finish the coroutines before the members go.
class ChartDetailLoaderTest : public testing::Test
{
protected:
    void TearDown() override
    {
        // Let every load still waiting finish, so no coroutine is left suspended.
        for (const auto &load : m_loads)
            if (!load->answered)
                load->gate.open();
        // A stop request does not end a fake load, so cancelled ones need their gate opened too.
        // The wait keeps the event loop running until each coroutine has marked itself answered;
        // with no loads it succeeds at once.
        EXPECT_TRUE(QTest::qWaitFor(
            [this] {
                return std::all_of(m_loads.cbegin(), m_loads.cend(), [](const auto &load) { return load->answered; });
            },
            1000));
    }

    // Both clients lead to start(), so requests share one sequence of indexes whichever client was
    // asked. The lambdas capture the fixture, which therefore has to outlive the loader.
    ChartDetailSource::Services services()
    {
        return {[this](QString coin, QString interval, int n, std::optional<QString> dex, std::stop_token stop) {
                    return start(Call{u"hl"_s, coin, interval, n, dex}, std::move(stop));
                },
                [this](QString symbol, QString interval, int n, std::stop_token stop) {
                    return start(Call{u"yahoo"_s, symbol, interval, n, std::nullopt}, std::move(stop));
                },
                clock.timers()};
    }

    // Answers load `index` (in the order the loader asked) with `candles`.
    void answer(size_t index, QList<Candle> candles)
    {
        // A failed ASSERT returns from this helper only: the test is marked as failed, but its
        // body goes on after the call.
        ASSERT_LT(index, m_loads.size());
        PendingLoad &load = *m_loads[index];
        ASSERT_FALSE(load.answered);
        // The result must be in place before the gate opens, because the coroutine reads it as
        // soon as it resumes.
        load.result = std::move(candles);
        load.gate.open();
        EXPECT_TRUE(QTest::qWaitFor([&] { return load.answered; }, 1000));
    }
    // Needs at least one load: with none, size() - 1 wraps round to the largest size_t and the
    // range check in answer() fails.
    void answerLast(QList<Candle> candles) { answer(m_loads.size() - 1, std::move(candles)); }

    std::vector<Call> calls() const
    {
        std::vector<Call> all;
        for (const auto &load : m_loads)
            all.push_back(load->call);
        return all;
    }
    size_t callCount() const { return m_loads.size(); }
    // Whether the loader has asked load `index` to stop.
    bool stopped(size_t index) const { return index < m_loads.size() && m_loads[index]->stop.stop_requested(); }

    ManualClock clock;
    // Held by pointer so that a test can destroy it with reset() while loads are still pending.
    std::unique_ptr<ChartDetailSource> loader = std::make_unique<ChartDetailSource>(services());

private:
    // Stands in for a client request. A QCoro::Task runs at once up to its first suspension, so
    // the load is already recorded when the service call returns; that is why tests may read
    // callCount() right after open() without waiting.
    QCoro::Task<QList<Candle>> start(Call call, std::stop_token stop)
    {
        m_loads.push_back(std::make_unique<PendingLoad>());
        PendingLoad *const load = m_loads.back().get();
        load->call = std::move(call);
        load->stop = std::move(stop);
        co_await qCoro(&load->gate, &SignalGate::opened);
        // Nothing suspends between this and the co_return, so a wait that sees the flag also knows
        // that the result has been handed over.
        load->answered = true;
        co_return load->result;
    }

    std::vector<std::unique_ptr<PendingLoad>> m_loads;
};

TEST_F(ChartDetailLoaderTest, StartsClosed)
{
    EXPECT_EQ(loader->series(), std::nullopt);
    EXPECT_FALSE(loader->isLoading());
    EXPECT_EQ(loader->errorText(), std::nullopt);
    EXPECT_EQ(loader->timeframe(), u"1h"_s);
    EXPECT_TRUE(clock.running().empty());
    // Ten times the longest refresh interval in these tests, 60 s, so a timer left running would
    // show up as a request.
    clock.advance(10min);
    EXPECT_EQ(callCount(), 0u);
}

TEST_F(ChartDetailLoaderTest, OpensAnExchangeSlot)
{
    loader->open(exchangeSlot(), u"5m"_s, 300);

    EXPECT_EQ(calls(), (std::vector<Call>{{u"hl"_s, u"xyz:SP500"_s, u"5m"_s, 300, u"xyz"_s}}));
    EXPECT_TRUE(loader->isLoading());
    EXPECT_EQ(loader->series(), std::nullopt);
    EXPECT_EQ(loader->errorText(), std::nullopt);

    answerLast(someBars);
    // ASSERT and not EXPECT, because the optional is dereferenced next.
    ASSERT_TRUE(loader->series());
    const ChartSeries &series = *loader->series();
    EXPECT_EQ(series.symbol, u"SP500"_s);
    EXPECT_EQ(series.timeframe, u"5m"_s);
    // The volumes are 5 and 0: one candle with volume has to be enough.
    EXPECT_TRUE(series.hasVolume);
    EXPECT_EQ(series.candles, someBars);
    // An upper-case UUID.
    EXPECT_EQ(series.requestID.size(), 36);
    // The 36 characters are 32 hex digits and four hyphens, with no braces. toUpper() leaves
    // digits and hyphens alone, so this fails only on a lower-case letter.
    EXPECT_EQ(series.requestID, series.requestID.toUpper());
    EXPECT_FALSE(loader->isLoading());
    EXPECT_EQ(loader->errorText(), std::nullopt);
}

TEST_F(ChartDetailLoaderTest, OpensAQuoteServiceSlot)
{
    loader->open(quoteSlot(), u"1d"_s, 120);
    EXPECT_EQ(calls(), (std::vector<Call>{{u"yahoo"_s, u"^VIX"_s, u"1d"_s, 120, std::nullopt}}));
    answerLast(otherBars);
    ASSERT_TRUE(loader->series());
    EXPECT_EQ(loader->series()->symbol, u"VIX"_s);
    EXPECT_EQ(loader->series()->timeframe, u"1d"_s);
    // Every candle at volume 0: no volume.
    EXPECT_FALSE(loader->series()->hasVolume);
}

TEST_F(ChartDetailLoaderTest, NegativeBarCountAsksForNone)
{
    // A count of -20 has to become 0, and it must not cancel the load: one request is still
    // expected.
    loader->open(quoteSlot(), u"5m"_s, -20);
    ASSERT_EQ(callCount(), 1u);
    EXPECT_EQ(calls()[0].n, 0);
}

TEST_F(ChartDetailLoaderTest, EmptyFirstLoadShowsNoData)
{
    loader->open(exchangeSlot(), u"5m"_s, 300);
    // The services return a plain list with no error value beside it, so an empty list is the one
    // sign of a failed load that the loader gets.
    answerLast({});
    EXPECT_EQ(loader->series(), std::nullopt);
    EXPECT_EQ(loader->errorText(), u"No data"_s);
    EXPECT_FALSE(loader->isLoading());

    // The next good refresh clears the message and shows the candles.
    clock.advance(15s);
    // The timer has to keep running after an empty first load, or the slot would never recover by
    // itself.
    EXPECT_EQ(callCount(), 2u);
    answerLast(someBars);
    ASSERT_TRUE(loader->series());
    EXPECT_EQ(loader->errorText(), std::nullopt);
}

struct UnusableSlot
{
    // Becomes the suffix of the generated test name, so it must be unique within the table and
    // hold only letters, digits or underscores.
    const char *name;
    WatchEntry entry;
};

// GoogleTest finds this by argument-dependent lookup; without it, a failure would print the
// parameter as raw bytes.
void PrintTo(const UnusableSlot &slot, std::ostream *os)
{
    *os << slot.name;
}

// Adds only the parameter interface, because testing::TestWithParam would bring in a second
// testing::Test base beside the fixture's.
class ChartDetailUnusableSlot : public ChartDetailLoaderTest, public testing::WithParamInterface<UnusableSlot>
{ };

// Slots without a usable source give "No data" at once, without asking any client.
TEST_P(ChartDetailUnusableSlot, ShowsNoData)
{
    // The outcome must be settled before open() returns, as the checks follow with no turn of the
    // event loop between.
    loader->open(GetParam().entry, u"5m"_s, 300);
    EXPECT_EQ(callCount(), 0u);
    EXPECT_EQ(loader->series(), std::nullopt);
    EXPECT_EQ(loader->errorText(), u"No data"_s);
    EXPECT_FALSE(loader->isLoading());
}

// Several rows fill the field of the source they do not name, such as a yahoo symbol on an hl
// slot. A fallback to that field would show up as one request where none is expected.
INSTANTIATE_TEST_SUITE_P(
    Slots, ChartDetailUnusableSlot,
    testing::Values(
        // An exchange slot never falls back to the quote service.
        UnusableSlot{"ExchangeWithoutMarket", WatchEntry{.sym = u"BTC"_s, .source = u"hl"_s, .yahoo = u"BTC-USD"_s}},
        UnusableSlot{"ExchangeWithEmptyMarket",
                     WatchEntry{.sym = u"BTC"_s, .source = u"hl"_s, .hl = u""_s, .yahoo = u"BTC-USD"_s}},
        UnusableSlot{"QuoteServiceWithoutSymbol", WatchEntry{.sym = u"VIX"_s, .source = u"yahoo"_s, .hl = u"VIX"_s}},
        UnusableSlot{"UnknownSource", WatchEntry{.sym = u"X"_s, .source = u"other"_s, .hl = u"X"_s, .yahoo = u"X"_s}},
        UnusableSlot{"Weather",
                     WatchEntry::weatherSlot(*WeatherSlot::make(51.5, -0.1, u"London"_s, WeatherMetric::TempNow))},
        UnusableSlot{"Social", WatchEntry::socialSlot(SocialSlot{SocialPlatform::Github, u"octocat"_s, u"Octocat"_s})},
        UnusableSlot{"System", WatchEntry::systemSlot(SystemMetric::CpuRam)}),
    [](const testing::TestParamInfo<UnusableSlot> &param) { return std::string(param.param.name); });

struct CadenceCase
{
    const char16_t *timeframe;
    ms interval;
};

void PrintTo(const CadenceCase &c, std::ostream *os)
{
    *os << QString::fromUtf16(c.timeframe).toStdString();
}

class ChartDetailCadence : public ChartDetailLoaderTest, public testing::WithParamInterface<CadenceCase>
{ };

TEST_P(ChartDetailCadence, RefreshesWithoutSpinner)
{
    const QString timeframe = QString::fromUtf16(GetParam().timeframe);
    const ms interval = GetParam().interval;
    EXPECT_EQ(ChartDetailSource::refreshInterval(timeframe), interval);

    loader->open(quoteSlot(), timeframe, 300);
    answerLast(someBars);
    EXPECT_EQ(clock.running(), std::vector<ms>{interval});

    // One millisecond short must not fire and the next one must, which pins the refresh to exactly
    // the interval.
    clock.advance(interval - 1ms);
    EXPECT_EQ(callCount(), 1u);
    clock.advance(1ms);
    EXPECT_EQ(callCount(), 2u);
    EXPECT_EQ(calls().back(), (Call{u"yahoo"_s, u"^VIX"_s, timeframe, 300, std::nullopt}));
    EXPECT_FALSE(loader->isLoading()) << "a refresh shows no spinner";
    answerLast(otherBars);
    EXPECT_EQ(loader->series()->candles, otherBars);
    // Three more ticks pass with none of their loads answered, so a tick has to ask again even
    // while the last request is still out: 2 + 3 = 5.
    clock.advance(interval * 3);
    EXPECT_EQ(callCount(), 5u);
    EXPECT_FALSE(loader->isLoading());
}

// Only 1h and 1d refresh more slowly. 4h is expected at 15 s, so the interval does not simply grow
// with the length of a bar.
INSTANTIATE_TEST_SUITE_P(Timeframes, ChartDetailCadence,
                         testing::Values(CadenceCase{u"1m", 15s}, CadenceCase{u"5m", 15s}, CadenceCase{u"15m", 15s},
                                         CadenceCase{u"1h", 30s}, CadenceCase{u"1d", 60s}, CadenceCase{u"4h", 15s}));

TEST_F(ChartDetailLoaderTest, SameTimeframeChangesNothing)
{
    loader->open(quoteSlot(), u"1h"_s, 300);
    answerLast(someBars);
    const auto shown = loader->series();
    // This is 20 s into the 30 s interval of 1h. A timer restarted here would fire at 50 s, and
    // the later step to 30 s would bring no second request.
    clock.advance(20s);

    QSignalSpy changed(loader.get(), &ChartDetailSource::seriesChanged);
    loader->setTimeframe(u"1h"_s);
    EXPECT_EQ(callCount(), 1u);
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(loader->series(), shown);
    // The timer was not restarted: it still fires 30 s after the open.
    clock.advance(10s);
    EXPECT_EQ(callCount(), 2u);
}

TEST_F(ChartDetailLoaderTest, NewTimeframeClearsAndSlowsTheRefresh)
{
    loader->open(exchangeSlot(), u"5m"_s, 300);
    answerLast(someBars);

    loader->setTimeframe(u"1d"_s);
    EXPECT_EQ(loader->series(), std::nullopt);
    EXPECT_TRUE(loader->isLoading());
    EXPECT_EQ(loader->timeframe(), u"1d"_s);
    EXPECT_EQ(calls().back(), (Call{u"hl"_s, u"xyz:SP500"_s, u"1d"_s, 300, u"xyz"_s}));
    EXPECT_EQ(clock.running(), std::vector<ms>{60s});

    answerLast(otherBars);
    ASSERT_TRUE(loader->series());
    EXPECT_EQ(loader->series()->timeframe, u"1d"_s);
    // The 15 s timer of 5m would have fired three times by now, at 15, 30 and 45 s, so an
    // unchanged count shows that it is gone.
    clock.advance(59s);
    EXPECT_EQ(callCount(), 2u);
    clock.advance(1s);
    EXPECT_EQ(callCount(), 3u);
}

// A "No data" left by one timeframe must not show beside the spinner of the next.
TEST_F(ChartDetailLoaderTest, NewTimeframeClearsAStaleError)
{
    loader->open(exchangeSlot(), u"5m"_s, 300);
    answerLast({});
    // The test stops here if there is no error to clear, since the next check would then prove
    // nothing.
    ASSERT_EQ(loader->errorText(), u"No data"_s);

    loader->setTimeframe(u"1h"_s);
    EXPECT_EQ(loader->errorText(), std::nullopt);
    EXPECT_TRUE(loader->isLoading());

    answerLast(someBars);
    EXPECT_EQ(loader->errorText(), std::nullopt);
    EXPECT_FALSE(loader->isLoading());
}

TEST_F(ChartDetailLoaderTest, FailedRefreshKeepsWhatIsShown)
{
    loader->open(quoteSlot(), u"5m"_s, 300);
    answerLast(someBars);
    const auto shown = loader->series();

    // Created after the first load, so the spies count only what the refresh emits.
    QSignalSpy series(loader.get(), &ChartDetailSource::seriesChanged);
    QSignalSpy loading(loader.get(), &ChartDetailSource::isLoadingChanged);
    QSignalSpy error(loader.get(), &ChartDetailSource::errorTextChanged);
    clock.advance(15s);
    answerLast({});
    EXPECT_EQ(loader->series(), shown);
    EXPECT_FALSE(loader->isLoading());
    EXPECT_EQ(loader->errorText(), std::nullopt);
    // Counts cannot be negative, so a sum of 0 means that none of the three signals was emitted.
    EXPECT_EQ(series.count() + loading.count() + error.count(), 0);
}

TEST_F(ChartDetailLoaderTest, EveryGoodLoadIsPublished)
{
    loader->open(quoteSlot(), u"5m"_s, 300);
    answerLast(someBars);
    const QString firstID = loader->series()->requestID;

    QSignalSpy series(loader.get(), &ChartDetailSource::seriesChanged);
    clock.advance(15s);
    answerLast(someBars);
    EXPECT_EQ(series.count(), 1);
    EXPECT_EQ(loader->series()->candles, someBars);
    // Equal candles do not hold back the signal; the new ID is what tells the two publications
    // apart.
    EXPECT_NE(loader->series()->requestID, firstID);
}

TEST_F(ChartDetailLoaderTest, OnlyTheNewestLoadPublishes)
{
    loader->open(quoteSlot(), u"5m"_s, 300);
    loader->setTimeframe(u"15m"_s);
    // The change of timeframe asks at once while the first load is pending, so index 0 is the 5m
    // request and index 1 the 15m one.
    ASSERT_EQ(callCount(), 2u);

    // The newer load answers first; the older one's late answer is dropped.
    answer(1, otherBars);
    ASSERT_TRUE(loader->series());
    EXPECT_EQ(loader->series()->candles, otherBars);
    EXPECT_EQ(loader->series()->timeframe, u"15m"_s);
    answer(0, someBars);
    EXPECT_EQ(loader->series()->candles, otherBars);
    EXPECT_EQ(loader->series()->timeframe, u"15m"_s);
}

TEST_F(ChartDetailLoaderTest, AnOlderAnswerFirstIsDroppedToo)
{
    loader->open(quoteSlot(), u"5m"_s, 300);
    loader->setTimeframe(u"15m"_s);
    answer(0, someBars);
    // Taking this answer would put 5m candles under the 15m timeframe and end the spinner while
    // the wanted load is still out.
    EXPECT_EQ(loader->series(), std::nullopt);
    EXPECT_TRUE(loader->isLoading());
    EXPECT_EQ(loader->errorText(), std::nullopt);
    // An empty answer sets the error only when it comes from the newest load with nothing shown
    // yet.
    answer(1, {});
    EXPECT_EQ(loader->errorText(), u"No data"_s);
}

TEST_F(ChartDetailLoaderTest, CloseDropsTheLoadInFlightAndStopsTheTimer)
{
    loader->open(quoteSlot(), u"5m"_s, 300);
    answerLast(someBars);
    clock.advance(15s);
    ASSERT_EQ(callCount(), 2u);
    const auto shown = loader->series();

    loader->close();
    EXPECT_TRUE(clock.running().empty());
    answerLast(otherBars);
    // Closing leaves the last series in place; only answers that arrive later are refused.
    EXPECT_EQ(loader->series(), shown);
    clock.advance(10min);
    EXPECT_EQ(callCount(), 2u);
}

TEST_F(ChartDetailLoaderTest, DestroyedLoaderIgnoresItsLoads)
{
    loader->open(quoteSlot(), u"5m"_s, 300);
    loader.reset();
    // The fake request outlives the loader, so its answer arrives with no one to take it and must
    // be dropped without touching the destroyed object.
    answerLast(someBars);
    EXPECT_TRUE(clock.running().empty());
    clock.advance(10min);
    EXPECT_EQ(callCount(), 1u);
}

TEST_F(ChartDetailLoaderTest, ReopenAfterClose)
{
    // This open and the empty answer leave a "No data" behind, so the reopening has something to
    // clear.
    loader->open(quoteSlot(), u"5m"_s, 300);
    answerLast({});
    loader->close();
    loader->open(exchangeSlot(), u"1h"_s, 50);
    EXPECT_EQ(loader->errorText(), std::nullopt);
    EXPECT_TRUE(loader->isLoading());
    EXPECT_EQ(clock.running(), std::vector<ms>{30s});
    answerLast(someBars);
    EXPECT_EQ(loader->series()->symbol, u"SP500"_s);
}

// A load that is no longer wanted has its request stopped, so it does not run on to the
// client's timeout; the load that replaced it runs on.
struct SupersedeCase
{
    const char *name;
    std::function<void(ChartDetailSource &, ManualClock &)> act; // on a loader with one load in flight
    bool startsAnother; // whether `act` starts a load that must keep running
};

void PrintTo(const SupersedeCase &c, std::ostream *os)
{
    *os << c.name;
}

class ChartDetailSupersede : public ChartDetailLoaderTest, public testing::WithParamInterface<SupersedeCase>
{ };

TEST_P(ChartDetailSupersede, StopsTheRequestOfTheLoadBefore)
{
    loader->open(quoteSlot(), u"5m"_s, 300);
    ASSERT_EQ(callCount(), 1u);
    // The later check means something only if the token was not already stopped before the action.
    EXPECT_FALSE(stopped(0));

    GetParam().act(*loader, clock);
    EXPECT_TRUE(stopped(0));
    if (GetParam().startsAnother) {
        // The count comes first because stopped() gives false for an index out of range, so the
        // next check would also pass with no second load at all.
        ASSERT_EQ(callCount(), 2u);
        EXPECT_FALSE(stopped(1));
    }
}

// For the Refresh row, 15 s is exactly one tick of the 5m timer, which has to stop the unanswered
// load and ask again.
INSTANTIATE_TEST_SUITE_P(
    Ways, ChartDetailSupersede,
    testing::Values(
        SupersedeCase{"NewTimeframe", [](ChartDetailSource &l, ManualClock &) { l.setTimeframe(u"15m"_s); }, true},
        SupersedeCase{"Refresh", [](ChartDetailSource &, ManualClock &c) { c.advance(15s); }, true},
        SupersedeCase{"OtherSlot", [](ChartDetailSource &l, ManualClock &) { l.open(exchangeSlot(), u"5m"_s, 300); },
                      true},
        SupersedeCase{"Close", [](ChartDetailSource &l, ManualClock &) { l.close(); }, false}),
    [](const testing::TestParamInfo<SupersedeCase> &param) { return std::string(param.param.name); });

TEST_F(ChartDetailLoaderTest, DestroyedLoaderStopsItsRequest)
{
    loader->open(exchangeSlot(), u"5m"_s, 300);
    loader.reset();
    // The stop token shares its state with its source, so the copy kept in the PendingLoad can
    // still be read after the loader is gone.
    EXPECT_TRUE(stopped(0));
}

TEST_F(ChartDetailLoaderTest, SameTimeframeKeepsTheRequestRunning)
{
    loader->open(quoteSlot(), u"1h"_s, 300);
    // An equal timeframe starts no new request, so stopping the running one would leave the chart
    // empty until the next tick.
    loader->setTimeframe(u"1h"_s);
    EXPECT_FALSE(stopped(0));
}

// The program's own clients and timer, against a loopback server.
TEST(ChartDetailLoaderDefaults, LoadsThroughTheRealClients)
{
    // A copy, because current() gives access to the live settings that the next lines overwrite.
    const Endpoints saved = Endpoints::current();
    FakeHttpServer server;
    Endpoints::current().quoteService = server.url();
    Endpoints::current().exchange = server.url();
    server.serve("/v8/finance/chart/AAPL",
                 FakeHttpServer::Reply::json(FakeHttpServer::fixture(u"data/yahoo/chart_good.json"_s)));
    // The numbers arrive as JSON strings, so the check against 37010.0 further down also covers
    // their conversion to double.
    server.serve("/info",
                 FakeHttpServer::Reply::json(R"([{"t":1700000000000,"T":1700000299999,"s":"BTC","i":"5m",)"
                                             R"("o":"37000.5","c":"37010.0","h":"37020.0","l":"36990.0",)"
                                             R"("v":"12.5","n":42}])"));

    ChartDetailSource quotes;
    quotes.open(WatchEntry{.sym = u"AAPL"_s, .source = u"yahoo"_s, .yahoo = u"AAPL"_s}, u"5m"_s, 300);
    ASSERT_TRUE(QTest::qWaitFor([&] { return quotes.series().has_value(); }, 5000));
    EXPECT_EQ(quotes.series()->candles.size(), 3);
    EXPECT_TRUE(quotes.series()->hasVolume);

    ChartDetailSource exchange;
    exchange.open(WatchEntry{.sym = u"BTC"_s, .source = u"hl"_s, .hl = u"BTC"_s}, u"5m"_s, 300);
    ASSERT_TRUE(QTest::qWaitFor([&] { return exchange.series().has_value(); }, 5000));
    ASSERT_EQ(exchange.series()->candles.size(), 1);
    EXPECT_EQ(exchange.series()->candles[0].c, 37010.0);
    // The two waits take at most 5 s each, which stays below the 15 s refresh of 5m, so no tick
    // adds a third request.
    EXPECT_EQ(server.requests().size(), 2);

    quotes.close();
    exchange.close();
    Endpoints::current() = saved;
}

// The endpoints as they were, and the quote service's timeout far beyond any test's wait, so
// that only a stop, never the timeout, can end a stalled request while a test watches.
class StalledRequests
{
public:
    // std::exchange writes 60 s through the reference that requestTimeout() returns and hands back
    // the old value to be kept.
    StalledRequests() : m_timeout(std::exchange(YahooClient::requestTimeout(), ms(60s))) { }
    ~StalledRequests()
    {
        YahooClient::requestTimeout() = m_timeout;
        Endpoints::current() = m_endpoints;
    }

private:
    // Copied when the object is built, so the scope has to be created before a test changes the
    // endpoints.
    Endpoints m_endpoints = Endpoints::current();
    ms m_timeout;
};

// A server that never answers the first timeframe: switching to another closes that request's
// connection at once instead of leaving it open until the client's timeout, and only the new
// timeframe's candles show.
TEST(ChartDetailLoaderDefaults, NewTimeframeClosesTheStalledRequest)
{
    // Declared first and so destroyed last: the settings change back only after the loader and the
    // server are gone.
    const StalledRequests scope;
    FakeHttpServer server;
    Endpoints::current().quoteService = server.url();
    const QByteArray chart = FakeHttpServer::fixture(u"data/yahoo/chart_good.json"_s);
    // The query decides the reply: a 5m request is held for 60 s, any other is answered without
    // delay.
    server.serve("/v8/finance/chart/AAPL", [chart](const FakeHttpServer::Recorded &request) {
        const auto reply = FakeHttpServer::Reply::json(chart);
        return request.query.contains("interval=5m") ? reply.delayedBy(60s) : reply;
    });

    auto loader = std::make_unique<ChartDetailSource>();
    loader->open(WatchEntry{.sym = u"AAPL"_s, .source = u"yahoo"_s, .yahoo = u"AAPL"_s}, u"5m"_s, 300);
    // The request must have reached the server before the switch, or there would be no open
    // connection whose closing could be watched.
    ASSERT_TRUE(server.waitForRequests(1));
    ASSERT_TRUE(server.isConnectionOpen(0));

    loader->setTimeframe(u"1h"_s);
    // Well before any timeout.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !server.isConnectionOpen(0); }, 5000)) << "the stalled request runs on";
    ASSERT_TRUE(QTest::qWaitFor([&] { return loader->series().has_value(); }, 5000));
    EXPECT_EQ(loader->series()->timeframe, u"1h"_s);
    ASSERT_EQ(server.requests().size(), 2);
    // The service is asked for 60m where the loader says 1h, and that marks this as the request of
    // the new timeframe.
    EXPECT_TRUE(server.requests()[1].query.contains("interval=60m"));

    loader->close();
}

// The loader's end closes its request's connection at once, whichever client it went through.
TEST(ChartDetailLoaderDefaults, DestroyedLoaderClosesTheStalledRequest)
{
    const StalledRequests scope;
    FakeHttpServer server;
    Endpoints::current().quoteService = server.url();
    Endpoints::current().exchange = server.url();
    // Both paths stall for 60 s, so a connection that closes within the 5 s wait was not ended by
    // a finished reply.
    server.serve("/v8/finance/chart/AAPL", FakeHttpServer::Reply::json("{}").delayedBy(60s));
    server.serve("/info", FakeHttpServer::Reply::json("[]").delayedBy(60s));

    const WatchEntry entries[] = {WatchEntry{.sym = u"AAPL"_s, .source = u"yahoo"_s, .yahoo = u"AAPL"_s},
                                  WatchEntry{.sym = u"BTC"_s, .source = u"hl"_s, .hl = u"BTC"_s}};
    // The server lives through both rounds, so round i waits for i + 1 requests in total and then
    // watches connection i.
    for (qsizetype i = 0; i < 2; ++i) {
        SCOPED_TRACE(entries[i].source.toStdString());
        auto loader = std::make_unique<ChartDetailSource>();
        loader->open(entries[i], u"5m"_s, 300);
        ASSERT_TRUE(server.waitForRequests(i + 1));
        loader.reset();
        EXPECT_TRUE(QTest::qWaitFor([&] { return !server.isConnectionOpen(i); }, 5000));
    }
}

} // namespace
