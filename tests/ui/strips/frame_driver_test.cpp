// The frame driver: the frame rate from the setting and the battery, and a timer that runs
// only while some row asks for frames and the marquee clock lets it.
#include "ui/strips/frame_driver.h"

#include "core/models/settings_keys.h"
#include "core/services/power_monitor.h"
#include "ui/strips/marquee_clock.h"

#include "fake_clock.h"
#include "private_session_bus.h"
#include "qt_printers.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <limits>
#include <memory>
#include <optional>
#include <vector>

using namespace std::chrono_literals;
using namespace Qt::StringLiterals;

namespace {

// One row of the rate table: a stored setting and a power source go in, the frame rate the driver
// should use comes out.
struct RateCase
{
    const char *name;
    qint64 setting;
    bool onBattery;
    int framesPerSecond;
};

// googletest finds this by argument-dependent lookup, so a failing row is reported by its name and
// not as a dump of bytes.
void PrintTo(const RateCase &c, std::ostream *os)
{
    *os << c.name;
}

class FrameRateTest : public testing::TestWithParam<RateCase>
{ };

TEST_P(FrameRateTest, FollowsTheSettingCappedOnBattery)
{
    const RateCase c = GetParam();
    // The rate is a static calculation on two values, so the table needs no driver, clock or power
    // monitor.
    EXPECT_EQ(FrameDriver::framesPerSecond(c.setting, c.onBattery), c.framesPerSecond);
}

// The battery limit is a ceiling and not a fixed rate: 120 drops to 30, while 24 stays 24. Zero
// and negative settings are raised to 1, which keeps a later division by the rate possible. A
// setting of 100000 is cut to 1000, one frame per millisecond, the finest step a millisecond timer
// has.
INSTANTIATE_TEST_SUITE_P(Table, FrameRateTest,
                         testing::Values(RateCase{"default", 60, false, 60}, RateCase{"zero", 0, false, 1},
                                         RateCase{"zero on battery", 0, true, 1}, RateCase{"negative", -5, false, 1},
                                         RateCase{"high on mains", 120, false, 120},
                                         RateCase{"high on battery", 120, true, 30},
                                         RateCase{"low on battery", 24, true, 24},
                                         RateCase{"thirty on battery", 30, true, 30},
                                         RateCase{"beyond a millisecond timer", 100000, false, 1000}));

TEST(FrameInterval, NeverComesSoonerThanTheRateAsks)
{
    EXPECT_EQ(FrameDriver::frameInterval(60), 17ms);
    EXPECT_EQ(FrameDriver::frameInterval(30), 34ms);
    EXPECT_EQ(FrameDriver::frameInterval(24), 42ms);
    EXPECT_EQ(FrameDriver::frameInterval(1), 1000ms);
    // A rate of zero counts as one frame a second, so there is no division by zero.
    EXPECT_EQ(FrameDriver::frameInterval(0), 1000ms);
}

// A driver over a clock of the test's own and a power monitor that reads a power-supply folder
// of the test's own (no bus): the folder starts on mains.
class FrameDriverTest : public testing::Test
{
protected:
    // The folder is filled before the driver exists, because driver() builds it on first use. A
    // test can therefore still change the folder or the setting before the driver reads them.
    void SetUp() override { setOnBattery(false); }
    // The setting is reached through a static accessor and outlives the fixture. Without the
    // reset, a rate such as 24 or 120 would leak into later tests that expect the 17 ms of the
    // default rate.
    void TearDown() override { SettingsKeys::fennerwhiskMarqueeFPS().reset(); }

    // Lays out one mains adapter and one battery the way Linux does under its power supply class.
    // Calling it again rewrites the same files, but a power monitor that already exists notices
    // only at its next poll, so the test must advance the wall clock afterwards.
    void setOnBattery(bool onBattery)
    {
        const QDir supplies(folder.path());
        // mkpath also succeeds for a folder that is already there, which lets a test switch the
        // power source halfway through.
        ASSERT_TRUE(supplies.mkpath(u"AC"_s) && supplies.mkpath(u"BAT0"_s));
        write(u"AC/type"_s, "Mains\n");
        write(u"AC/online"_s, onBattery ? "0\n" : "1\n");
        write(u"BAT0/type"_s, "Battery\n");
        write(u"BAT0/scope"_s, "System\n");
        write(u"BAT0/status"_s, onBattery ? "Discharging\n" : "Charging\n");
    }

