// The data-presence watchdog: when the engine's data counts as live, and how it checks.
#include "core/engine/marketd_presence.h"

#include "fake_clock.h"
#include "qt_printers.h"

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
    std::optional<QDateTime> lastDataAt;
    bool expectsData = true;
    int checks = 0;

    MarketdPresence::LastDataAt lastDataAtReader()
    {
        return [this] {
            ++checks;
            return lastDataAt;
        };
    }
    MarketdPresence::ExpectsData expectsDataReader()
    {
        return [this] { return expectsData; };
    }
};

class MarketdPresenceTest : public testing::Test
{
protected:
    FakeClock clock;
    Engine engine;
    MarketdPresence presence{clock, engine.lastDataAtReader(), engine.expectsDataReader()};
    QSignalSpy flips{&presence, &MarketdPresence::runningChanged};
};

TEST_F(MarketdPresenceTest, LiveThroughTheGracePeriodWithoutData)
{
    presence.start();
    EXPECT_TRUE(presence.running());
    EXPECT_EQ(presence.stalenessThreshold(), 2100);

    clock.advance(2095s);
    EXPECT_TRUE(presence.running());
    // 2100 s after start() the grace period is over, on the check due then.
    clock.advance(5s);
    EXPECT_FALSE(presence.running());
    EXPECT_EQ(presence.lastUpdate(), std::nullopt);
    EXPECT_EQ(flips.size(), 1);
}

TEST_F(MarketdPresenceTest, StartingAgainRestartsTheGracePeriodWithOneSchedule)
{
    presence.start();
    clock.advance(2000s);
    const int checksBefore = engine.checks;
    presence.start();
    EXPECT_EQ(engine.checks, checksBefore + 1) << "start() checks at once";

    clock.advance(5s);
    EXPECT_EQ(engine.checks, checksBefore + 2) << "one check per 5 s, not one per start()";
    clock.advance(1000s);
    EXPECT_EQ(engine.checks, checksBefore + 2 + 200);
    EXPECT_TRUE(presence.running()) << "the grace period counts from the second start()";
    clock.advance(1095s);
    EXPECT_FALSE(presence.running());
}

struct AgeCase
{
    const char *name;
    double ageSeconds; // negative: the data is stamped after now
    bool live;
};

class DataAge : public MarketdPresenceTest, public testing::WithParamInterface<AgeCase>
{ };

TEST_P(DataAge, LiveBelowTheThreshold)
{
    engine.lastDataAt = clock.wallNow().addMSecs(-qint64(GetParam().ageSeconds * 1000));
    presence.start();
    EXPECT_EQ(presence.running(), GetParam().live);
    EXPECT_EQ(presence.lastUpdate(), engine.lastDataAt);
    EXPECT_EQ(presence.property("lastUpdate").toDateTime(), *engine.lastDataAt);
}

INSTANTIATE_TEST_SUITE_P(Table, DataAge,
                         testing::Values(AgeCase{"Fresh", 0, true}, AgeCase{"JustUnder", 2099.9, true},
                                         AgeCase{"ExactlyTheThreshold", 2100, false}, AgeCase{"LongGone", 86400, false},
                                         AgeCase{"ClockWentBackwards", -30, true}),
                         [](const auto &param) { return std::string(param.param.name); });

TEST_F(MarketdPresenceTest, FlipsOncePerTransition)
{
    engine.lastDataAt = clock.wallNow();
    presence.start();
    clock.advance(2200s);
    EXPECT_FALSE(presence.running());
    ASSERT_EQ(flips.size(), 1);
    EXPECT_EQ(flips[0][0].toBool(), false);

    engine.lastDataAt = clock.wallNow();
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
    clock.advance(10s);
    EXPECT_EQ(updates.size(), 3);
    EXPECT_EQ(presence.property("lastUpdate").toDateTime(), QDateTime());

    const QDateTime arrived = clock.wallNow();
    engine.lastDataAt = arrived;
    clock.advance(5s);
    EXPECT_EQ(presence.lastUpdate(), arrived);
}

TEST_F(MarketdPresenceTest, LiveWhileNothingConfiguredBringsData)
{
    engine.expectsData = false;
    presence.start();
    clock.advance(5000s);
    EXPECT_TRUE(presence.running());

    // Stale data of a ticker that was since removed does not count either.
    engine.lastDataAt = clock.wallNow().addSecs(-9000);
    clock.advance(5s);
    EXPECT_TRUE(presence.running());
    EXPECT_EQ(flips.size(), 0);

    // A ticker slot appears: its absent data shows, and goes once the slot goes again.
    engine.expectsData = true;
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
    const int checks = engine.checks;
    clock.advance(10000s);
    EXPECT_EQ(engine.checks, checks);
    EXPECT_TRUE(presence.running());
}

TEST_F(MarketdPresenceTest, ThresholdCanBeChanged)
{
    presence.setStalenessThreshold(60);
    engine.lastDataAt = clock.wallNow();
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
    auto presence = std::make_unique<MarketdPresence>(clock, engine.lastDataAtReader());
    presence->start();
    presence.reset();
    const int checks = engine.checks;
    clock.advance(60s);
    EXPECT_EQ(engine.checks, checks);
}

TEST(MarketdPresenceDefaults, ExpectsDataUnlessToldOtherwise)
{
    FakeClock clock;
    MarketdPresence presence(clock, [] { return std::optional<QDateTime>(); });
    presence.start();
    clock.advance(2100s);
    EXPECT_FALSE(presence.running());
}

TEST_F(MarketdPresenceTest, LogsTheAgeAndEachFlip)
{
    LogCapture log("com.caldrumwerk.fennerwhisk.data-presence", LogCapture::EnableDebug);
    engine.lastDataAt = clock.wallNow().addMSecs(-2090'040);
    presence.start();
    clock.advance(10s);
    engine.lastDataAt = clock.wallNow();
    clock.advance(5s);
    EXPECT_EQ(log.lines(),
              (QStringList{u"engine data age=2090.0s, live=1"_s, u"engine data age=2095.0s, live=1"_s,
                           u"engine data age=2100.0s, live=0"_s, u"data presence flipped: no data"_s,
                           u"engine data age=5.0s, live=1"_s, u"data presence flipped: live"_s}));
}

} // namespace
