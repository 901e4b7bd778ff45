/*
 * Checks the two clocks that timers and waits run on. FakeClock moves only when a test calls
 * advance(), which runs the callbacks and resumes the sleepers that fall due on the way. The
 * system clock needs a running event loop instead, so its tests wait with qWaitFor.
 */
#include "core/platform/clock.h"

#include "fake_clock.h"
#include "qt_printers.h"

#include <gtest/gtest.h>

#include <QCoro/QCoroTask>
#include <QSignalSpy>
#include <QTest>

using namespace std::chrono_literals;

namespace {

TEST(FakeClock, RunsDueCallbacksInTimeOrderAtTheirDueTimes)
{
    FakeClock clock;
    const auto start = clock.wallNow();
    std::vector<std::pair<int, qint64>> runs;
    clock.singleShot(30ms, nullptr, [&] { runs.emplace_back(3, start.msecsTo(clock.wallNow())); });
    // The inner shot is set at 10 ms, while advance(25ms) is still running, and is due at 15 ms.
    // It must run within that same advance and read its own due time, not 25.
    clock.singleShot(10ms, nullptr, [&] {
        runs.emplace_back(1, start.msecsTo(clock.wallNow()));
        clock.singleShot(5ms, nullptr, [&] { runs.emplace_back(2, start.msecsTo(clock.wallNow())); });
    });
    // Due at 20 ms, inside the first advance, so a cancel that failed would show up as 99.
    auto cancelled = clock.singleShot(20ms, nullptr, [&] { runs.emplace_back(99, 0); });
    cancelled.cancel();
    clock.advance(25ms);
    EXPECT_EQ(runs, (std::vector<std::pair<int, qint64>>{{1, 10}, {2, 15}}));
    clock.advance(5ms);
    EXPECT_EQ(runs.back(), (std::pair<int, qint64>{3, 30}));
    EXPECT_EQ(clock.monotonicNow(), 30ms);
}

TEST(FakeClock, DroppedContextSilencesItsCallbacks)
{
    FakeClock clock;
    int runs = 0;
    auto context = std::make_unique<QObject>();
    clock.singleShot(1ms, context.get(), [&] { ++runs; });
    context.reset();
    clock.advance(2ms);
    EXPECT_EQ(runs, 0);
}

TEST(FakeClock, SleepResumesWhenTimeAdvances)
{
    FakeClock clock;
    bool woke = false;
    auto sleeper = [&]() -> QCoro::Task<> {
        co_await clock.sleep(30s);
        woke = true;
    };
    // A QCoro task starts at once, so the sleep is already pending when time moves. The lambda
    // must outlive the task, since the coroutine reaches its captures through it.
    auto task = sleeper();
    clock.advance(29s);
    EXPECT_FALSE(woke);
    clock.advance(1s);
    EXPECT_TRUE(woke);
}

TEST(Clock, StartOfLocalDayFollowsTheZoneAcrossDaylightSaving)
{
    // Berlin's clocks go forward that morning. Noon is at UTC+2 but midnight was still at UTC+1,
    // hence 23:00 UTC; using noon's offset would give 22:00.
    FakeClock clock(QDateTime(QDate(2026, 3, 29), QTime(12, 0), Qt::UTC), QTimeZone("Europe/Berlin"));
    const QDateTime midnight = clock.startOfLocalDay(clock.wallNow());
    EXPECT_EQ(midnight.toUTC(), QDateTime(QDate(2026, 3, 28), QTime(23, 0), Qt::UTC));
    clock.setTimeZone(QTimeZone("America/Sao_Paulo"));
    EXPECT_EQ(clock.startOfLocalDay(QDateTime(QDate(2026, 7, 1), QTime(12, 0), Qt::UTC)).toUTC(),
              QDateTime(QDate(2026, 7, 1), QTime(3, 0), Qt::UTC));
}

TEST(SystemClock, SingleShotRunsFromTheEventLoop)
{
    bool ran = false;
    Clock::system().singleShot(1ms, nullptr, [&] { ran = true; });
    EXPECT_FALSE(ran);
    EXPECT_TRUE(QTest::qWaitFor([&] { return ran; }, 1000));
}

// The monotonic clock measures cool-downs and silences: it must move with the timers that end
// them, and never back.
TEST(SystemClock, MonotonicTimeKeepsPaceWithTheTimersAndNeverGoesBack)
{
    Clock &clock = Clock::system();
    const std::chrono::milliseconds start = clock.monotonicNow();
    std::chrono::milliseconds previous = start;
    bool ordered = true;
    bool ran = false;
    clock.singleShot(50ms, nullptr, [&] { ran = true; });
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            const std::chrono::milliseconds now = clock.monotonicNow();
            ordered = ordered && now >= previous;
            previous = now;
            return ran;
        },
        5000));
    EXPECT_TRUE(ordered);
    const std::chrono::milliseconds elapsed = clock.monotonicNow() - start;
    // The lower bound leaves 10 ms of slack under the 50 ms timer.
    EXPECT_GE(elapsed, 40ms);
    EXPECT_LT(elapsed, 5s);
}

} // namespace
