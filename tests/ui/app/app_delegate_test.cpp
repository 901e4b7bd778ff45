/*
 * Drives an application delegate with a made-up screen list and checks how many panels it builds,
 * when the open panel collapses and when panels stay hidden. The fixture hands the delegate a
 * callback that reads its `screens` list, so a test edits the list and then calls
 * `rebuildPanels()` to put the change into effect. Pointer and click positions go straight into
 * the delegate's handlers, and the outcome is read back from its expansion state. Preferences and
 * the settings window are shared across tests, so the fixture resets them around each one.
 */
#include "ui/app/app_delegate.h"

#include "core/models/settings_keys.h"
#include "core/prefs/key.h"
#include "ui/app/single_instance.h"
#include "ui/app/window_controllers.h"
#include "ui/input/fullscreen_observer.h"
#include "ui/notch/host_panel.h"

#include "../input/fake_input.h"
#include "fake_clock.h"

#include <QApplication>
#include <QMenu>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <tuple>

using namespace Qt::StringLiterals;

namespace {

ScreenInfo screen(const QString &id, QRectF frame)
{
    ScreenInfo info;
    info.id = id;
    info.frame = frame;
    info.availableFrame = frame;
    // Derived from the id, so two screens made with the same id also share this key: "DP-1" gives
    // "KEY-DP-1".
    info.stableKey = u"KEY-"_s + id;
    return info;
}

struct ToggleCase
{
    bool expanded;
    bool pinned;
    bool expandedAfter;
    bool pinnedAfter;
};

class ExpansionToggle : public testing::TestWithParam<ToggleCase>
{ };

TEST_P(ExpansionToggle, OpensAndPinsOrClosesAPinnedPanel)
{
    Expansion expansion;
    expansion.setExpanded(GetParam().expanded);
    expansion.setPinned(GetParam().pinned);
    expansion.togglePinned();
    EXPECT_EQ(expansion.expanded(), GetParam().expandedAfter);
    EXPECT_EQ(expansion.pinned(), GetParam().pinnedAfter);
}

// Only the expanded and pinned pair closes; the other three states end expanded and pinned. The
// last row, pinned but not expanded, shows that the pin alone does not count as open.
INSTANTIATE_TEST_SUITE_P(Table, ExpansionToggle,
                         testing::Values(ToggleCase{false, false, true, true}, ToggleCase{true, false, true, true},
                                         ToggleCase{true, true, false, false}, ToggleCase{false, true, true, true}));

class AppDelegateTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // The delegate is a member, so it is already constructed when this runs; the tests set
        // their preferences after this point.
        Prefs::removeAll(UserDefaults::standard());
        delegate.setScreenSource([this] { return screens; });
    }
    void TearDown() override
    {
        delegate.applicationWillTerminate();
        // Without a tray the delegate opens the settings; left open, the window would lie
        // under the next test's pointer.
        if (QWidget *settings = SettingsWindowController::shared().window())
            settings->close();
        Prefs::removeAll(UserDefaults::standard());
    }

    // Declared before the delegate, and so destroyed after it, because the screen source reads
    // this list through the fixture. The two screens sit side by side, the second starting at x
    // 1920 where the first ends.
    QList<ScreenInfo> screens{screen(u"DP-1"_s, {0, 0, 1920, 1080}), screen(u"DP-2"_s, {1920, 0, 1280, 800})};
    SingleInstance instance;
    AppDelegate delegate{instance};
};

TEST_F(AppDelegateTest, OnePanelPerScreenKeptAcrossRebuilds)
{
    screens.append(screen(u"DP-1"_s, {0, 1080, 800, 600})); // the same id again: the first wins
    delegate.rebuildPanels();
    EXPECT_EQ(delegate.panelCount(), 2);

    // The first removal drops the repeated DP-1 and the second drops DP-2, which leaves the
    // original DP-1.
    screens.removeLast();
    screens.removeLast();
    delegate.rebuildPanels();
    EXPECT_EQ(delegate.panelCount(), 1);
}

TEST_F(AppDelegateTest, WithoutIslandsNoScreenQualifies)
{
    Prefs::setValue(SettingsKeys::fennerwhiskFullNotchEnabled(), false);
    delegate.rebuildPanels();
    EXPECT_EQ(delegate.panelCount(), 0);
}

TEST_F(AppDelegateTest, PointerLeavingBeyondTheMarginCollapses)
{
    screens.removeLast();
    delegate.rebuildPanels();
    delegate.expansion().setExpanded(true);
    // The panel spans x 643…1277 and y 0…32 on the first screen, collapsed.
    delegate.handleGlobalMouseMove({1280, 36});
    // The point (1280, 36) is 3 pixels right of the panel and 4 below it; x 1300 in the next move
    // is 23 pixels out.
    EXPECT_TRUE(delegate.expansion().expanded()) << "within 8 pixels of the panel";
    delegate.handleGlobalMouseMove({1300, 40});
    EXPECT_FALSE(delegate.expansion().expanded());
}

TEST_F(AppDelegateTest, PinnedPanelIgnoresThePointerButNotAClickOutside)
{
    screens.removeLast();
    delegate.rebuildPanels();
    delegate.expansion().togglePinned();
    delegate.handleGlobalMouseMove({100, 500});
    EXPECT_TRUE(delegate.expansion().expanded());
    delegate.handleClickOutside({700, 10});
    EXPECT_TRUE(delegate.expansion().expanded()) << "a click on the panel itself";
    delegate.handleClickOutside({100, 500});
    EXPECT_FALSE(delegate.expansion().expanded());
    EXPECT_FALSE(delegate.expansion().pinned());
}

