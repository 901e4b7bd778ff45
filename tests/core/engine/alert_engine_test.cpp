// The alert evaluator: which rules fire on which tick, and what it keeps between ticks.
#include "core/engine/alert_engine.h"

#include "fake_clock.h"
#include "qt_printers.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

using namespace std::chrono_literals;
using namespace Qt::StringLiterals;
using AlertEvaluation::MoveDecision;

namespace {

// Comparisons with NaN are false, so a plain range check can let it through. The tables therefore
// try NaN and the infinities separately from zero and negative numbers.
constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double inf = std::numeric_limits<double>::infinity();
const QString btc = u"BTC"_s;
const QString eth = u"ETH"_s;

// Puts `n` in the first field of the id, where the fixture's callback reads it back as
// `rule.id.data1`. The other fields are constant, so equal numbers give equal ids and a rule built
// anew still finds the state the engine holds under its id.
QUuid ruleId(int n)
{
    return QUuid(uint(n), 0x1234, 0x5678, 0x9a, 0xbc, 0xde, 0xf0, 0x12, 0x34, 0x56, 0x78);
}

// The 5 %, the 15m and the window anchor are filler for a level rule. They must not have any
// effect: HistoryOnlyForSymbolsWithAWindowRule expects no samples for a symbol whose level rule
// carries this same window anchor.
AlertRule levelRule(double level, AlertDirection direction, int n = 1, const QString &symbol = btc)
{
    return AlertRule{ruleId(n), symbol, AlertKind::Price, direction, true, 5, u"15m"_s, AlertAnchor::Window, level};
}

// The level is a filler 0 here. The timeframe comes before the rule number, so daily-open rules
// that need their own number pass a timeframe merely to reach it.
AlertRule moveRule(double percent, AlertDirection direction, AlertAnchor anchor, const QString &timeframe = u"5m"_s,
                   int n = 1, const QString &symbol = btc)
{
    return AlertRule{ruleId(n), symbol, AlertKind::Move, direction, true, percent, timeframe, anchor, 0};
}

// Works on its own copy: the caller's rule stays enabled and can be passed again later under the
// same id, which is how the tests switch a rule off and on.
AlertRule disabled(AlertRule rule)
{
    rule.enabled = false;
    return rule;
}

struct Firing
{
    int at; // seconds after the first tick
    int rule; // number the rule's id was made from
    double value;
};

// googletest finds this operator through the namespace of Firing, so it has to stay beside the
// struct. It makes the lists in failure messages readable.
std::ostream &operator<<(std::ostream &os, const Firing &firing)
{
    return os << "{at " << firing.at << "s, rule " << firing.rule << ", " << firing.value << '}';
}

// Compares in order, so two firings of one tick in the wrong sequence count as a difference.
// Values get a tolerance of 1e-9 because percentages such as (101 - 99) / 99 * 100 depend on
// rounding in the last bits.
bool sameFirings(const std::vector<Firing> &actual, const std::vector<Firing> &expected)
{
    // Has to come first: the loop indexes both lists by the length of `actual`.
    if (actual.size() != expected.size())
        return false;
    for (size_t i = 0; i < actual.size(); ++i) {
        if (actual[i].at != expected[i].at || actual[i].rule != expected[i].rule ||
            std::fabs(actual[i].value - expected[i].value) > 1e-9)
            return false;
    }
    return true;
}

// An evaluator on a fake clock that records every firing with the second it happened in.
class AlertEngineTest : public testing::Test
{
protected:
    AlertEngineTest()
    {
        // Runs inside evaluate(), after tick() has moved the clock, so seconds() is the second of
        // the tick being evaluated and not that of the previous one.
        engine.onFire = [this](const AlertRule &rule, double value) {
            fired.push_back(Firing{seconds(), int(rule.id.data1), value});
        };
    }

    int seconds() const { return int(std::chrono::duration_cast<std::chrono::seconds>(clock.monotonicNow()).count()); }

