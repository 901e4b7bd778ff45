/*
 * Checks when a ShaderDriver runs its frames, which time it shows and which changes it reports.
 * The fixture builds a driver on a fake clock, then a test changes one input through the driver's
 * setters or through Prefs and reads back isRunning(), time(), look() or the signals. A settings
 * write has to pass through the event loop before the driver acts on it, which is why set() writes
 * and then settles. The settings store is shared between tests, so it is emptied before and after.
 */
#include "ui/components/shader_driver.h"

#include "core/models/settings_keys.h"
#include "core/prefs/key.h"
#include "fake_clock.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

// A driver on a fake clock with the effect switched on, one visible island and motion not
// reduced: everything it needs to run.
class ShaderDriverTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // Cleared before the driver is built, so that it starts from the defaults plus the value
        // written next and not from what an earlier test left.
        Prefs::removeAll(UserDefaults::standard());
        Prefs::setValue(SettingsKeys::fennerwhiskShaderEnabled(), true);
        // The callback reads the fixture's flag at the time of the call, so a test changes
        // reduceMotion first and then calls reduceMotionChanged().
        driver = std::make_unique<ShaderDriver>([this] { return reduceMotion; }, clock);
        driver->setIslandVisible(&island, true);
    }

    void TearDown() override
    {
        // The driver goes first, so emptying the store sends no changes to a live one.
        driver.reset();
        Prefs::removeAll(UserDefaults::standard());
    }

    // Settings changes reach the driver from the event loop.
    static void settle() { QCoreApplication::processEvents(); }

    template<class T>
    void set(const Prefs::Key<T> &key, const T &value)
    {
        Prefs::setValue(key, value);
        settle();
    }

    // The minutes and seconds count: the tests expect time() to leave out the hour, so 9:30:12
    // reads as 30 * 60 + 12 = 1812 seconds.
    FakeClock clock{QDateTime(QDate(2026, 1, 5), QTime(9, 30, 12), Qt::UTC)};
    bool reduceMotion = false;
    QObject island;
    // Declared after the clock, the flag and the island, so it would be destroyed before them even
    // without the reset in TearDown().
    std::unique_ptr<ShaderDriver> driver;
};

TEST_F(ShaderDriverTest, RunsWhenEverythingAllows)
{
    EXPECT_TRUE(driver->isRunning());
    EXPECT_TRUE(driver->look().enabled);
}

// Each of these alone stops the frames; undoing it starts them again.
TEST_F(ShaderDriverTest, EachConditionAloneStopsIt)
{
    const struct
    {
        const char *name;
        std::function<void()> stop;
        std::function<void()> undo;
    } conditions[] = {
        {"island hidden", [&] { driver->setIslandVisible(&island, false); },
         [&] { driver->setIslandVisible(&island, true); }},
        {"effect off", [&] { set(SettingsKeys::fennerwhiskShaderEnabled(), false); },
         [&] { set(SettingsKeys::fennerwhiskShaderEnabled(), true); }},
        {"motion reduced",
         [&] {
             reduceMotion = true;
             driver->reduceMotionChanged();
         },
         [&] {
             reduceMotion = false;
             driver->reduceMotionChanged();
         }},
        {"marquee paused", [&] { driver->setMarqueePaused(true); }, [&] { driver->setMarqueePaused(false); }},
        {"marquee suspended", [&] { driver->setMarqueeSuspended(true); }, [&] { driver->setMarqueeSuspended(false); }},
    };
    for (const auto &condition : conditions) {
        condition.stop();
        EXPECT_FALSE(driver->isRunning()) << condition.name;
        // The rows share one driver, so undo has to bring it back to running before the next row
        // starts.
        condition.undo();
        EXPECT_TRUE(driver->isRunning()) << condition.name;
    }
}

TEST_F(ShaderDriverTest, PausedAndSuspendedBothMustBeReleased)
{
    driver->setMarqueePaused(true);
    driver->setMarqueeSuspended(true);
    // Pausing and suspending are held apart: lifting the pause leaves the suspension in force.
    driver->setMarqueePaused(false);
    EXPECT_FALSE(driver->isRunning());
    driver->setMarqueeSuspended(false);
    EXPECT_TRUE(driver->isRunning());
}

TEST_F(ShaderDriverTest, RunsWhileAnyIslandIsVisible)
{
    QObject second;
    driver->setIslandVisible(&second, true);
    driver->setIslandVisible(&second, true); // counted once
    driver->setIslandVisible(&island, false);
    EXPECT_TRUE(driver->isRunning());
    // One hide has to outweigh the two shows above. If shows were counted, one would remain and
    // the driver would still run.
    driver->setIslandVisible(&second, false);
    EXPECT_FALSE(driver->isRunning());
    driver->setIslandVisible(&island, false); // already gone
    // Null must not enter the set of visible islands; counted as one, it would start the driver
    // here.
    driver->setIslandVisible(nullptr, true);
    EXPECT_FALSE(driver->isRunning());
}

TEST_F(ShaderDriverTest, DestroyedIslandLeavesByItself)
{
    // With the fixture's island out of the way, the short-lived one alone keeps the driver
    // running.
    driver->setIslandVisible(&island, false);
    {
        // Nothing hides this island; its destruction at the end of the scope has to take it out of
        // the driver's set.
        QObject shortLived;
        driver->setIslandVisible(&shortLived, true);
        EXPECT_TRUE(driver->isRunning());
    }
    EXPECT_FALSE(driver->isRunning());
}

