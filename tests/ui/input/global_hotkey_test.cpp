// The global hotkey where there is no X server (the tests' offscreen platform), and
// `fennerwhisk --toggle` with the D-Bus method behind it.
#include "ui/input/global_hotkey.h"

#include "fake_input.h"
#include "log_capture.h"
#include "private_session_bus.h"
#include "qt_printers.h"

#include <QCommandLineParser>
#include <QDBusConnectionInterface>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <future>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

// The category the hotkey logs under; the capture sees nothing if the two differ.
constexpr char hotkeyCategory[] = "com.caldrumwerk.fennerwhisk.launch";

TEST(GlobalHotkeyOffX, UnavailableAndSaysWhatToBindInstead)
{
    LogCapture log(hotkeyCategory);
    int toggles = 0;
    // Made through the factory, so the test gets whatever implementation the platform calls for,
    // here one without an X server.
    const auto hotkey = GlobalHotkey::create([&] { ++toggles; });
    QSignalSpy statuses(hotkey.get(), &GlobalHotkey::statusChanged);
    EXPECT_EQ(hotkey->status(), GlobalHotkey::Status::Off);

    hotkey->enable();
    EXPECT_EQ(hotkey->status(), GlobalHotkey::Status::Unavailable);
    hotkey->enable(); // as on every activation of the application
    // Off to Unavailable is the only change. The second enable() finds the same status and must
    // stay silent.
    EXPECT_EQ(statuses.size(), 1);
    ASSERT_EQ(log.lines().size(), 1) << "said once, not on every activation";
    EXPECT_TRUE(log.lines().first().contains(u"fennerwhisk --toggle"_s)) << log.lines().first().toStdString();

    // Unavailable is not final: disabling still returns to Off.
    hotkey->disable();
    EXPECT_EQ(hotkey->status(), GlobalHotkey::Status::Off);
    EXPECT_EQ(toggles, 0);
}

TEST(FakeGlobalHotkey, PressesReachOnToggleOnlyWhileRegistered)
{
    int toggles = 0;
    FakeGlobalHotkey hotkey([&] { ++toggles; });
    // Dropped, because the status is still Off before the first enable().
    hotkey.press();
    hotkey.enable();
    hotkey.press();
    EXPECT_EQ(toggles, 0) << "on a later turn of the event loop";
    EXPECT_TRUE(QTest::qWaitFor([&] { return toggles == 1; }));

    hotkey.statusOnEnable = GlobalHotkey::Status::Taken;
    // The fake reads statusOnEnable only inside enable(), so the new status shows after switching
    // it off and on again.
    hotkey.disable();
    hotkey.enable();
    EXPECT_EQ(hotkey.status(), GlobalHotkey::Status::Taken);
    hotkey.press();
    // Gives a wrongly queued toggle the chance to run; without this turn of the loop the count
    // below would hold in any case.
    QCoreApplication::processEvents();
    EXPECT_EQ(toggles, 1);
}

TEST(ToggleRequest, CommandLineOption)
{
    QCommandLineParser parser;
    const QCommandLineOption toggle = ToggleRequest::option();
    parser.addOption(toggle);
    // The first entry stands for the program's name and is skipped. parse() reports a bad option
    // by its return value, where process() would end the test program.
    ASSERT_TRUE(parser.parse({u"fennerwhisk"_s, u"--toggle"_s}));
    EXPECT_TRUE(parser.isSet(toggle));
    EXPECT_EQ(toggle.names(), QStringList{u"toggle"_s});
    EXPECT_TRUE(toggle.valueName().isEmpty()) << "a flag, without a value";
}

class ToggleOverDBus : public testing::Test
{
protected:
    void SetUp() override
    {
        // Skipping rather than failing, as a machine without a usable bus daemon says nothing
        // about the toggle.
        if (!bus.isRunning())
            GTEST_SKIP() << "no private bus: " << bus.errorString().toStdString();
    }

    // Sends from another thread, as another process would, so that this thread's event loop
    // can answer.
    QString sendFromElsewhere()
    {
        const QDBusConnection sender = bus.connect();
        auto reply = std::async(std::launch::async, [sender] { return ToggleRequest::send(sender); });
        // Waiting this way keeps the event loop turning so the service can answer. Blocking on the
        // future at once would hold up the very thread that has to reply. The limit is ten
        // seconds.
        EXPECT_TRUE(QTest::qWaitFor([&] { return reply.wait_for(0s) == std::future_status::ready; }, 10000));
        return reply.get();
    }

    PrivateSessionBus bus;
};

TEST_F(ToggleOverDBus, ReachesTheRunningInstance)
{
    int toggles = 0;
    ToggleService service([&] { ++toggles; });
    ASSERT_TRUE(service.registerOn(bus.connect()));

    // An empty message means success; any other text is what the user is told.
    EXPECT_EQ(sendFromElsewhere(), QString());
    // No further waiting is needed: the reply comes only after the handler has run.
    EXPECT_EQ(toggles, 1);
    EXPECT_EQ(sendFromElsewhere(), QString());
    EXPECT_EQ(toggles, 2);
}

TEST_F(ToggleOverDBus, NotRunning)
{
    // Sent straight from this thread, since no service here needs its event loop to answer.
    EXPECT_EQ(ToggleRequest::send(bus.connect()), u"Fennerwhisk is not running."_s);
}

TEST_F(ToggleOverDBus, NoSessionBus)
{
    EXPECT_EQ(ToggleRequest::send(PrivateSessionBus::unreachable()),
              u"Couldn't reach Fennerwhisk: no D-Bus session bus."_s);
}

// Something else holds the name and knows no such method: a message, not a success.
TEST_F(ToggleOverDBus, ImpostorWithoutTheMethod)
{
    QDBusConnection impostor = bus.connect();
    // Holds the name but registers no object, so the call reaches a live connection and still
    // fails.
    ASSERT_TRUE(impostor.registerService(ToggleRequest::serviceName()));
    const QString message = sendFromElsewhere();
    // Only the fixed beginning is compared; the detail after it is not pinned.
    EXPECT_TRUE(message.startsWith(u"Couldn't reach Fennerwhisk: "_s)) << message.toStdString();
}

TEST_F(ToggleOverDBus, SecondInstanceCannotTakeTheName)
{
    int firstToggles = 0;
    int secondToggles = 0;
    ToggleService first([&] { ++firstToggles; });
    ToggleService second([&] { ++secondToggles; });
    ASSERT_TRUE(first.registerOn(bus.connect()));
    // A connection of its own, as a second process would have, and kept so it can be inspected
    // after the refusal.
    const QDBusConnection secondConnection = bus.connect();
    EXPECT_FALSE(second.registerOn(secondConnection));
    // When the name is refused, the object has to be taken back as well, so the order of
    // registering inside registerOn() may change but not this result.
    EXPECT_EQ(secondConnection.objectRegisteredAt(ToggleRequest::objectPath()), nullptr) << "nothing left registered";

    EXPECT_EQ(sendFromElsewhere(), QString());
    EXPECT_EQ(firstToggles, 1);
    EXPECT_EQ(secondToggles, 0);
}

TEST(ToggleService, NoBusNoRegistration)
{
    ToggleService service([] {});
    // Without a bus, registration reports failure to the caller through its result.
    EXPECT_FALSE(service.registerOn(PrivateSessionBus::unreachable()));
}

} // namespace