    // Moves the clock to `at` seconds after the start and evaluates there.
    void tick(int at, const QList<AlertRule> &rules, const QHash<QString, double> &prices,
              const QHash<QString, double> &opens = {})
    {
        // Advances by the difference, which makes `at` an absolute second: with the clock at 11 s,
        // a tick at 70 advances it by 59 s. Ticks must therefore be given in ascending order.
        clock.advance(std::chrono::seconds(at - seconds()));
        engine.evaluate(rules, prices, opens, clock.monotonicNow());
    }

    // Turns a test's second into the engine's time type, for comparison with sample times and fire
    // times.
    static AlertEngine::Time secondsIn(int at) { return std::chrono::seconds(at); }

    FakeClock clock;
    AlertEngine engine;
    std::vector<Firing> fired;
};

// ---- The pure decision for move rules ----

struct DecideCase
{
    // Becomes part of the test's name, so it may hold only letters and digits and must be unique
    // within its table.
    const char *name;
    std::optional<double> reference;
    double current;
    double percent;
    AlertDirection direction;
    bool latched;
    // Empty means the rule has not fired yet, so no cool-down applies.
    std::optional<int> firedSecondsAgo;
    // Empty means that no decision can be made from the input, which is different from a decision
    // not to fire.
    std::optional<MoveDecision> expected;
};

class DecideMove : public testing::TestWithParam<DecideCase>
{ };

TEST_P(DecideMove, Table)
{
    const DecideCase &c = GetParam();
    // Far enough from zero that the longest "seconds ago" in the table, 600, still gives a
    // positive time.
    const AlertEngine::Time now = 3h;
    // The anchor has no bearing here, since the reference price is handed to decideMove()
    // directly.
    AlertRule rule = moveRule(c.percent, c.direction, AlertAnchor::Window);
    // The explicit optional is needed: a bare time and `nullopt` have no common type for the
    // conditional operator.
    const std::optional<AlertEngine::Time> lastFired = c.firedSecondsAgo
        ? std::optional<AlertEngine::Time>(now - std::chrono::seconds(*c.firedSecondsAgo))
        : std::nullopt;

    // The final 60s is the cool-down. It is over at exactly 60 s: the table expects silence 59 s
    // after a firing and a new firing at 60 s.
    const auto decision = AlertEvaluation::decideMove(c.reference, rule, c.current, c.latched, lastFired, now, 60s);

    // Stops the test on a mismatch, so that past the early return both optionals hold a value and
    // may be dereferenced.
    ASSERT_EQ(decision.has_value(), c.expected.has_value());
    if (!decision)
        return;
    EXPECT_NEAR(decision->pct, c.expected->pct, 1e-9);
    EXPECT_EQ(decision->fires, c.expected->fires);
    EXPECT_EQ(decision->latchedAfter, c.expected->latchedAfter);
}

using D = AlertDirection;
// The percentage is (current - reference) / reference * 100, so 96.9 against 100 is -3.1. A latch
// is released below 90 % of the threshold: for 3 % that is 2.7 %, so -2.8 holds it and -2.6 lets
// go. For a one-way rule only its own direction counts, which is why a fall of 10 % releases the
// latch of an upward rule. A move suppressed by the cool-down leaves the latch open, so it can
// still fire once the cool-down ends.
INSTANTIATE_TEST_SUITE_P(
    Table, DecideMove,
    testing::Values(
        DecideCase{"NoReference", std::nullopt, 105, 5, D::Both, false, {}, std::nullopt},
        DecideCase{"ZeroReference", 0.0, 105, 5, D::Both, false, {}, std::nullopt},
        DecideCase{"NegativeReference", -100.0, 105, 5, D::Both, false, {}, std::nullopt},
        DecideCase{"InfiniteReference", inf, 105, 5, D::Both, false, {}, std::nullopt},
        DecideCase{"NanReference", nan, 105, 5, D::Both, false, {}, std::nullopt},
        DecideCase{"NanCurrent", 100.0, nan, 5, D::Both, false, {}, std::nullopt},
        DecideCase{"ZeroThreshold", 100.0, 200, 0, D::Both, false, {}, std::nullopt},
        DecideCase{"NegativeThreshold", 100.0, 200, -5, D::Both, false, {}, std::nullopt},
        DecideCase{"ExactlyTheThresholdFires", 100.0, 105, 5, D::Up, false, {}, MoveDecision{5, true, true}},
        DecideCase{"ShortOfTheThreshold", 100.0, 104.9, 5, D::Up, false, {}, MoveDecision{4.9, false, false}},
        DecideCase{"UpIgnoresAFall", 100.0, 90, 5, D::Up, false, {}, MoveDecision{-10, false, false}},
        DecideCase{"DownFiresOnAFall", 100.0, 95, 5, D::Down, false, {}, MoveDecision{-5, true, true}},
        DecideCase{"DownIgnoresARise", 100.0, 110, 5, D::Down, false, {}, MoveDecision{10, false, false}},
        DecideCase{"BothFiresOnAFall", 100.0, 96.9, 3, D::Both, false, {}, MoveDecision{-3.1, true, true}},
        DecideCase{"CoolingDownNeitherFiresNorLatches", 100.0, 90, 5, D::Both, false, 59,
                   MoveDecision{-10, false, false}},
        DecideCase{"CooldownOverFires", 100.0, 90, 5, D::Both, false, 60, MoveDecision{-10, true, true}},
        DecideCase{"LatchHoldsAtNinetyPercent", 100.0, 97.2, 3, D::Both, true, {}, MoveDecision{-2.8, false, true}},
        DecideCase{"LatchHoldsBeyondTheThreshold", 100.0, 90, 3, D::Both, true, 600, MoveDecision{-10, false, true}},
        DecideCase{
            "LatchReleasesBelowNinetyPercent", 100.0, 97.4, 3, D::Both, true, {}, MoveDecision{-2.6, false, false}},
        DecideCase{"LatchOfAnUpRuleReleasesOnAFall", 100.0, 90, 3, D::Up, true, {}, MoveDecision{-10, false, false}}),
    [](const auto &param) { return std::string(param.param.name); });

// ---- Scenarios: a run of ticks on one symbol and the firings it gives ----

struct Tick
{
    // Seconds after the start, ascending within a scenario, because tick() advances the clock by
    // the difference.
    int at;
    double price;
};

struct Scenario
{
    const char *name;
    QList<AlertRule> rules;
    std::vector<Tick> ticks;
    // Left empty, no daily open is passed at all, and move rules anchored to it have no reference
    // to work with.
    std::optional<double> dailyOpen;
    std::vector<Firing> expected;
};

// Rises by one every five seconds from 100 at 0 s to 120 at 100 s.
std::vector<Tick> ramp(std::vector<Tick> tail)
{
    std::vector<Tick> ticks;
    // The step equals the engine's sampling interval, so each of these ticks can become a sample
    // of a window rule. At 40 s the price is 100 + 40 / 5 = 108. A tail has to start after 100 s.
    for (int at = 0; at <= 100; at += 5)
        ticks.push_back(Tick{at, 100.0 + at / 5});
    ticks.insert(ticks.end(), tail.begin(), tail.end());
    return ticks;
}

// googletest builds a new fixture for each row, so latches, fire times and samples do not carry
// over from one scenario to the next.
class AlertScenario : public AlertEngineTest, public testing::WithParamInterface<Scenario>
{ };

TEST_P(AlertScenario, FiresExactlyAsExpected)
{
    const Scenario &s = GetParam();
    // Only BTC gets an open and a price, so the rules of a scenario must keep the default symbol.
    QHash<QString, double> opens;
    if (s.dailyOpen)
        opens.insert(btc, *s.dailyOpen);
    for (const Tick &t : s.ticks)
        tick(t.at, s.rules, {{btc, t.price}}, opens);

    // The comparison yields a bare bool, so both lists are printed to show which firing differs.
    EXPECT_TRUE(sameFirings(fired, s.expected))
        << testing::PrintToString(fired) << " expected " << testing::PrintToString(s.expected);
}

using A = AlertAnchor;
// Each expected firing is second, rule number, value: the price for a level rule, the percentage
// for a move rule. In LevelBothFiresEitherWay the tick at 70 s stays at 101, 1 % from the level,
// so the latch is gone by the time 98 crosses downward at 71 s, 70 s after the first firing. In
// MoveLatchOutlastsTheCooldown the cool-down is over at 61 s, but 97.0 is still -3 % and the latch
// holds; 97.4 releases it and 96.9 fires again.
INSTANTIATE_TEST_SUITE_P(
    Table, AlertScenario,
    testing::Values(
        // Level rules compare this tick's price with the previous evaluation's.
        Scenario{"LevelUpFiresOnReachingTheLevel", {levelRule(100, D::Up)}, {{0, 99}, {1, 100}}, {}, {{1, 1, 100}}},
        Scenario{"LevelUpIgnoresAFall", {levelRule(100, D::Up)}, {{0, 101}, {1, 99}}, {}, {}},
        Scenario{
            "LevelDownFiresOnReachingTheLevel", {levelRule(100, D::Down)}, {{0, 101}, {1, 100}}, {}, {{1, 1, 100}}},
        Scenario{"LevelBothFiresEitherWay",
                 {levelRule(100, D::Both)},
                 {{0, 99}, {1, 101}, {70, 101}, {71, 98}},
                 {},
                 {{1, 1, 101}, {71, 1, 98}}},
        Scenario{"LevelFirstTickOnlyRecords",
                 {levelRule(100, D::Up)},
                 {{0, 101}, {1, 102}, {2, 99}, {3, 100.5}},
                 {},
                 {{3, 1, 100.5}}},
        Scenario{"LevelNotAboveZeroNeverFires", {levelRule(0, D::Both)}, {{0, 1}, {1, 2}}, {}, {}},
        // Latched within 0.5 % of the level, released at 99 (1 % away), crossing again inside
        // the cool-down ignored, and fired again once the cool-down is over.
        Scenario{"LevelLatchesAndCoolsDown",
                 {levelRule(100, D::Up)},
                 {{0, 99}, {1, 100}, {2, 100.4}, {3, 99.6}, {4, 99}, {5, 100}, {70, 99}, {71, 100}},
                 {},
                 {{1, 1, 100}, {71, 1, 100}}},
        // The second crossing, 30 s after the first, neither fires nor latches: once the
        // cool-down is over, the next crossing fires even close to the level.
        Scenario{"LevelTwoCrossingsThirtySecondsApart",
                 {levelRule(100, D::Up)},
                 {{0, 99}, {1, 100}, {2, 99}, {31, 100}, {61, 99.8}, {62, 100.1}},
                 {},
                 {{1, 1, 100}, {62, 1, 100.1}}},
        Scenario{"DisabledRulesAreSilent",
                 {disabled(levelRule(100, D::Up)), disabled(moveRule(1, D::Both, A::DailyOpen, u"5m"_s, 2))},
                 {{0, 99}, {1, 100}, {2, 120}},
                 100.0,
                 {}},
        // Move rules: the first sample is the reference until one is a full window old.
        Scenario{
            "MoveFirstSampleIsTheReference", {moveRule(5, D::Both, A::Window)}, {{0, 100}, {5, 105}}, {}, {{5, 1, 5}}},
        Scenario{"MoveShortOfTheThreshold", {moveRule(5, D::Both, A::Window)}, {{0, 100}, {5, 104.99}}, {}, {}},
        Scenario{"MoveUpFromTheDailyOpen", {moveRule(5, D::Up, A::DailyOpen)}, {{0, 95}, {1, 105}}, 100.0, {{1, 1, 5}}},
        Scenario{
            "MoveDownFromTheDailyOpen", {moveRule(5, D::Down, A::DailyOpen)}, {{0, 105}, {1, 95}}, 100.0, {{1, 1, -5}}},
        Scenario{"MoveWithoutADailyReference", {moveRule(5, D::Both, A::DailyOpen)}, {{0, 50}, {1, 200}}, {}, {}},
        Scenario{"MoveZeroThresholdNeverFires", {moveRule(0, D::Both, A::DailyOpen)}, {{0, 50}, {1, 200}}, 100.0, {}},
        // Fires at -3.1 %, held at -2.8 %, released at -2.6 %, quiet inside the cool-down,
        // fired again 60 s after the first firing.
        Scenario{"MoveBothLatchReleaseAndCooldown",
                 {moveRule(3, D::Both, A::DailyOpen)},
                 {{0, 96.9}, {1, 97.2}, {2, 97.4}, {3, 96.8}, {59, 96.8}, {60, 96.8}},
                 100.0,
                 {{0, 1, -3.1}, {60, 1, -3.2}}},
        Scenario{"MoveLatchOutlastsTheCooldown",
                 {moveRule(3, D::Both, A::DailyOpen)},
                 {{0, 96.9}, {61, 97.0}, {62, 97.4}, {63, 96.9}},
                 100.0,
                 {{0, 1, -3.1}, {63, 1, -3.1}}},
        // At 103 s the window start is 43 s: the newest sample at or before it is 40 s (108).
        Scenario{"MoveWindowReferenceIsTheNewestSampleAWindowOld",
                 {moveRule(10, D::Down, A::Window, u"1m"_s)},
                 ramp({{103, 50}}),
                 {},
                 {{103, 1, (50.0 - 108) / 108 * 100}}},
        // Rules fire in their stored order, each with its own value.
        Scenario{"SeveralRulesFireInRuleOrder",
                 {moveRule(1, D::Up, A::DailyOpen, u"5m"_s, 7), levelRule(100, D::Up, 3),
                  moveRule(1, D::Up, A::Window, u"1m"_s, 5)},
                 {{0, 99}, {5, 101}},
                 99.0,
                 {{5, 7, (101.0 - 99) / 99 * 100}, {5, 3, 101}, {5, 5, (101.0 - 99) / 99 * 100}}}),
    [](const auto &param) { return std::string(param.param.name); });

// ---- Prices that cannot be used ----

class UnusablePrice : public AlertEngineTest, public testing::WithParamInterface<double>
{ };

TEST_P(UnusablePrice, SkipsTheSymbolAndKeepsItsState)
{
    // The window rule is there so that a history exists to compare; its 5 % is out of reach of a
    // step from 99 to 100.
    const QList<AlertRule> rules{levelRule(100, D::Up, 1), moveRule(5, D::Both, A::Window, u"1m"_s, 2)};
    tick(0, rules, {{btc, 99}});
    tick(5, rules, {{btc, 99}});
    // A copy, and so a snapshot that later ticks cannot change.
    const auto history = engine.history(btc);

    // Five seconds after the last sample a new one is due, so an unchanged history shows that the
    // price was rejected and not merely skipped by the sampling interval.
    tick(10, rules, {{btc, GetParam()}});
    EXPECT_EQ(engine.history(btc), history);
    EXPECT_EQ(engine.previousPrice(btc), 99.0);
    EXPECT_TRUE(fired.empty());

    // The next usable price is compared with the last usable one.
    tick(11, rules, {{btc, 100}});
    EXPECT_TRUE(sameFirings(fired, {{11, 1, 100}})) << testing::PrintToString(fired);
}

INSTANTIATE_TEST_SUITE_P(Table, UnusablePrice, testing::Values(0.0, -1.0, nan, inf, -inf));

TEST_F(AlertEngineTest, MissingPriceSkipsTheSymbolOnly)
{
    // ETH fires at 1 s while BTC has no price. BTC then crosses at 2 s from its kept 99, whereas
    // ETH, still at 100, has nothing left to cross.
    const QList<AlertRule> rules{levelRule(100, D::Up, 1, btc), levelRule(100, D::Up, 2, eth)};
    tick(0, rules, {{btc, 99}, {eth, 99}});
    tick(1, rules, {{eth, 100}});
    EXPECT_EQ(engine.previousPrice(btc), 99.0);
    tick(2, rules, {{btc, 100}, {eth, 100}});
    EXPECT_TRUE(sameFirings(fired, {{1, 2, 100}, {2, 1, 100}})) << testing::PrintToString(fired);
}

// ---- The history of window rules ----

TEST_F(AlertEngineTest, SamplesAtMostEveryFiveSeconds)
{
    // A threshold of 50 % keeps the rule silent while the price climbs by 12 %, so the test sees
    // sampling alone.
    const QList<AlertRule> rules{moveRule(50, D::Both, A::Window, u"1m"_s)};
    for (int at = 0; at <= 12; ++at)
        tick(at, rules, {{btc, 100.0 + at}});
    EXPECT_EQ(engine.history(btc),
              (QList<AlertEngine::Sample>{{secondsIn(0), 100}, {secondsIn(5), 105}, {secondsIn(10), 110}}));
}

TEST_F(AlertEngineTest, KeepsTheLongestWindowPlusOneSample)
{
    // Both rules share one history per symbol, and the longest window decides how far back it
    // reaches.
    const QList<AlertRule> rules{moveRule(50, D::Both, A::Window, u"1m"_s, 1),
                                 moveRule(50, D::Both, A::Window, u"5m"_s, 2)};
    for (int at = 0; at <= 1000; at += 5)
        tick(at, rules, {{btc, 100}});
    const auto history = engine.history(btc);
    ASSERT_FALSE(history.isEmpty());
    // The five-minute window of 300 s plus one 5 s interval gives 305 s, so at 1000 s the oldest
    // sample is from 695 s. That makes 305 / 5 + 1 = 62 samples, both ends included.
    EXPECT_EQ(history.first().at, secondsIn(1000 - 305));
    EXPECT_EQ(history.last().at, secondsIn(1000));
    EXPECT_EQ(history.size(), 305 / 5 + 1);

    // Without the five-minute rule the one-minute window bounds it.
    tick(1005, {rules.first()}, {{btc, 100}});
    // One minute plus one interval is 65 s, so a single tick without the longer rule trims the
    // history back to 940 s.
    EXPECT_EQ(engine.history(btc).first().at, secondsIn(1005 - 65));
}

TEST_F(AlertEngineTest, HistoryOnlyForSymbolsWithAWindowRule)
{
    const AlertRule window = moveRule(5, D::Both, A::Window, u"1m"_s, 1, btc);
    // ETH has three rules that must not cause sampling: a move from the daily open, a level, and a
    // window rule that is disabled.
    const QList<AlertRule> rules{window, moveRule(5, D::Both, A::DailyOpen, u"1m"_s, 2, eth),
                                 levelRule(100, D::Up, 3, eth),
                                 disabled(moveRule(5, D::Both, A::Window, u"1m"_s, 4, eth))};
    tick(0, rules, {{btc, 100}, {eth, 100}});
    EXPECT_EQ(engine.history(btc).size(), 1);
    EXPECT_TRUE(engine.history(eth).isEmpty());

    // Once the window rule goes, so does the history.
    tick(5, {rules[1]}, {{btc, 100}, {eth, 100}});
    EXPECT_TRUE(engine.history(btc).isEmpty());
}

// ---- Rules that go away ----

TEST_F(AlertEngineTest, DisablingTheLastRuleEmptiesTheStateButKeepsFireTimes)
{
    const AlertRule level = levelRule(100, D::Up, 1);
    const AlertRule move = moveRule(5, D::Both, A::Window, u"1m"_s, 2);
    tick(0, {level, move}, {{btc, 99}});
    tick(5, {level, move}, {{btc, 104}});
    // From 99 to 104 is a rise of about 5.05 % and also crosses 100, so both rules fire on the
    // same tick, in their stored order.
    ASSERT_TRUE(sameFirings(fired, {{5, 1, 104}, {5, 2, 104.0 / 99 * 100 - 100}})) << testing::PrintToString(fired);
    ASSERT_TRUE(engine.isLatched(level.id));

    // With no enabled rule left, samples, previous price and latches go, but the fire times stay.
    // DisablingOneRuleDropsItsLatchAndFireTime covers the other case, where another rule is still
    // enabled.
    tick(6, {disabled(level), disabled(move)}, {{btc, 104}});
    EXPECT_TRUE(engine.history(btc).isEmpty());
    EXPECT_EQ(engine.previousPrice(btc), std::nullopt);
    EXPECT_FALSE(engine.isLatched(level.id));
    EXPECT_FALSE(engine.isLatched(move.id));
    EXPECT_EQ(engine.lastFired(level.id), secondsIn(5));
    EXPECT_EQ(engine.lastFired(move.id), secondsIn(5));

    // Back on inside the cool-down: a fresh crossing stays quiet, as before the pause.
    tick(20, {level}, {{btc, 99}});
    // The tick at 20 s only records a price, as the previous one was dropped. This crossing comes
    // 16 s after the firing at 5 s and is suppressed; the one at 71 s comes 66 s after it and
    // fires.
    tick(21, {level}, {{btc, 100}});
    EXPECT_EQ(fired.size(), 2u);
    tick(70, {level}, {{btc, 99}});
    tick(71, {level}, {{btc, 100}});
    EXPECT_EQ(fired.size(), 3u);
}

TEST_F(AlertEngineTest, DisablingOneRuleDropsItsLatchAndFireTime)
{
    const AlertRule level = levelRule(100, D::Up, 1);
    // Its level is out of reach. It only keeps one rule enabled, so that the engine goes on
    // evaluating the symbol while the first rule is off.
    const AlertRule other = levelRule(500, D::Up, 2);
    tick(0, {level, other}, {{btc, 99}});
    tick(1, {level, other}, {{btc, 100}});
    ASSERT_EQ(fired.size(), 1u);

    tick(2, {disabled(level), other}, {{btc, 99}});
    EXPECT_FALSE(engine.isLatched(level.id));
    EXPECT_EQ(engine.lastFired(level.id), std::nullopt);

    // Re-enabled, it has no cool-down left to honour.
    tick(3, {level, other}, {{btc, 100}});
    // The second firing comes 2 s after the first, which the cool-down would have prevented had
    // the fire time survived. The previous price of 99 is from the tick at 2 s, which the other
    // rule kept alive.
    EXPECT_TRUE(sameFirings(fired, {{1, 1, 100}, {3, 1, 100}})) << testing::PrintToString(fired);
}

TEST_F(AlertEngineTest, EvaluatesWithoutACallback)
{
    // Latches and fire times belong to the engine's own state and must be updated whether or not
    // anyone listens.
    engine.onFire = nullptr;
    const AlertRule level = levelRule(100, D::Up);
    tick(0, {level}, {{btc, 99}});
    tick(1, {level}, {{btc, 100}});
    EXPECT_EQ(engine.lastFired(level.id), secondsIn(1));
    EXPECT_TRUE(engine.isLatched(level.id));
}

TEST_F(AlertEngineTest, CallbackMayReplaceItself)
{
    int calls = 0;
    engine.onFire = [&](const AlertRule &, double) {
        ++calls;
        // Replaces the callback while it is running. Rule 1 adds 1 through the old one, and rule
        // 2, on the same tick, adds 10 through the new one, hence 11. A total of 2 would mean that
        // one callback had served the whole tick.
        engine.onFire = [&](const AlertRule &, double) { calls += 10; };
    };
    const QList<AlertRule> rules{levelRule(100, D::Up, 1), levelRule(100, D::Up, 2)};
    tick(0, rules, {{btc, 99}});
    tick(1, rules, {{btc, 100}});
    EXPECT_EQ(calls, 11);
}

TEST(AlertEngineShared, IsOneInstance)
{
    // Compares addresses only and evaluates nothing, so the shared engine gathers no state from
    // this test.
    EXPECT_EQ(&AlertEngine::shared(), &AlertEngine::shared());
}

} // namespace
