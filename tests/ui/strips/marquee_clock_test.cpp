// The marquee clock: wall time less paused time plus scrubbing, pauses held per strip (and
// given back when a strip is hidden or destroyed), scrubbing by the wheel, suspension.
#include "ui/strips/marquee_clock.h"

#include "core/models/settings_keys.h"

#include "fake_clock.h"
#include "qt_printers.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

#include <cmath>
#include <limits>
#include <memory>

using namespace std::chrono_literals;

namespace {

// For the table rows whose input is not a finite number.
constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double inf = std::numeric_limits<double>::infinity();

class MarqueeClockTest : public testing::Test
{
protected:
    // Must stay above the clock, which is built on it and reads the time from it.
    FakeClock wall;
    MarqueeClock clock{wall};
};

// Milliseconds survive as fractions, and times before the reference are negative: 23:59 on the
// last day of 2000 is 60 seconds short of it.
TEST(MarqueeClockTime, CountsSecondsFromTheStartOf2001Utc)
{
    EXPECT_EQ(MarqueeClock::secondsSinceReference(QDateTime(QDate(2001, 1, 1), QTime(0, 0), Qt::UTC)), 0.0);
    EXPECT_EQ(MarqueeClock::secondsSinceReference(QDateTime(QDate(2001, 1, 1), QTime(0, 0, 1, 500), Qt::UTC)), 1.5);
    EXPECT_EQ(MarqueeClock::secondsSinceReference(QDateTime(QDate(2000, 12, 31), QTime(23, 59), Qt::UTC)), -60.0);
}

TEST_F(MarqueeClockTest, RunsWithTheWallClockUntilPaused)
{
    // The start is read and not assumed, so the test depends on differences alone. Without a pause
    // or scrubbing, effective time equals wall time.
    const double start = clock.now();
    EXPECT_EQ(clock.effectiveTime(), start);
    wall.advance(2500ms);
    EXPECT_EQ(clock.now(), start + 2.5);
    EXPECT_EQ(clock.effectiveTime(), start + 2.5);
    EXPECT_FALSE(clock.isPaused());
    EXPECT_FALSE(clock.pauseStartedAt());
}

// Times are passed in explicitly, so the fake wall clock plays no part. The pause lasts 130 - 100
// = 30 seconds; afterwards 130 - 30 gives the frozen 100 again, and 140 - 30 gives 110.
TEST_F(MarqueeClockTest, PauseStandsStillAndResumesWhereItStopped)
{
    MarqueeClock::HoverPause hover(clock);
    hover.hold(100);
    EXPECT_TRUE(clock.isPaused());
    EXPECT_EQ(clock.pauseStartedAt(), 100.0);
    const double frozen = clock.effectiveTime(100);
    EXPECT_EQ(clock.effectiveTime(120), frozen);

    hover.release(130);
    EXPECT_FALSE(clock.isPaused());
    EXPECT_EQ(clock.accumulatedPaused(), 30.0);
    EXPECT_EQ(clock.effectiveTime(130), frozen);
    EXPECT_EQ(clock.effectiveTime(140), frozen + 10);
}

TEST_F(MarqueeClockTest, SecondHoldOfOneStripKeepsTheFirstStartTime)
{
    MarqueeClock::HoverPause hover(clock);
    hover.hold(100);
    // A repeated hold neither restarts the pause nor adds a second one. The pause counts 130 - 100
    // = 30 seconds and not 20, and a single release ends it.
    hover.hold(110);
    EXPECT_EQ(clock.pauseStartedAt(), 100.0);
    hover.release(130);
    EXPECT_FALSE(clock.isPaused());
    EXPECT_EQ(clock.accumulatedPaused(), 30.0);
}

TEST_F(MarqueeClockTest, ReleaseWithoutAHoldChangesNothing)
{
    QSignalSpy paused(&clock, &MarqueeClock::pausedChanged);
    MarqueeClock::HoverPause hover(clock);
    // Without a hold there is no start time to subtract, so nothing is added to the paused time
    // and no signal is sent.
    hover.release(50);
    EXPECT_FALSE(clock.isPaused());
    EXPECT_EQ(clock.accumulatedPaused(), 0.0);
    EXPECT_EQ(clock.effectiveTime(60), 60.0);
    EXPECT_EQ(paused.count(), 0);
}

// Overlapping holds make one pause, from the first hold to the last release: 120 - 100 = 20
// seconds, not the sum of 10 and 15. The signal marks changes of the whole clock's state, so two
// holds and two releases send it twice.
TEST_F(MarqueeClockTest, StaysPausedUntilEveryHoveredStripLetsGo)
{
    QSignalSpy paused(&clock, &MarqueeClock::pausedChanged);
    MarqueeClock::HoverPause left(clock);
    MarqueeClock::HoverPause right(clock);
    left.hold(100);
    right.hold(105); // the pointer crosses into the other flank before leaving the first
    left.release(110);
    EXPECT_TRUE(clock.isPaused());
    EXPECT_EQ(clock.effectiveTime(115), clock.effectiveTime(100));
    right.release(120);
    EXPECT_FALSE(clock.isPaused());
    EXPECT_EQ(clock.accumulatedPaused(), 20.0);
    ASSERT_EQ(paused.count(), 2);
    EXPECT_EQ(paused.at(0).at(0).toBool(), true);
    EXPECT_EQ(paused.at(1).at(0).toBool(), false);
}

// A strip replaced (or its panel rebuilt) while the pointer is over it never sees the pointer
// leave: its pause must go with it.
TEST_F(MarqueeClockTest, StripDestroyedWhileHoveredGivesItsPauseBack)
{
    auto hover = std::make_unique<MarqueeClock::HoverPause>(clock);
    // Without an argument, hold takes the time from the wall clock, so advancing that clock
    // lengthens the pause.
    hover->hold();
    const double frozen = clock.effectiveTime();
    wall.advance(5s);
    EXPECT_EQ(clock.effectiveTime(), frozen);

    // Destroying the pause counts as a release at the current time, which is why the five seconds
    // end up in the paused total.
    hover.reset();
    EXPECT_FALSE(clock.isPaused());
    EXPECT_EQ(clock.accumulatedPaused(), 5.0);
    wall.advance(1s);
    EXPECT_EQ(clock.effectiveTime(), frozen + 1);
}

// Panels hidden for a full-screen app: the strip gives its pause back when it is hidden, and
// the suspension alone keeps the marquees still.
TEST_F(MarqueeClockTest, StripHiddenWhileHoveredGivesItsPauseBack)
{
    MarqueeClock::HoverPause hover(clock);
    hover.hold();
    clock.setSuspended(true);
    // Releasing has to work during suspension too. Otherwise the pause would still be there once
    // the suspension is lifted, with no strip left to end it.
    hover.release(); // hidden
    EXPECT_FALSE(clock.isPaused());
    EXPECT_FALSE(hover.isHeld());
    clock.setSuspended(false);
    EXPECT_FALSE(clock.isPaused());
}

TEST_F(MarqueeClockTest, MovingAPauseMovesTheClaim)
{
    // A pause made without a clock, which takes over the claim of another by assignment.
    MarqueeClock::HoverPause moved;
    {
        MarqueeClock::HoverPause hover(clock);
        hover.hold(100);
        moved = std::move(hover);
        EXPECT_FALSE(hover.isHeld());
    }
    EXPECT_TRUE(clock.isPaused()); // the moved-from one held nothing when it went
    EXPECT_TRUE(moved.isHeld());

    MarqueeClock::HoverPause other(clock);
    other.hold(110);
    moved = std::move(other); // the old claim is given back, the new one kept
    EXPECT_TRUE(clock.isPaused());
    // One release now ends everything, which shows that the claim overwritten above did not linger
    // in the clock.
    moved.release(120);
    EXPECT_FALSE(clock.isPaused());
}

TEST(MarqueeClockPause, OutlivingItsClockIsHarmless)
{
    FakeClock wall;
    MarqueeClock::HoverPause hover;
    hover.hold(); // belongs to no clock: nothing to hold
    EXPECT_FALSE(hover.isHeld());
    {
        MarqueeClock clock(wall);
        // Assigning a new pause ties the so far unattached one to this clock, which is then
        // destroyed while the hold is active.
        hover = MarqueeClock::HoverPause(clock);
        hover.hold();
        EXPECT_TRUE(clock.isPaused());
    }
    // The clock is gone, so the release must do no more than clear the pause's own state.
    hover.release();
    EXPECT_FALSE(hover.isHeld());
}

TEST_F(MarqueeClockTest, WallClockSetBackDuringAPauseDoesNotRunTheMarqueeBackwards)
{
    MarqueeClock::HoverPause hover(clock);
    hover.hold(100);
    // The pause would last 90 - 100 = -10 seconds and is counted as zero. With -10 in the total,
    // the effective time at 95 would jump to 105.
    hover.release(90);
    EXPECT_EQ(clock.accumulatedPaused(), 0.0);
    EXPECT_FALSE(clock.isPaused());
    EXPECT_EQ(clock.effectiveTime(95), 95.0);
}

TEST_F(MarqueeClockTest, SuspensionDoesNotStopTime)
{
    QSignalSpy suspended(&clock, &MarqueeClock::suspendedChanged);
    const double start = clock.effectiveTime();
    clock.setSuspended(true);
    // Setting the same state again sends no signal, so the count below is two: once on, once off.
    clock.setSuspended(true);
    wall.advance(60s);
    EXPECT_TRUE(clock.isSuspended());
    EXPECT_FALSE(clock.isPaused());
    clock.setSuspended(false);
    // Unlike a pause, suspension is not subtracted: the full 60 seconds have passed, and the
    // marquee goes on from where it would have been.
    EXPECT_EQ(clock.effectiveTime(), start + 60);
    EXPECT_EQ(suspended.count(), 2);
}

// ---- Scrubbing ----

struct ScrubCase
{
    const char *name;
    double delta;
    double sensitivity;
    double speed;
    // The expected result: how far the clock should move, negative for backwards.
    double seconds;
};

void PrintTo(const ScrubCase &c, std::ostream *os)
{
    *os << c.name;
}

class ScrubSecondsTest : public testing::TestWithParam<ScrubCase>
{ };

TEST_P(ScrubSecondsTest, TurnsWheelTravelIntoClockTime)
{
    const ScrubCase c = GetParam();
    // Compared with a tolerance of a few units in the last place, since a result such as -0.6 has
    // no exact binary form.
    EXPECT_DOUBLE_EQ(MarqueeClock::scrubSeconds(c.delta, c.sensitivity, c.speed), c.seconds);
}

// The result is delta times sensitivity, divided by the speed or by one, whichever is larger: 10 *
// 1.5 / 10 = 1.5, but with speed 0.5 it is 15. A speed that is not a number also divides by one,
// so 2 * 1.5 = 3. A delta or sensitivity that is not finite gives 0 and so moves nothing.
INSTANTIATE_TEST_SUITE_P(Table, ScrubSecondsTest,
                         testing::Values(ScrubCase{"default settings", 10, 1.5, 10, 1.5},
                                         ScrubCase{"slow speed divides by one", 10, 1.5, 0.5, 15},
                                         ScrubCase{"zero speed divides by one", 10, 1.5, 0, 15},
                                         ScrubCase{"negative speed divides by one", 4, 1, -20, 4},
                                         ScrubCase{"backwards", -4, 1.5, 10, -0.6},
                                         ScrubCase{"fast speed", 30, 2, 60, 1},
                                         ScrubCase{"speed not a number divides by one", 2, 1.5, nan, 3},
                                         ScrubCase{"delta not a number", nan, 1.5, 10, 0},
                                         ScrubCase{"infinite sensitivity", 10, inf, 10, 0},
                                         ScrubCase{"infinite delta", inf, 1.5, 10, 0}));

class MarqueeClockScrub : public MarqueeClockTest
{
protected:
    // Both settings outlive the fixture; the reset lets the next test start from the defaults of
    // 1.5 and 10.
    void TearDown() override
    {
        SettingsKeys::fennerwhiskScrubSensitivity().reset();
        SettingsKeys::fennerwhiskMarqueeSpeed().reset();
    }
};

TEST_F(MarqueeClockScrub, WheelWhileRunningLeavesTheClockAlone)
{
    QSignalSpy scrubbed(&clock, &MarqueeClock::scrubOffsetChanged);
    // Scrubbing counts only during a pause; on a running clock it changes nothing and sends no
    // signal.
    clock.scrub(10);
    EXPECT_EQ(clock.scrubOffset(), 0.0);
    EXPECT_EQ(scrubbed.count(), 0);
}

TEST_F(MarqueeClockScrub, WheelWhilePausedMovesTheClockByTheSettingsAtThatMoment)
{
    QSignalSpy scrubbed(&clock, &MarqueeClock::scrubOffsetChanged);
    MarqueeClock::HoverPause hover(clock);
    hover.hold(100);
    clock.scrub(10); // defaults: sensitivity 1.5, speed 10
    EXPECT_DOUBLE_EQ(clock.scrubOffset(), 1.5);
    EXPECT_DOUBLE_EQ(clock.effectiveTime(100), 101.5);

    SettingsKeys::fennerwhiskMarqueeSpeed().setValue(0.5);
    SettingsKeys::fennerwhiskScrubSensitivity().setValue(2.0);
    // The new settings apply to this step alone: -1 * 2.0 / 1 = -2, added to the 1.5 already
    // there, gives -0.5. The earlier step is not scaled again.
    clock.scrub(-1);
    EXPECT_DOUBLE_EQ(clock.scrubOffset(), -0.5);
    EXPECT_EQ(scrubbed.count(), 2);

    // The scrubbed position stays after the pause ends.
    hover.release(110);
    // 110 less the 10 seconds of pause, less the 0.5 scrubbed back, is 99.5.
    EXPECT_DOUBLE_EQ(clock.effectiveTime(110), 99.5);
    EXPECT_DOUBLE_EQ(clock.effectiveTime(111), 100.5);
}

TEST_F(MarqueeClockScrub, DeltaThatIsNotANumberLeavesTheOffsetUsable)
{
    MarqueeClock::HoverPause hover(clock);
    hover.hold(100);
    // The offset is a running sum, so a single NaN would stay in it for good and take the
    // effective time with it.
    clock.scrub(std::numeric_limits<double>::quiet_NaN());
    clock.scrub(std::numeric_limits<double>::infinity());
    EXPECT_EQ(clock.scrubOffset(), 0.0);
    EXPECT_EQ(clock.effectiveTime(100), 100.0);
}

} // namespace