    void write(const QString &name, const QByteArray &bytes)
    {
        QFile file(QDir(folder.path()).filePath(name));
        // Truncating matters when a shorter value replaces a longer one: "Charging" written over
        // "Discharging" would otherwise leave the old tail behind. The file closes when it goes
        // out of scope, so the bytes are on disk before anyone reads them.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(file.write(bytes), bytes.size());
    }

    // Builds the power monitor and then the driver that refers to it, once; later calls return the
    // same driver. Whatever the driver should find at its start must be set before the first call.
    FrameDriver &driver()
    {
        if (!m_driver) {
            m_power = std::make_unique<PowerMonitor>(PrivateSessionBus::unreachable(), wall, folder.path());
            m_driver = std::make_unique<FrameDriver>(clock, *m_power);
        }
        return *m_driver;
    }
    // Valid only after driver() has been called, since the monitor does not exist until then.
    PowerMonitor &power() { return *m_power; }

    QTemporaryDir folder;
    FakeClock wall;
    // Runs on the wall clock declared above it, so the order of these members matters.
    MarqueeClock clock{wall};

private:
    // Declared before the driver so that it is destroyed after it. Both go before the clocks and
    // the folder they were built on.
    std::unique_ptr<PowerMonitor> m_power;
    std::unique_ptr<FrameDriver> m_driver;
};

TEST_F(FrameDriverTest, IdleWithoutAnActiveRequest)
{
    // Holding a request is not yet asking for frames; the timer starts when the request is made
    // active.
    FrameDriver::Request request = driver().request();
    EXPECT_FALSE(driver().isRunning());
    request.setActive(false);
    EXPECT_FALSE(driver().isRunning());
}

TEST_F(FrameDriverTest, RunsWhileSomeRowScrollsAndDeliversFrames)
{
    QSignalSpy frames(&driver(), &FrameDriver::frame);
    FrameDriver::Request left = driver().request();
    FrameDriver::Request right = driver().request();
    left.setActive(true);
    right.setActive(true);
    right.setActive(true); // asking twice counts once
    ASSERT_TRUE(driver().isRunning());
    EXPECT_EQ(driver().interval(), 17ms);
    // The timer runs on real time and not on the fake clock. The two seconds are an upper limit;
    // the wait ends with the first frame.
    EXPECT_TRUE(frames.wait(2000));

    left.setActive(false);
    EXPECT_TRUE(driver().isRunning());
    // One withdrawal is enough although this row asked twice: activity is a flag on each request
    // and not a count. The timer stops with the last active request.
    right.setActive(false);
    EXPECT_FALSE(driver().isRunning());
}

TEST_F(FrameDriverTest, RowThatGoesAwayWithdrawsItsRequest)
{
    // Held by pointer so that the test chooses when the request is destroyed, while the driver
    // lives on.
    auto request = std::make_unique<FrameDriver::Request>(driver().request());
    request->setActive(true);
    ASSERT_TRUE(driver().isRunning());
    request.reset();
    EXPECT_FALSE(driver().isRunning());
}

TEST_F(FrameDriverTest, MovedRequestKeepsOneClaim)
{
    FrameDriver::Request first = driver().request();
    first.setActive(true);
    FrameDriver::Request second = std::move(first);
    // Reading the moved-from request is intended: the move has to leave it inactive, or two
    // objects would answer for one claim.
    EXPECT_FALSE(first.isActive());
    EXPECT_TRUE(second.isActive());
    // If the moved-from request still held the claim, overwriting it here would stop the timer.
    first = FrameDriver::Request(); // nothing to give back
    EXPECT_TRUE(driver().isRunning());
    // The new request starts inactive, so replacing the old one withdraws the only claim left.
    second = driver().request(); // the old claim is given back
    EXPECT_FALSE(driver().isRunning());
}

TEST_F(FrameDriverTest, StopsWhilePausedAndShowsTheStoppedTimeOnce)
{
    FrameDriver::Request request = driver().request();
    request.setActive(true);
    // The spy starts after the request is active, and no event loop runs in this test. The counts
    // below are therefore frames sent directly by the pause and the scrub, not by the timer.
    QSignalSpy frames(&driver(), &FrameDriver::frame);
    MarqueeClock::HoverPause hover(clock);
    hover.hold();
    EXPECT_FALSE(driver().isRunning());
    EXPECT_EQ(frames.count(), 1);

    // Scrubbing a paused marquee repaints it without starting the timer.
    clock.scrub(10);
    EXPECT_EQ(frames.count(), 2);
    EXPECT_FALSE(driver().isRunning());

    hover.release();
    EXPECT_TRUE(driver().isRunning());
}

// Suspension stops both kinds of request, whereas a pause stops marquees and leaves animations
// running.
TEST_F(FrameDriverTest, StopsWhileSuspendedWhatEverAsks)
{
    FrameDriver::Request marquee = driver().request(FrameDriver::Kind::Marquee);
    FrameDriver::Request loader = driver().request(FrameDriver::Kind::Animation);
    marquee.setActive(true);
    loader.setActive(true);
    QSignalSpy frames(&driver(), &FrameDriver::frame);
    clock.setSuspended(true);
    EXPECT_FALSE(driver().isRunning());
    MarqueeClock::HoverPause hover(clock);
    hover.hold();
    clock.scrub(10);
    EXPECT_EQ(frames.count(), 0); // hidden: not even a still frame
    hover.release();
    // Both requests stayed active all along, so lifting the suspension restarts the timer without
    // another setActive call.
    clock.setSuspended(false);
    EXPECT_TRUE(driver().isRunning());
}

TEST_F(FrameDriverTest, AnimationKeepsRunningWhileTheMarqueesArePaused)
{
    FrameDriver::Request loader = driver().request(FrameDriver::Kind::Animation);
    loader.setActive(true);
    MarqueeClock::HoverPause hover(clock);
    hover.hold();
    EXPECT_TRUE(driver().isRunning());
    // With the animation gone no request is left, and the timer stops although the pause is still
    // held.
    loader.setActive(false);
    EXPECT_FALSE(driver().isRunning());
}

TEST_F(FrameDriverTest, FollowsTheFrameRateSetting)
{
    FrameDriver::Request request = driver().request();
    request.setActive(true);
    // The change reaches the running driver at once, without a new request and without the event
    // loop: 1000 / 24 rounds up to 42 ms.
    SettingsKeys::fennerwhiskMarqueeFPS().setValue(24);
    EXPECT_EQ(driver().framesPerSecond(), 24);
    EXPECT_EQ(driver().interval(), 42ms);
    EXPECT_TRUE(driver().isRunning());
    SettingsKeys::fennerwhiskMarqueeFPS().setValue(0);
    EXPECT_EQ(driver().interval(), 1000ms);
}

TEST_F(FrameDriverTest, ReadsTheSettingItStartsWith)
{
    // Set before the first driver() call, so the driver must read the stored value itself and
    // cannot rely on a change signal. 45 differs from the default of 60.
    SettingsKeys::fennerwhiskMarqueeFPS().setValue(45);
    EXPECT_EQ(driver().framesPerSecond(), 45);
}

TEST_F(FrameDriverTest, CapsAtThirtyOnBattery)
{
    SettingsKeys::fennerwhiskMarqueeFPS().setValue(120);
    setOnBattery(true);
    FrameDriver::Request request = driver().request();
    request.setActive(true);
    // Checked first, so that a misread folder fails here and not as a puzzling frame rate below.
    ASSERT_TRUE(power().onBattery());
    EXPECT_EQ(driver().framesPerSecond(), 30);
    EXPECT_EQ(driver().interval(), 34ms);

    // Plugged in: the power monitor reads the folder again within its polling interval.
    setOnBattery(false);
    // The monitor polls by the fake clock, so moving it one interval on is enough and nothing
    // really waits.
    wall.advance(PowerMonitor::pollInterval);
    ASSERT_FALSE(power().onBattery());
    EXPECT_EQ(driver().framesPerSecond(), 120);
    // 1000 / 120 is 8.3, rounded up to 9 ms.
    EXPECT_EQ(driver().interval(), 9ms);
    EXPECT_TRUE(driver().isRunning());
}

// One row of the pacing table: which requests are active, and how long the driver should wait
// until its next frame.
struct PaceCase
{
    const char *name;
    // Each marquee's next move, in seconds from now; nothing for one that does not tell.
    QList<std::optional<double>> moves;
    bool animation;
    std::chrono::milliseconds delay;
};

void PrintTo(const PaceCase &c, std::ostream *os)
{
    *os << c.name;
}

// The fixture already derives from testing::Test, so the parameter comes from the interface class;
// TestWithParam would bring in a second Test base.
class FrameDriverPaceTest : public FrameDriverTest, public testing::WithParamInterface<PaceCase>
{ };

TEST_P(FrameDriverPaceTest, FramesComeWhenSomeRowMovesNeverSoonerThanTheRate)
{
    const PaceCase c = GetParam();
    // Keeps the requests alive for the whole test. When the vector grows it relocates requests
    // that are already active, so their claims and callbacks must survive that.
    std::vector<FrameDriver::Request> requests;
    for (const std::optional<double> &move : c.moves) {
        FrameDriver::Request &request = requests.emplace_back(driver().request());
        // The callback takes a clock time and returns the absolute time of the row's next move. A
        // row without one gives the driver nothing to plan by, so it gets every frame.
        if (move)
            request.setNextMove([seconds = *move](double time) { return time + seconds; });
        request.setActive(true);
    }
    FrameDriver::Request loader = driver().request(FrameDriver::Kind::Animation);
    loader.setActive(c.animation);
    ASSERT_TRUE(driver().isRunning());
    // The interval is still the one of the default rate, 60; pacing stretches the delay of the
    // next frame and leaves the interval alone.
    EXPECT_EQ(driver().interval(), 17ms);
    EXPECT_EQ(driver().nextFrameDelay(), c.delay);
}

INSTANTIATE_TEST_SUITE_P(
    Table, FrameDriverPaceTest,
    testing::Values(PaceCase{"a slow marquee, just past its step", {0.1}, false, 101ms},
                    PaceCase{"the sooner of two", {0.1, 0.05}, false, 51ms},
                    PaceCase{"never sooner than the rate", {0.002}, false, 17ms},
                    PaceCase{"one that doesn't tell gets every frame", {0.1, std::nullopt}, false, 17ms},
                    PaceCase{"an animation gets every frame", {0.1}, true, 17ms},
                    PaceCase{"one that never moves is looked at each second",
                             {std::numeric_limits<double>::infinity()},
                             false,
                             1001ms}));

TEST_F(FrameDriverTest, PacedFramesFollowTheRowsNewSpeed)
{
    double seconds = 0.1;
    FrameDriver::Request request = driver().request();
    // Captured by reference, so the test can change the row's speed without replacing the
    // callback.
    request.setNextMove([&seconds](double time) { return time + seconds; });
    request.setActive(true);
    EXPECT_EQ(driver().nextFrameDelay(), 101ms);

    seconds = 0.04;
    // The driver cannot see that the callback would now answer differently; this call makes it
    // work out the delay again.
    request.movesChanged();
    EXPECT_EQ(driver().nextFrameDelay(), 41ms);

    // Frames keep coming, each at the row's next move.
    QSignalSpy frames(&driver(), &FrameDriver::frame);
    ASSERT_TRUE(frames.wait(2000));
    EXPECT_TRUE(driver().isRunning());
    // After each frame the delay is worked out afresh from the callback, which still answers 0.04
    // s from now.
    EXPECT_EQ(driver().nextFrameDelay(), 41ms);

    // Paused: stopped, and on release paced again.
    MarqueeClock::HoverPause hover(clock);
    hover.hold();
    EXPECT_FALSE(driver().isRunning());
    hover.release();
    EXPECT_EQ(driver().nextFrameDelay(), 41ms);
}

TEST(FrameDriverLifetime, RequestOutlivingItsDriverIsHarmless)
{
    FakeClock wall;
    MarqueeClock clock(wall);
    QTemporaryDir folder;
    PowerMonitor power(PrivateSessionBus::unreachable(), wall, folder.path());
    // Declared outside the block, so the driver is destroyed first while the request is still
    // active. The clock and the monitor outlive both uses.
    FrameDriver::Request request;
    {
        FrameDriver driver(clock, power);
        request = driver.request();
        request.setActive(true);
    }
    // Must not reach for the destroyed driver, yet still has to clear the request's own state.
    request.setActive(false);
    EXPECT_FALSE(request.isActive());
}

} // namespace
