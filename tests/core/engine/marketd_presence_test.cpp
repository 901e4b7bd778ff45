// The data-presence watchdog: when the engine's data counts as live, and how it checks.
#include "core/engine/marketd_presence.h"

#include "fake_clock.h"
#include "qt_printers.h"
#include "wall_step_clock.h"

#include <QSignalSpy>

#include "log_capture.h"

#include <gtest/gtest.h>

#include <memory>

using namespace std::chrono_literals;
using namespace Qt::StringLiterals;

namespace {

// The engine's side: when data last arrived, whether anything is configured that brings data,
// and how often the watchdog asked.
struct Engine
{
    // Empty until the first arrive(), so a test that never calls it exercises the path where no
    // data has ever come.
    std::optional<DataStamp> lastData;
    bool expectsData = true;
    int checks = 0;

    // Data arrives `ago` before the clock's now, as the engine stamps it.
    void arrive(const Clock &clock, std::chrono::milliseconds ago = {})
    {
        // Both halves are moved back by the same amount, so at arrival the wall age and the
        // monotonic age agree. A later step of the wall clock is what pulls them apart.
        lastData = DataStamp{clock.wallNow().addMSecs(-ago.count()), clock.monotonicNow() - ago};
    }
    // Just the wall half, as that is what lastUpdate() reports; no data maps to nullopt on both
    // sides.
    std::optional<QDateTime> lastDataAt() const { return lastData ? std::optional(lastData->wall) : std::nullopt; }