TEST_F(ShaderDriverTest, StartingShowsTheWallClockAtOnce)
{
    driver->setIslandVisible(&island, false);
    const double stopped = driver->time();
    EXPECT_DOUBLE_EQ(stopped, 30 * 60 + 12);

    // While stopped, the picture stands still.
    clock.advance(10s);
    EXPECT_DOUBLE_EQ(driver->time(), stopped);

    // Released, it resumes where the wall clock is, not where it stopped.
    QSignalSpy frames(driver.get(), &ShaderDriver::frame);
    // No event loop runs between this call and the checks, so the one frame has to be emitted
    // inside the call, not by a later timer tick. The clock stands at 9:30:22 by now, hence 1822
    // and not 1812.
    driver->setIslandVisible(&island, true);
    EXPECT_EQ(frames.count(), 1);
    EXPECT_DOUBLE_EQ(driver->time(), 30 * 60 + 22);
}

TEST_F(ShaderDriverTest, TicksTakeTheirTimeFromTheClock)
{
    QSignalSpy frames(driver.get(), &ShaderDriver::frame);
    clock.advance(2500ms);
    // The wait runs on real time and ends at the first tick, while the fake clock has jumped 2.5 s
    // at once. The result of 12 + 2.5 = 14.5 seconds past the half hour therefore can't come from
    // adding up timer intervals.
    ASSERT_TRUE(frames.wait(5000));
    EXPECT_DOUBLE_EQ(driver->time(), 30 * 60 + 14.5);
}

// A stored setting, the rate the driver makes of it and the timer interval that follows.
struct RateCase
{
    qint64 setting;
    int rate;
    int intervalMs;
};

class ShaderDriverRateTest : public ShaderDriverTest, public testing::WithParamInterface<RateCase>
{ };

TEST_P(ShaderDriverRateTest, FollowsTheFrameRateSetting)
{
    set(SettingsKeys::fennerwhiskMarqueeFPS(), GetParam().setting);
    EXPECT_EQ(driver->frameRate(), GetParam().rate);
    ASSERT_TRUE(driver->isRunning());
    // The timer is found as a child object of the driver. If the driver gained a second QTimer
    // child, this could pick the wrong one.
    const auto *timer = driver->findChild<QTimer *>();
    ASSERT_NE(timer, nullptr);
    EXPECT_EQ(timer->interval(), GetParam().intervalMs);
    EXPECT_EQ(timer->timerType(), Qt::PreciseTimer);
}

// The rate is held between 15 and 30, and the interval is 1000 / rate rounded to the nearest
// millisecond: 10 becomes 15 and 66.7 gives 67, 24 stays and 41.7 gives 42, 120 becomes 30 and
// 33.3 gives 33.
INSTANTIATE_TEST_SUITE_P(Table, ShaderDriverRateTest,
                         testing::Values(RateCase{0, 15, 67}, RateCase{10, 15, 67}, RateCase{24, 24, 42},
                                         RateCase{60, 30, 33}, RateCase{120, 30, 33}));

TEST_F(ShaderDriverTest, UnreadableFrameRateSettingReadsAsTheDefault)
{
    set(SettingsKeys::fennerwhiskMarqueeFPS(), qint64(24));
    // Stored as text under the same name, past the typed key. The 24 set before it shows that the
    // driver goes to the default and does not keep the last readable rate.
    UserDefaults::standard().set(u"fast"_s, SettingsKeys::fennerwhiskMarqueeFPS().name());
    settle();
    EXPECT_EQ(driver->frameRate(), 30); // the default 60, held to 30
    EXPECT_TRUE(driver->isRunning());
}

TEST_F(ShaderDriverTest, ReportsEveryChangeOfTheLook)
{
    QSignalSpy changes(driver.get(), &ShaderDriver::lookChanged);
    set(SettingsKeys::fennerwhiskShaderStyle(), ShaderStyle::Rain);
    EXPECT_EQ(changes.count(), 1);
    EXPECT_EQ(driver->look().style, ShaderStyle::Rain);
    set(SettingsKeys::fennerwhiskShaderColor(), ShaderColor::Green);
    EXPECT_EQ(changes.count(), 2);
    EXPECT_EQ(driver->look().color, ShaderColor::Green);

    // Reduced motion changes the picture too, even though no frames run then.
    reduceMotion = true;
    driver->reduceMotionChanged();
    EXPECT_EQ(changes.count(), 3);
    EXPECT_TRUE(driver->reduceMotion());
    // Told again while the answer is still the same, the driver must not report a change.
    driver->reduceMotionChanged();
    EXPECT_EQ(changes.count(), 3);

    // The frame rate is no part of the picture.
    set(SettingsKeys::fennerwhiskMarqueeFPS(), qint64(20));
    EXPECT_EQ(changes.count(), 3);
}

TEST_F(ShaderDriverTest, SettingsWrittenJustBeforeItGoesAreHarmless)
{
    // Written without settle(), so the change is still on its way when the driver is destroyed.
    // The test has no expectations; it passes if neither the pending change nor the later one
    // touches the destroyed driver.
    Prefs::setValue(SettingsKeys::fennerwhiskShaderStyle(), ShaderStyle::Bolt);
    driver.reset();
    settle();
    Prefs::setValue(SettingsKeys::fennerwhiskShaderStyle(), ShaderStyle::Warp);
    settle();
}

TEST(ShaderDriver, WithoutAReduceMotionAnswerMotionIsNotReduced)
{
    Prefs::removeAll(UserDefaults::standard());
    Prefs::setValue(SettingsKeys::fennerwhiskShaderEnabled(), true);
    FakeClock clock;
    // The empty braces leave the driver without a callback to ask, which has to count as motion
    // not reduced.
    ShaderDriver driver({}, clock);
    QObject island;
    driver.setIslandVisible(&island, true);
    EXPECT_FALSE(driver.reduceMotion());
    EXPECT_TRUE(driver.isRunning());
    // Without the fixture, the test has to empty the shared store itself.
    Prefs::removeAll(UserDefaults::standard());
}

} // namespace
