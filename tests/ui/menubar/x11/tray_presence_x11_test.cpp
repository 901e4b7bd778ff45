// The pins as a real tray comes and goes on a real X server: the tray is this test's own, which
// takes and drops the system tray selection as a panel does when it starts and quits.
#include "ui/menubar/menu_bar_pin_controller.h"
#include "ui/menubar/pin_bar_host.h"
#include "ui/menubar/switching_status_host.h"
#include "ui/menubar/tray_presence.h"
#include "ui/x11/x11_connection.h"

#include "fake_system_tray.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QGuiApplication>
#include <QSignalSpy>
#include <QTest>

#include <xcb/xfixes.h>

#include <cstdlib>
#include <optional>
#include <utility>

using namespace Qt::StringLiterals;

namespace {

class TrayX11Test : public testing::Test
{
protected:
    void SetUp() override
    {
        if (QGuiApplication::platformName() != u"xcb"_s)
            GTEST_SKIP() << "no X server";
        ASSERT_TRUE(tray.isConnected());
    }

    FakeSystemTray tray;
};

struct AskedBefore
{
    const char *name;
    std::optional<std::pair<uint32_t, uint32_t>> xfixes; // a version asked on Qt's connection first
};

void PrintTo(const AskedBefore &c, std::ostream *os)
{
    *os << c.name;
}

class TrayX11Selection : public TrayX11Test, public testing::WithParamInterface<AskedBefore>
{
protected:
    // After the presence's set-up, a request of the newest XFixes the server and these headers
    // share still succeeds on Qt's connection: the version in force was not lowered.
    static void expectTheNewestXFixesServesQt()
    {
        // Asked on a connection of its own, so as not to change the version in force on Qt's.
        xcb_connection_t *probe = xcb_connect(nullptr, nullptr);
        ASSERT_EQ(xcb_connection_has_error(probe), 0);
        xcb_xfixes_query_version_reply_t *server = xcb_xfixes_query_version_reply(
            probe, xcb_xfixes_query_version(probe, XCB_XFIXES_MAJOR_VERSION, XCB_XFIXES_MINOR_VERSION), nullptr);
        const uint32_t major = server ? server->major_version : 0;
        std::free(server);
        xcb_disconnect(probe);
        if (major < 6) {
            ADD_FAILURE() << "the X server offers XFixes " << major << ", this test needs 6";
            return;
        }
        xcb_connection_t *connection = X11::qtConnection()->connection;
        xcb_generic_error_t *error = xcb_request_check(
            connection,
            xcb_xfixes_set_client_disconnect_mode_checked(connection, XCB_XFIXES_CLIENT_DISCONNECT_FLAGS_DEFAULT));
        EXPECT_EQ(error, nullptr) << "an XFixes 6 request failed with error " << int(error ? error->error_code : 0);
        std::free(error);
    }
};

// Whatever XFixes version was agreed on Qt's connection before (Qt asks for the newest its
// headers know), the presence agrees on one that serves it and follows the tray.
TEST_P(TrayX11Selection, FollowsTheTraySelection)
{
    if (const auto asked = GetParam().xfixes) {
        xcb_connection_t *connection = X11::qtConnection()->connection;
        std::free(xcb_xfixes_query_version_reply(
            connection, xcb_xfixes_query_version(connection, asked->first, asked->second), nullptr));
    }
    const std::unique_ptr<TrayPresence> presence = TrayPresence::forDesktop();
    EXPECT_FALSE(presence->isAvailable());
    expectTheNewestXFixesServesQt();
    QSignalSpy changes(presence.get(), &TrayPresence::availabilityChanged);

    ASSERT_TRUE(tray.take());
    ASSERT_TRUE(changes.wait(5000));
    EXPECT_TRUE(presence->isAvailable());

    tray.drop();
    ASSERT_TRUE(changes.wait(5000));
    EXPECT_FALSE(presence->isAvailable());

    ASSERT_TRUE(tray.take());
    ASSERT_TRUE(changes.wait(5000));
    EXPECT_TRUE(presence->isAvailable());
    EXPECT_EQ(changes.count(), 3);
    tray.drop();
    ASSERT_TRUE(changes.wait(5000));
}

INSTANTIATE_TEST_SUITE_P(Versions, TrayX11Selection,
                         testing::Values(AskedBefore{"qtsOwn", std::nullopt}, AskedBefore{"theLeastItNeeds", {{2, 0}}},
                                         AskedBefore{"theNewest",
                                                     {{XCB_XFIXES_MAJOR_VERSION, XCB_XFIXES_MINOR_VERSION}}}),
                         [](const auto &testCase) { return std::string(testCase.param.name); });

// A pin in the tray; the tray quits and the pin shows in the bar, title and all; a tray starts
// and the pin docks in it again while the bar goes.
TEST_F(TrayX11Test, PinsMoveToTheBarAndBackAsTheTrayGoesAndReturns)
{
    ASSERT_TRUE(tray.take());
    QSignalSpy docked(&tray, &FakeSystemTray::dockRequested);
    const std::unique_ptr<StatusItemHost> made = MenuBarPinController::platformHost();
    auto *host = dynamic_cast<SwitchingStatusHost *>(made.get());
    ASSERT_NE(host, nullptr);
    EXPECT_TRUE(host->inTray());
    host->createItem(u"BTC"_s, std::nullopt, u"Fennerwhisk — BTC"_s);
    host->setTitle(u"BTC"_s, {u"BTC"_s, u"$97,000"_s, u"+1.2%"_s, true, true, false});
    ASSERT_TRUE(docked.wait(5000));

    tray.drop();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !host->inTray(); }, 5000));
    auto *bar = dynamic_cast<PinBarHost *>(host->current());
    ASSERT_NE(bar, nullptr);
    ASSERT_NE(bar->button(u"BTC"_s), nullptr);
    EXPECT_EQ(bar->button(u"BTC"_s)->accessibleName(), u"BTC $97,000 +1.2%"_s);
    EXPECT_TRUE(bar->bar()->isVisible());

    docked.clear();
    ASSERT_TRUE(tray.take());
    ASSERT_TRUE(docked.wait(5000));
    EXPECT_TRUE(host->inTray());
    tray.drop();
}

} // namespace