// The program's own windows away from the panel: a settings or chart window, or the strip's
// context menu opened near the edge of the screen. Each lies at x 100…400, y 300…500 (the
// offscreen platform's screen is 800 × 600).
enum class OwnWindow { Window, ContextMenu };
enum class Gesture { Move, Click };

// Returns the window already shown. Both kinds cover the same rectangle, so one test point serves
// for either. The menu is opened with `popup()`, which returns at once, where `exec()` would block
// the test.
std::unique_ptr<QWidget> openOwnWindow(OwnWindow kind)
{
    if (kind == OwnWindow::ContextMenu) {
        auto menu = std::make_unique<QMenu>();
        menu->addAction(u"Open Settings…"_s);
        menu->setFixedSize(300, 200);
        menu->popup({100, 300});
        return menu;
    }
    auto window = std::make_unique<QWidget>(nullptr, Qt::Window);
    window->setGeometry(100, 300, 300, 200);
    window->show();
    return window;
}

using OwnWindowCase = std::tuple<OwnWindow, bool, Gesture>;

// Builds names such as "ContextMenuPinnedClick". GoogleTest needs them unique and free of spaces
// and punctuation.
std::string ownWindowCaseName(const testing::TestParamInfo<OwnWindowCase> &info)
{
    const auto &[kind, pinned, gesture] = info.param;
    return std::string(kind == OwnWindow::Window ? "Window" : "ContextMenu") + (pinned ? "Pinned" : "Open") +
        (gesture == Gesture::Move ? "Move" : "Click");
}

// Takes the parameter through `WithParamInterface` because the fixture already derives from
// `testing::Test`; `TestWithParam` would bring in a second copy of that base.
class OverOwnWindows : public AppDelegateTest, public testing::WithParamInterface<OwnWindowCase>
{ };

TEST_P(OverOwnWindows, LeaveTheOpenPanelOpenUntilTheyAreGone)
{
    const auto [kind, pinned, gesture] = GetParam();
    screens.removeLast();
    delegate.rebuildPanels();
    delegate.expansion().setExpanded(true);
    delegate.expansion().setPinned(pinned);
    // The middle of the window's rectangle and well below the panel, so what keeps the panel open
    // is the window, not the margin.
    const QPointF over(250, 400);
    const std::function<void()> act = [&] {
        if (gesture == Gesture::Move)
            delegate.handleGlobalMouseMove(over);
        else
            delegate.handleClickOutside(over);
    };

    std::unique_ptr<QWidget> window = openOwnWindow(kind);
    ASSERT_TRUE(window->isVisible());
    act();
    EXPECT_TRUE(delegate.expansion().expanded());
    EXPECT_EQ(delegate.expansion().pinned(), pinned);

    // The same place with the window gone belongs to another program.
    window.reset();
    act();
    // A click outside closes even a pinned panel, while a move closes an unpinned one. Pinned with
    // Move is therefore the one combination that stays expanded here.
    const bool collapses = gesture == Gesture::Click || !pinned;
    EXPECT_EQ(delegate.expansion().expanded(), !collapses);
}

INSTANTIATE_TEST_SUITE_P(Table, OverOwnWindows,
                         testing::Combine(testing::Values(OwnWindow::Window, OwnWindow::ContextMenu), testing::Bool(),
                                          testing::Values(Gesture::Move, Gesture::Click)),
                         ownWindowCaseName);

TEST_F(AppDelegateTest, APanelBuiltWhileHiddenForFullScreenStaysHiddenUntilItEnds)
{
    const QRect whole(0, 0, 1920, 1080);
    FakeClock clock;
    // The raw pointer is kept so that the test can swap the window list after the observer has
    // taken ownership; it is valid as long as the observer lives.
    auto *windows = new FakeWindowList; // owned by the observer
    FullscreenDetect::WindowInfo video;
    video.wmClass = u"vlc"_s;
    video.frame = whole;
    windows->current = {{video}, {whole}, 0, {}};
    FullscreenObserver observer(clock, std::unique_ptr<WindowList>(windows));
    observer.start();
    delegate.setFullscreenObserver(observer);
    Prefs::setValue(SettingsKeys::fennerwhiskFullscreenBehavior(), FullscreenBehavior::Hide);

    const ScreenInfo second = screens.takeLast();
    delegate.rebuildPanels();
    delegate.applyFullscreenVisibility();
    // Searches the top-level widgets of the whole process, so a panel left over from elsewhere
    // would be counted too. The size assertions before each use also keep `first()` off an empty
    // list and the loops from passing with nothing to check.
    const auto panels = [] {
        QList<HostPanel *> found;
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            if (auto *panel = qobject_cast<HostPanel *>(widget))
                found.append(panel);
        }
        return found;
    };
    ASSERT_EQ(panels().size(), 1);
    EXPECT_FALSE(panels().first()->isVisible());

    // A screen plugged in, or a setting that rebuilds the panels, while the video plays.
    screens.append(second);
    // `applyFullscreenVisibility()` is deliberately not called afterwards: the rebuild itself has
    // to leave both panels hidden, the new one included.
    delegate.rebuildPanels();
    ASSERT_EQ(panels().size(), 2);
    for (const HostPanel *panel : panels())
        EXPECT_FALSE(panel->isVisible()) << "over the full-screen window";

    windows->current = {{}, {whole}, 0, {}};
    // The observer notices the changed list when it polls, so the fake clock moves on by one
    // interval. The assertion below confirms that it has, before the delegate is asked to show the
    // panels again.
    clock.advance(FullscreenObserver::pollInterval);
    ASSERT_FALSE(observer.shouldHidePanels());
    delegate.applyFullscreenVisibility();
    for (const HostPanel *panel : panels())
        EXPECT_TRUE(panel->isVisible());
}

} // namespace
