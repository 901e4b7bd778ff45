// The watchdog that bounds the teardown after the quit, to the process's very end: a teardown
// that overruns ends with the exit code and a note that says only what is known, a setting
// changed after the quit began is on disk all the same, and an ordinary teardown is left alone.
#include "ui/app/exit_watchdog.h"

#include "core/platform/property_list.h"
#include "core/platform/user_defaults.h"

#include <QElapsedTimer>
#include <QFile>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

// The death test forks this process; the child ends in _exit, by the watchdog or not at all.
TEST(ExitWatchdogDeathTest, EndsAnOverrunningTeardownWithTheSettingsWritten)
{
    const QString file = UserDefaults::standard().filePath();
    const QString key = u"fennerwhiskExitWatchdogProbe"_s;
    EXPECT_EXIT(
        {
            // A change after aboutToQuit: its write waits for an event loop that never runs again.
            UserDefaults::standard().set(u"changed during teardown"_s, key);
            ExitWatchdog watchdog;
            watchdog.arm(3, 20ms);
            std::this_thread::sleep_for(30s); // a teardown that hangs
            std::_Exit(0);
        },
        testing::ExitedWithCode(3), "fennerwhisk: teardown took over 0\\.02 s; ending now");

    QFile stored(file);
    ASSERT_TRUE(stored.open(QIODevice::ReadOnly)) << "the settings were never written";
    const PropertyList::ParseResult parsed = PropertyList::parse(stored.readAll());
    ASSERT_TRUE(parsed.value) << parsed.error.toStdString();
    EXPECT_EQ(parsed.value->value(key), QVariant(u"changed during teardown"_s));
}

// What stands in for a destructor that runs after main has returned and never ends: the HTTP
// transfer thread's end, waiting for libcurl in an open() that never returns.
struct HangsInStaticDestruction
{
    ~HangsInStaticDestruction() { std::this_thread::sleep_for(30s); }
};

TEST(ExitWatchdogDeathTest, WatchesTheTeardownAfterMainHasReturned)
{
    EXPECT_EXIT(
        {
            static const HangsInStaticDestruction hangs;
            {
                ExitWatchdog watchdog;
                watchdog.arm(3, 20ms);
            } // main's scope ends, taking the watchdog with it
            std::exit(0);
        },
        testing::ExitedWithCode(3), "fennerwhisk: teardown took over 0\\.02 s; ending now");
}

// The child runs a whole ordinary teardown, static destruction included. A forked copy of this
// process would run the destructors of what earlier tests started (a D-Bus connection's thread)
// without their threads, which a fork leaves behind, and wait for them for ever; a child started
// afresh runs this test alone, as a program ends.
TEST(ExitWatchdogDeathTest, AnOrdinaryTeardownEndsWithItsOwnCodeWithoutWaiting)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    QElapsedTimer timer;
    timer.start();
    EXPECT_EXIT(
        {
            {
                ExitWatchdog watchdog;
                watchdog.arm(3, 60s);
            }
            std::exit(7);
        },
        testing::ExitedWithCode(7), "");
    // Not held for the grace period.
    EXPECT_LT(timer.elapsed(), 10'000);
}

} // namespace
