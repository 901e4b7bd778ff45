// The glide after a pan: its start and stop rules, the decay per frame on the clock, the edge
// callback, and callbacks that stop or restart the glide themselves.
#include "core/chart/momentum_scroller.h"

#include "fake_clock.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

using namespace std::chrono_literals;

namespace {

// Joins a scroller to a clock that moves only when a test advances it, so frame times and steps
// are exact and no test waits.
class MomentumScrollerTest : public testing::Test
{
protected:
    // Starts a glide that records every step and asks `atEdge` whether it is blocked.
    void startRecording(double velocity)
    {
        // Both callbacks capture the fixture, so a change to atEdge during a glide is seen at the
        // next query.
        scroller.start(
            velocity, [this](double step) { steps.push_back(step); }, [this] { return atEdge; });
    }

    double travelled() const
    {
        double sum = 0;
        for (double step : steps)
            sum += step;
        return sum;
    }

    // Must stay above the scroller, which is built with it: members are destroyed in reverse
    // order, so the clock goes last.
    FakeClock clock;
    MomentumScroller scroller{clock};
    std::vector<double> steps;
    bool atEdge = false;
};

class MomentumSlowReleaseTest : public MomentumScrollerTest, public testing::WithParamInterface<double>
{ };

TEST_P(MomentumSlowReleaseTest, StartsNothing)
{
    startRecording(GetParam());
    EXPECT_FALSE(scroller.isMoving());
    EXPECT_EQ(scroller.velocity(), 0);
    EXPECT_EQ(clock.pendingCount(), 0) << "no timer for a release that does not glide";
    clock.advance(1s);
    EXPECT_TRUE(steps.empty());
}

// The limit applies to the speed without its sign, and exactly 1 is still too slow. NaN and
// infinity are refused as well.
INSTANTIATE_TEST_SUITE_P(Table, MomentumSlowReleaseTest,
                         testing::Values(1.0, -1.0, -0.5, 0.0, std::numeric_limits<double>::quiet_NaN(),
                                         std::numeric_limits<double>::infinity()));

TEST_F(MomentumScrollerTest, FirstFrameMovesAtTheSpeedBeforeDecay)
{
    startRecording(6000);
    ASSERT_TRUE(scroller.isMoving());
    clock.advance(8ms);
    ASSERT_EQ(steps.size(), 1u);
    // A frame moves by speed times elapsed time, 6000 * 0.008 = 48, and only then decays the
    // speed. The factor is 0.05 per second, so 8 ms leave about 5858.
    EXPECT_DOUBLE_EQ(steps[0], 6000 * 0.008);
    EXPECT_DOUBLE_EQ(scroller.velocity(), 6000 * std::pow(0.05, 0.008));
    EXPECT_TRUE(scroller.isMoving());
}

TEST_F(MomentumScrollerTest, FramesRunAt120PerSecond)
{
    startRecording(1e9); // fast enough to still glide after a second
    clock.advance(1s);
    // Timers count whole milliseconds, so frames last 8 or 9 ms and average 1000 / 120.
    EXPECT_EQ(steps.size(), 120u);
    EXPECT_EQ(clock.pendingCount(), 1) << "one timer re-armed per frame";
    // The factors of all frames multiply to 0.05 raised to the total time, here one second,
    // however the frames divide it.
    EXPECT_NEAR(scroller.velocity(), 1e9 * 0.05, 1e9 * 1e-9) << "decay follows real time, not frames";
}

TEST_F(MomentumScrollerTest, TickCanBeDrivenDirectly)
{
    startRecording(6000);
    clock.advance(5ms); // before the first timer is due
    // An extra tick uses the time since the last frame, here 5 ms, and leaves the pending timer in
    // place. The two steps together cover the same 8 ms, so nothing is counted twice.
    scroller.tick();
    ASSERT_EQ(steps.size(), 1u);
    EXPECT_DOUBLE_EQ(steps[0], 6000 * 0.005);
    clock.advance(3ms); // the timer's own frame follows, 3 ms after the last one
    ASSERT_EQ(steps.size(), 2u);
    EXPECT_NEAR(steps[1], 6000 * std::pow(0.05, 0.005) * 0.003, 1e-9);
}

TEST_F(MomentumScrollerTest, GlidesToRestAfterAboutVOverLn20)
{
    startRecording(6000);
    clock.advance(10s);
    EXPECT_FALSE(scroller.isMoving());
    EXPECT_EQ(scroller.velocity(), 0);
    // The distance is about 2003, and the tolerance of 2% covers the excess.
    EXPECT_EQ(clock.pendingCount(), 0);
    // Frames of 8 or 9 ms move at the speed they start with, a little over the smooth v / ln 20.
    EXPECT_NEAR(travelled(), 6000 / std::log(20.0), 6000 / std::log(20.0) * 0.02);
    // A 9 ms frame after an 8 ms one may move further although the speed has dropped, hence the
    // factor 9 / 8.
    for (std::size_t i = 1; i < steps.size(); ++i)
        EXPECT_LE(steps[i], steps[i - 1] * 9 / 8) << "frame " << i;
    // It ends by speed, in the frame that takes it below 1: about ln 6000 / ln 20 s in.
    EXPECT_NEAR(double(steps.size()) / 120, std::log(6000.0) / std::log(20.0), 1.0 / 120);
}

TEST_F(MomentumScrollerTest, ABarelyFastReleaseEndsOnItsFirstFrame)
{
    // Just above the limit: the first frame decays 1.01 to about 0.986, which is below 1, so the
    // glide ends there.
    startRecording(1.01);
    ASSERT_TRUE(scroller.isMoving());
    clock.advance(100ms);
    ASSERT_EQ(steps.size(), 1u);
    EXPECT_DOUBLE_EQ(steps[0], 1.01 * 0.008);
    EXPECT_FALSE(scroller.isMoving());
}

TEST_F(MomentumScrollerTest, AFrameWithNoElapsedTimeStops)
{
    startRecording(6000);
    // No time has passed since the start, so the step is 0. It is still delivered, and then the
    // glide ends and its pending timer brings no further step.
    scroller.tick();
    ASSERT_EQ(steps.size(), 1u);
    EXPECT_EQ(steps[0], 0);
    EXPECT_FALSE(scroller.isMoving());
    EXPECT_EQ(scroller.velocity(), 0);
    clock.advance(1s);
    EXPECT_EQ(steps.size(), 1u);
}

TEST_F(MomentumScrollerTest, BlockedFirstFrameStillDeliversItsStep)
{
    // Set before the start, which still begins the glide: the edge is asked about only after the
    // step has been handed over.
    atEdge = true;
    startRecording(-6000);
    clock.advance(1s);
    ASSERT_EQ(steps.size(), 1u);
    EXPECT_DOUBLE_EQ(steps[0], -6000 * 0.008);
    EXPECT_FALSE(scroller.isMoving());
}

TEST_F(MomentumScrollerTest, StopEndsTheGlideAtOnce)
{
    startRecording(6000);
    clock.advance(25ms);
    const auto framesBefore = steps.size();
    // Three frames of 8 or 9 ms fit into 25 ms.
    ASSERT_EQ(framesBefore, 3u);
    scroller.stop();
    EXPECT_FALSE(scroller.isMoving());
    EXPECT_EQ(scroller.velocity(), 0);
    clock.advance(1s);
    // A direct tick after a stop must not move anything either.
    scroller.tick();
    EXPECT_EQ(steps.size(), framesBefore);
}

TEST_F(MomentumScrollerTest, ANewStartReplacesTheGlide)
{
    startRecording(6000);
    // Two frames have run, and the old glide's third would fall due about 5 ms after the restart.
    // If its timer survived, the new glide would get an extra step within the next 8 ms.
    clock.advance(20ms);
    std::vector<double> second;
    scroller.start(
        -3000, [&](double step) { second.push_back(step); }, [] { return false; });
    const auto firstCount = steps.size();
    clock.advance(8ms);
    EXPECT_EQ(steps.size(), firstCount) << "the old callbacks are dropped";
    ASSERT_EQ(second.size(), 1u);
    // Elapsed time counts from the new start, not from the old glide's last frame, so the step
    // covers 8 ms and not 12.
    EXPECT_DOUBLE_EQ(second[0], -3000 * 0.008);
    clock.advance(1s);
    EXPECT_EQ(second.size(), 1u + 120u) << "one frame timer, the old one cancelled";
}

TEST_F(MomentumScrollerTest, CallbacksMayStopOrRestartTheGlide)
{
    int restarted = 0;
    // The step callback replaces the glide while its own frame is still running. The rest of that
    // frame must leave the new glide alone: its speed stays at exactly 4000 without decay, and it
    // gets one timer, so one step after 8 ms.
    scroller.start(
        6000,
        [&](double) {
            scroller.start(
                4000, [&](double) { ++restarted; }, [] { return false; });
        },
        [] { return false; });
    clock.advance(8ms);
    EXPECT_TRUE(scroller.isMoving());
    EXPECT_DOUBLE_EQ(scroller.velocity(), 4000);
    clock.advance(8ms);
    EXPECT_EQ(restarted, 1);

    int ticks = 0;
    // The edge callback stops the glide but answers that the way is free. The stop must win, so
    // the frame may not arm another timer on that answer alone.
    scroller.start(
        6000, [&](double) { ++ticks; },
        [&] {
            scroller.stop();
            return false;
        });
    clock.advance(1s);
    EXPECT_EQ(ticks, 1);
    EXPECT_FALSE(scroller.isMoving());
}

TEST(MomentumScrollerLifetime, ATimerOutlivingItsScrollerDoesNothing)
{
    FakeClock clock;
    int ticks = 0;
    auto scroller = std::make_unique<MomentumScroller>(clock);
    scroller->start(
        6000, [&](double) { ++ticks; }, [] { return false; });
    clock.advance(8ms);
    // Destroyed in mid-glide with a frame still due. Advancing the clock afterwards must not reach
    // the dead scroller, so the count stays at the one frame already run.
    scroller.reset();
    clock.advance(1s);
    EXPECT_EQ(ticks, 1);
}

} // namespace