    MarketdPresence::LastData lastDataReader()
    {
        // The reader holds a pointer to this Engine, so the Engine must stay in place and outlive
        // the watchdog. Each call adds one to checks, which is how the tests count the watchdog's
        // rounds.
        return [this] {
            ++checks;
            return lastData;
        };
    }
    MarketdPresence::ExpectsData expectsDataReader()
    {
        // The flag is read when the watchdog asks, so a test can change it between two checks.
        return [this] { return expectsData; };
    }
};

class MarketdPresenceTest : public testing::Test
{
protected:
    FakeClock clock;
    Engine engine;
    // Declared after the clock and the engine because it refers to both, and so destroyed before
    // them. The spy follows it and is connected before any start(), so a flip raised by start()
    // itself would be counted too.
    MarketdPresence presence{clock, engine.lastDataReader(), engine.expectsDataReader()};
    QSignalSpy flips{&presence, &MarketdPresence::runningChanged};
};

TEST_F(MarketdPresenceTest, LiveThroughTheGracePeriodWithoutData)
{
    presence.start();
    EXPECT_TRUE(presence.running());
    EXPECT_EQ(presence.stalenessThreshold(), 2100);

    // The 419th periodic check (2095 / 5) is the last one inside the grace period; the 420th falls
    // on 2100 s.
    clock.advance(2095s);
    EXPECT_TRUE(presence.running());
    // 2100 s after start() the grace period is over, on the check due then.
    clock.advance(5s);
    EXPECT_FALSE(presence.running());
    EXPECT_EQ(presence.lastUpdate(), std::nullopt);
    // One signal, for the fall; becoming live at start() raised none.
    EXPECT_EQ(flips.size(), 1);
}

TEST_F(MarketdPresenceTest, StartingAgainRestartsTheGracePeriodWithOneSchedule)
{
    presence.start();
    clock.advance(2000s);
    const int checksBefore = engine.checks;
    presence.start();
    EXPECT_EQ(engine.checks, checksBefore + 1) << "start() checks at once";

    // The first schedule would also have had a check due at 2005 s, so had it survived, the count
    // here would be checksBefore + 3.
    clock.advance(5s);
    EXPECT_EQ(engine.checks, checksBefore + 2) << "one check per 5 s, not one per start()";
    // 1000 s at one check per 5 s makes 200. The clock is then 3005 s past the first start() but
    // 1005 s past the second, so staying live shows which one counts.
    clock.advance(1000s);
    EXPECT_EQ(engine.checks, checksBefore + 2 + 200);
    EXPECT_TRUE(presence.running()) << "the grace period counts from the second start()";
    // 1005 s + 1095 s is exactly 2100 s after the second start().
    clock.advance(1095s);
    EXPECT_FALSE(presence.running());
}

struct AgeCase
{
    const char *name;
    double ageSeconds;
    bool live;
};

class DataAge : public MarketdPresenceTest, public testing::WithParamInterface<AgeCase>
{ };

TEST_P(DataAge, LiveBelowTheThreshold)
{
    // The cast drops any fraction of a millisecond, which can't lift 2099.9 s to the threshold.
    engine.arrive(clock, std::chrono::milliseconds(qint64(GetParam().ageSeconds * 1000)));
    presence.start();
    // start() checks at once, so the clock needn't move. The cases of 2100 s and more are down
    // although the grace period has just begun: once there is data, its age decides.
    EXPECT_EQ(presence.running(), GetParam().live);
    EXPECT_EQ(presence.lastUpdate(), engine.lastDataAt());
    EXPECT_EQ(presence.property("lastUpdate").toDateTime(), *engine.lastDataAt());
}

INSTANTIATE_TEST_SUITE_P(Table, DataAge,
                         testing::Values(AgeCase{"Fresh", 0, true}, AgeCase{"JustUnder", 2099.9, true},
                                         AgeCase{"ExactlyTheThreshold", 2100, false},
                                         AgeCase{"LongGone", 86400, false}),
                         [](const auto &param) { return std::string(param.param.name); });

// The system may step the wall clock at any time (after a resume, by time synchronisation). The
// banner still shows after 2,100 s without data, and goes with the next price.
struct StepCase
{
    const char *name;
    std::chrono::milliseconds step;
    bool priceAtStart; // else nothing arrives before the banner: the grace period runs out
};

void PrintTo(const StepCase &c, std::ostream *os)
{
    *os << c.name;
}

// Tests advance base, which moves the time on, and use clock for the step; the watchdog and the
// engine's stamps both go through clock.
class PresenceAcrossAWallStep : public testing::TestWithParam<StepCase>
{
protected:
    FakeClock base;
    WallStepClock clock{base};
    Engine engine;
    MarketdPresence presence{clock, engine.lastDataReader(), engine.expectsDataReader()};
};

TEST_P(PresenceAcrossAWallStep, BannerAfterTheSameSilenceAndGoneAtTheNextPrice)
{
    // Data, where there is some, arrives at the same instant as start(), so the silence has the
    // same length in all cases, whether it counts from the price or from the grace period.
    presence.start();
    if (GetParam().priceAtStart)
        engine.arrive(clock);
    base.advance(60s);
    // Ages taken from the wall would now be wrong: an hour forward makes 60 s look like 3660 s,
    // past the threshold, and an hour back makes it negative, which would hold the banner back for
    // an hour.
    clock.stepWall(GetParam().step);

    base.advance(2035s);
    EXPECT_TRUE(presence.running()) << "2,095 s without data";
    base.advance(5s);
    EXPECT_FALSE(presence.running()) << "2,100 s without data";

    // The new stamp is taken from the stepped wall clock; the check 5 s later picks it up, hence
    // the 5 s subtracted below.
    engine.arrive(clock);
    base.advance(5s);
    EXPECT_TRUE(presence.running()) << "the next price";
    EXPECT_EQ(presence.lastUpdate(), clock.wallNow().addSecs(-5)) << "the time shown is the wall's";
}

INSTANTIATE_TEST_SUITE_P(Table, PresenceAcrossAWallStep,
                         testing::Values(StepCase{"NoStep", 0s, true}, StepCase{"AnHourBack", -1h, true},
                                         StepCase{"AnHourForward", 1h, true}, StepCase{"ADayForward", 24h, true},
                                         StepCase{"AnHourBackBeforeAnyData", -1h, false},
                                         StepCase{"AnHourForwardBeforeAnyData", 1h, false}),
                         [](const auto &param) { return std::string(param.param.name); });

TEST_F(MarketdPresenceTest, FlipsOncePerTransition)
{
    engine.arrive(clock);
    presence.start();
    // The fall comes at 2100 s, and the 20 checks after it find the same stale data without
    // raising a second signal.
    clock.advance(2200s);
    EXPECT_FALSE(presence.running());
    ASSERT_EQ(flips.size(), 1);
    EXPECT_EQ(flips[0][0].toBool(), false);

    engine.arrive(clock);
    clock.advance(5s);
    EXPECT_TRUE(presence.running());
    clock.advance(60s);
    ASSERT_EQ(flips.size(), 2);
    EXPECT_EQ(flips[1][0].toBool(), true);
}

TEST_F(MarketdPresenceTest, PublishesTheLastDataTimeOnEveryCheck)
{
    QSignalSpy updates(&presence, &MarketdPresence::lastUpdateChanged);
    presence.start();
    // Checks at 0, 5 and 10 s make three signals, although the value stayed empty throughout: the
    // signal marks a check, not a change.
    clock.advance(10s);
    EXPECT_EQ(updates.size(), 3);
    EXPECT_EQ(presence.property("lastUpdate").toDateTime(), QDateTime());

    // Taken before the clock moves, so the comparison tells the time of arrival from the time of
    // the check that noticed it.
    const QDateTime arrived = clock.wallNow();
    engine.arrive(clock);
    clock.advance(5s);
    EXPECT_EQ(presence.lastUpdate(), arrived);
}

TEST_F(MarketdPresenceTest, LiveWhileNothingConfiguredBringsData)
{
    engine.expectsData = false;
    presence.start();
    // Well past 2100 s, so a grace period that ran regardless of the flag would have ended.
    clock.advance(5000s);
    EXPECT_TRUE(presence.running());

    // Stale data of a ticker that was since removed does not count either.
    engine.arrive(clock, 9000s);
    clock.advance(5s);
    EXPECT_TRUE(presence.running());
    EXPECT_EQ(flips.size(), 0);

    // A ticker slot appears: its absent data shows, and goes once the slot goes again.
    engine.expectsData = true;
    // No new grace period starts when data becomes expected: the 9000 s old stamp counts at the
    // very next check.
    clock.advance(5s);
    EXPECT_FALSE(presence.running());
    engine.expectsData = false;
    clock.advance(5s);
    EXPECT_TRUE(presence.running());
    EXPECT_EQ(flips.size(), 2);
}

TEST_F(MarketdPresenceTest, StopEndsTheChecks)
{
    presence.start();
    presence.stop();
    // Read after stop(), so the immediate check made by start() is already in the number.
    const int checks = engine.checks;
    clock.advance(10000s);
    EXPECT_EQ(engine.checks, checks);
    // stop() leaves the last state standing, even though the 10,000 s since are far beyond the
    // threshold.
    EXPECT_TRUE(presence.running());
}

TEST_F(MarketdPresenceTest, ThresholdCanBeChanged)
{
    // The threshold is in seconds; with 60 the 11th periodic check, at 55 s, is still live and the
    // 12th is not.
    presence.setStalenessThreshold(60);
    engine.arrive(clock);
    presence.start();
    clock.advance(55s);
    EXPECT_TRUE(presence.running());
    clock.advance(5s);
    EXPECT_FALSE(presence.running());
}

TEST(MarketdPresenceLifetime, ChecksStopWithTheWatchdog)
{
    FakeClock clock;
    Engine engine;
    auto presence = std::make_unique<MarketdPresence>(clock, engine.lastDataReader());
    presence->start();
    // The clock and the engine outlive the watchdog here. A check left behind on the clock would
    // be due 12 times in the 60 s below and would raise the count.
    presence.reset();
    const int checks = engine.checks;
    clock.advance(60s);
    EXPECT_EQ(engine.checks, checks);
}

TEST(MarketdPresenceDefaults, ExpectsDataUnlessToldOtherwise)
{
    FakeClock clock;
    // With the third argument left out, silence must still bring the watchdog down; a default of
    // expecting nothing would keep it live for good.
    MarketdPresence presence(clock, [] { return std::optional<DataStamp>(); });
    presence.start();
    clock.advance(2100s);
    EXPECT_FALSE(presence.running());
}

TEST_F(MarketdPresenceTest, LogsTheAgeAndEachFlip)
{
    LogCapture log("com.caldrumwerk.fennerwhisk.data-presence", LogCapture::EnableDebug);
    // The extra 40 ms show that ages are logged to one decimal: 2090.04 s becomes 2090.0s, and two
    // checks later 2100.04 s becomes 2100.0s.
    engine.arrive(clock, 2090'040ms);
    presence.start();
    clock.advance(10s);
    engine.arrive(clock);
    clock.advance(5s);
    // Each check logs its age line first, and a check that changes the state adds the flip line
    // after it.
    EXPECT_EQ(log.lines(),
              (QStringList{u"engine data age=2090.0s, live=1"_s, u"engine data age=2095.0s, live=1"_s,
                           u"engine data age=2100.0s, live=0"_s, u"data presence flipped: no data"_s,
                           u"engine data age=5.0s, live=1"_s, u"data presence flipped: live"_s}));
}

} // namespace
