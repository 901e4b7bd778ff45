// The full-screen observer against a real X server, with the test playing the window manager
// and the other programs.
#include "ui/input/fullscreen_observer.h"

#include "fake_clock.h"
#include "qt_printers.h"
#include "x11_client.h"

#include <QTest>
#include <QWindow>

using namespace std::chrono_literals;
using FullscreenDetect::WindowType;

namespace {

// The size the X server under test must have: the snapshot's screen list is compared with it, and
// windows meant to cover the screen take their geometry from it.
const QRect screen(0, 0, 1920, 1080);

// your_event_mask holds what the asking client selected, not what all clients did, so the answer
// depends on the connection passed in. A failed request reads as 0, the same as nothing selected.
uint32_t selectedEvents(xcb_connection_t *connection, xcb_window_t window)
{
    const X11::Reply<xcb_get_window_attributes_reply_t> attributes(
        xcb_get_window_attributes_reply(connection, xcb_get_window_attributes(connection, window), nullptr));
    return attributes ? attributes->your_event_mask : 0;
}

using X11WindowListTest = X11Test;

TEST_F(X11WindowListTest, SnapshotReadsWhatTheWindowManagerSays)
{
    X11Client x;
    const xcb_window_t editor = x.createWindow(QRect(100, 100, 400, 300), "Gedit");
    x.setCardinals(editor, "_NET_FRAME_EXTENTS", {2, 3, 20, 4}); // left, right, top, bottom
    x.setCardinals(editor, "_NET_WM_DESKTOP", {1});
    const xcb_window_t player = x.createWindow(QRect(0, 0, 640, 360), "vlc");
    // The full-screen state stands second on purpose: reading just the first atom of the list
    // would miss it.
    x.setAtoms(player, "_NET_WM_STATE", {"_NET_WM_STATE_ABOVE", "_NET_WM_STATE_FULLSCREEN"});
    x.setAtoms(player, "_NET_WM_WINDOW_TYPE", {"_NET_WM_WINDOW_TYPE_DOCK", "_NET_WM_WINDOW_TYPE_NORMAL"});
    const xcb_window_t minimised = x.createWindow(QRect(0, 0, 100, 100), "Gimp");
    x.setAtoms(minimised, "_NET_WM_STATE", {"_NET_WM_STATE_HIDDEN"});
    const xcb_window_t unmapped = x.createWindow(QRect(0, 0, 100, 100), "Gimp");
    xcb_unmap_window(x.connection(), unmapped);
    // A window that has gone since the window manager listed it.
    const xcb_window_t gone = x.createWindow(QRect(0, 0, 100, 100), "Gone");
    xcb_destroy_window(x.connection(), gone);
    // The order here is the order of snapshot.stacking, so the indices 0 to 4 below follow it. The
    // destroyed window is listed too, as a list read just before a window closes would have it.
    x.setStacking({editor, player, minimised, unmapped, gone});
    x.setCardinals(x.root(), "_NET_CURRENT_DESKTOP", {1});
    x.setActive(player);

    X11WindowList list;
    const FullscreenDetect::Snapshot snapshot = list.snapshot();
    ASSERT_EQ(snapshot.stacking.size(), 5);
    const auto &editorInfo = snapshot.stacking.at(0);
    EXPECT_EQ(editorInfo.wmClass, u"Gedit");
    // The window is 400x300 at (100, 100). Left 2 and top 20 move the corner to (98, 80); the
    // width becomes 2 + 400 + 3 = 405 and the height 20 + 300 + 4 = 324.
    EXPECT_EQ(editorInfo.frame, QRect(98, 80, 405, 324)) << "the frame extents lie around the window";
    EXPECT_EQ(editorInfo.desktop, 1u);
    EXPECT_EQ(editorInfo.type, WindowType::Normal);
    EXPECT_FALSE(editorInfo.fullscreenState);
    EXPECT_FALSE(editorInfo.hidden);
    EXPECT_FALSE(editorInfo.ours);

    const auto &playerInfo = snapshot.stacking.at(1);
    EXPECT_TRUE(playerInfo.fullscreenState);
    EXPECT_EQ(playerInfo.type, WindowType::Dock) << "the first type listed decides";
    // The player never got a desktop property. That has to stay distinct from desktop 0, which is
    // a real desktop.
    EXPECT_EQ(playerInfo.desktop, std::nullopt);
    EXPECT_EQ(playerInfo.frame, QRect(0, 0, 640, 360));

    EXPECT_TRUE(snapshot.stacking.at(2).hidden) << "minimised";
    EXPECT_TRUE(snapshot.stacking.at(3).hidden) << "unmapped";
    // A window that can no longer be queried keeps its place in the list, marked hidden and
    // without a class, rather than failing the whole snapshot.
    EXPECT_TRUE(snapshot.stacking.at(4).hidden) << "gone";
    EXPECT_TRUE(snapshot.stacking.at(4).wmClass.isEmpty());

    EXPECT_EQ(snapshot.currentDesktop, 1u);
    EXPECT_EQ(snapshot.activeClass, u"vlc");
    EXPECT_EQ(snapshot.screens, QList<QRect>{screen});
}

TEST_F(X11WindowListTest, WithoutAWindowManagerNothingIsListed)
{
    X11Client x;
    x.createWindow(screen, "Gedit");
    // The window exists and covers the screen, but no stacking list, desktop or active window was
    // set on the root, so the snapshot has nothing to go by.
    const FullscreenDetect::Snapshot snapshot = X11WindowList().snapshot();
    EXPECT_TRUE(snapshot.stacking.isEmpty());
    EXPECT_EQ(snapshot.currentDesktop, std::nullopt);
    EXPECT_TRUE(snapshot.activeClass.isEmpty());
}

// Selecting events replaces a client's whole mask on a window: the property-change bit must
// be added to what Qt selected on the root, never put in its place.
TEST_F(X11WindowListTest, WatchingKeepsQtsRootEvents)
{
    const auto qt = X11::qtConnection();
    // Read before watch() runs, since afterwards Qt's own selection could not be told from the
    // added bit.
    const uint32_t before = selectedEvents(qt->connection, qt->root);
    ASSERT_NE(before, 0u) << "Qt selects events on the root";

    X11WindowList list;
    list.watch([] {});
    EXPECT_EQ(selectedEvents(qt->connection, qt->root), before | XCB_EVENT_MASK_PROPERTY_CHANGE);

    // The same on a mask without the bit, on a client of the test's own.
    X11Client x;
    // Qt's mask may already hold the property-change bit, in which case the check above would pass
    // with nothing added. This mask surely lacks it.
    const uint32_t own = XCB_EVENT_MASK_STRUCTURE_NOTIFY | XCB_EVENT_MASK_FOCUS_CHANGE;
    xcb_change_window_attributes(x.connection(), x.root(), XCB_CW_EVENT_MASK, &own);
    ASSERT_TRUE(X11::addEventMask(x.connection(), x.root(), XCB_EVENT_MASK_PROPERTY_CHANGE));
    EXPECT_EQ(selectedEvents(x.connection(), x.root()), own | XCB_EVENT_MASK_PROPERTY_CHANGE);
}

using FullscreenObserverX11 = X11Test;

// The observer's own poll never runs here (its clock stands still), so only the change of the
// active window can make it look again.
TEST_F(FullscreenObserverX11, DetectsAFullScreenPlayerWhenTheActiveWindowChanges)
{
    X11Client x;
    FakeClock clock;
    FullscreenObserver observer(clock, std::make_unique<X11WindowList>());
    observer.start();
    EXPECT_FALSE(observer.anyAppFullscreen());

    const xcb_window_t player = x.createWindow(QRect(100, 100, 640, 360), "vlc");
    x.setAtoms(player, "_NET_WM_STATE", {"_NET_WM_STATE_FULLSCREEN"});
    x.setStacking({player});
    x.setActive(player);
    EXPECT_TRUE(QTest::qWaitFor([&] {
        // Advancing by zero never reaches the poll interval, while qWaitFor runs the event loop
        // that delivers the X events.
        clock.advance(0ms);
        return observer.anyAppFullscreen();
    }));
    EXPECT_TRUE(observer.fullscreenIsMedia());

    // Switching to a desktop without it.
    x.setCardinals(player, "_NET_WM_DESKTOP", {0});
    // The player keeps its full-screen state but sits on desktop 0 while desktop 1 is shown, so it
    // no longer counts.
    x.setCardinals(x.root(), "_NET_CURRENT_DESKTOP", {1});
    EXPECT_TRUE(QTest::qWaitFor([&] {
        clock.advance(0ms);
        return !observer.anyAppFullscreen();
    }));
}

TEST_F(FullscreenObserverX11, WindowCoveringTheScreenWithoutTheState)
{
    X11Client x;
    const xcb_window_t editor = x.createWindow(screen, "Gedit");
    x.setStacking({editor});
    x.setActive(editor);
    FakeClock clock;
    FullscreenObserver observer(clock, std::make_unique<X11WindowList>());
    // The window is in place before start() and the clock is never advanced, so start() itself has
    // to take the first look. Geometry alone decides here, as no state was set.
    observer.start();
    EXPECT_TRUE(observer.anyAppFullscreen());
    EXPECT_FALSE(observer.fullscreenIsMedia());
}

TEST_F(FullscreenObserverX11, OwnWindowsAreNeverFullScreen)
{
    QWindow strip;
    strip.setGeometry(screen);
    strip.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&strip));

    X11Client x;
    // Our window covers the whole screen and is the only one listed, so nothing but its being ours
    // can keep the answer false.
    x.setStacking({xcb_window_t(strip.winId())});
    FakeClock clock;
    FullscreenObserver observer(clock, std::make_unique<X11WindowList>());
    observer.start();
    EXPECT_FALSE(observer.anyAppFullscreen());

    const xcb_window_t browser = x.createWindow(screen, "firefox");
    x.setStacking({browser, xcb_window_t(strip.winId())});
    // The active window does not change in this test, so a full poll interval has to pass before
    // the observer looks again.
    clock.advance(FullscreenObserver::pollInterval);
    EXPECT_TRUE(observer.anyAppFullscreen()) << "the browser below our window";
    EXPECT_TRUE(observer.fullscreenIsMedia());
}

} // namespace
