// The full-screen observer over a fake window list: when it checks, what it publishes, and
// when the strips must hide.
#include "ui/input/fullscreen_observer.h"

#include "core/models/settings_keys.h"
#include "core/prefs/key.h"

#include "fake_clock.h"
#include "fake_input.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace std::chrono_literals;
using namespace Qt::StringLiterals;
using FullscreenDetect::Snapshot;
using FullscreenDetect::WindowInfo;

namespace {

// The only screen in these snapshots. A window covers it when its frame is this same rectangle.
const QRect screen(0, 0, 1920, 1080);

Snapshot nothingCovering()
{
    return Snapshot{{}, {screen}, 0, {}};
}

// One window filling the screen. In these tests vlc and firefox count as media and Gedit does not;
// activeClass names the application in front, which can make the answer media even when the
// covering window is not.
Snapshot coveredBy(const QString &wmClass, const QString &activeClass = {})
{
    WindowInfo window;
    window.wmClass = wmClass;
    window.frame = screen;
    return Snapshot{{window}, {screen}, 0, activeClass};
}

class FullscreenObserverTest : public testing::Test
{
protected:
    // Declared before the observer, which keeps using it: members are destroyed in reverse order,
    // so the clock goes last.
    FakeClock clock;
    // The raw pointer stays so that tests can change the snapshot and read the counters after
    // ownership has passed on. It is valid only as long as the observer lives.
    FakeWindowList *windows = new FakeWindowList; // owned by the observer
    FullscreenObserver observer{clock, std::unique_ptr<WindowList>(windows)};
    // The spies are attached before any test calls start(), so the changes published by the very
    // first check are counted as well.
    QSignalSpy fullscreenChanges{&observer, &FullscreenObserver::anyAppFullscreenChanged};
    QSignalSpy mediaChanges{&observer, &FullscreenObserver::fullscreenIsMediaChanged};
    QSignalSpy changes{&observer, &FullscreenObserver::fullscreenChanged};
};

TEST_F(FullscreenObserverTest, IdleUntilStartedThenChecksAtOnceAndWatches)
{
    // Set before start(), so an observer that looked too early would already report full screen.
    windows->current = coveredBy(u"vlc"_s);
    clock.advance(10s);
    EXPECT_EQ(windows->snapshots, 0);
    EXPECT_FALSE(observer.anyAppFullscreen());

    observer.start();
    EXPECT_EQ(windows->snapshots, 1);
    EXPECT_TRUE(windows->watched());
    EXPECT_TRUE(observer.anyAppFullscreen());
    EXPECT_TRUE(observer.fullscreenIsMedia());
    EXPECT_EQ(fullscreenChanges.size(), 1);
    EXPECT_EQ(mediaChanges.size(), 1);
    EXPECT_EQ(changes.size(), 1) << "one change for both values";
}

TEST_F(FullscreenObserverTest, ChecksEveryTwoSeconds)
{
    observer.start();
    windows->current = coveredBy(u"Gedit"_s);
    // One millisecond short of the interval, then exactly on it, which pins the period from both
    // sides.
    clock.advance(1999ms);
    EXPECT_FALSE(observer.anyAppFullscreen());
    clock.advance(1ms);
    EXPECT_TRUE(observer.anyAppFullscreen());
    EXPECT_FALSE(observer.fullscreenIsMedia());

    windows->current = nothingCovering();
    clock.advance(2s);
    EXPECT_FALSE(observer.anyAppFullscreen());
    // One check at the start, one at 2 s and one at 4 s.
    EXPECT_EQ(windows->snapshots, 3);
}

TEST_F(FullscreenObserverTest, StartingAgainKeepsOneSchedule)
{
    observer.start();
    clock.advance(1s);
    // Restarting checks at once and moves the schedule: the next check is due at 3 s, not at 2 s.
    observer.start();
    EXPECT_EQ(windows->snapshots, 2);
    clock.advance(1s);
    EXPECT_EQ(windows->snapshots, 2) << "the first schedule is gone";
    clock.advance(1s);
    EXPECT_EQ(windows->snapshots, 3);
    clock.advance(20s);
    // Ten more checks in 20 s. Two schedules running side by side would give about twice as many.
    EXPECT_EQ(windows->snapshots, 13);
}

TEST_F(FullscreenObserverTest, DesktopChangesCheckOnceOnTheNextTurn)
{
    observer.start();
    windows->current = coveredBy(u"firefox"_s);
    windows->notifyChanged();
    windows->notifyChanged();
    windows->notifyChanged();
    EXPECT_EQ(windows->snapshots, 1) << "never inside the event";
    // Advancing by nothing runs what is already due, which is the check that the notifications put
    // off.
    clock.advance(0ms);
    EXPECT_EQ(windows->snapshots, 2) << "a burst costs one check";
    EXPECT_TRUE(observer.fullscreenIsMedia());

    windows->notifyChanged();
    clock.advance(0ms);
    // A notification after the burst must cost a check of its own. If the mark for a waiting check
    // were not cleared when it runs, this one would be lost.
    EXPECT_EQ(windows->snapshots, 3);
}

TEST_F(FullscreenObserverTest, PublishesOnlyRealChanges)
{
    windows->current = coveredBy(u"Gedit"_s);
    observer.start();
    clock.advance(10s);
    // Six checks have run by now, at the start and every 2 s up to 10 s, all with the same answer,
    // so only the first one publishes.
    EXPECT_EQ(fullscreenChanges.size(), 1);
    EXPECT_EQ(mediaChanges.size(), 0);
    EXPECT_EQ(changes.size(), 1);

    // The same window; the user brings a browser to the front.
    windows->current = coveredBy(u"Gedit"_s, u"firefox"_s);
    clock.advance(2s);
    // Full screen was true before and stays true; only the media value changes, yet the combined
    // signal still fires once for it.
    EXPECT_EQ(fullscreenChanges.size(), 1);
    EXPECT_EQ(mediaChanges.size(), 1);
    EXPECT_EQ(mediaChanges.last().at(0).toBool(), true);
    EXPECT_EQ(changes.size(), 2);

    windows->current = nothingCovering();
    clock.advance(2s);
    EXPECT_FALSE(observer.anyAppFullscreen());
    EXPECT_FALSE(observer.fullscreenIsMedia()) << "nothing full-screen is never media";
    // Both values fall in the same check, and the combined signal counts that as one change.
    EXPECT_EQ(changes.size(), 3);
}

TEST_F(FullscreenObserverTest, NothingRunsOnceTheObserverIsGone)
{
    // A separate observer on the fixture's clock, so that the clock outlives it and any check
    // still scheduled would come due in the advance below.
    auto *list = new FakeWindowList;
    auto doomed = std::make_unique<FullscreenObserver>(clock, std::unique_ptr<WindowList>(list));
    doomed->start();
    doomed.reset();
    clock.advance(10s); // the list went with the observer: reaching it would be a use after free
    SUCCEED();
}

struct HideCase
{
    FullscreenBehavior behaviour;
    // When false, the media flag has no effect, because the test then uses the snapshot without
    // windows.
    bool covered;
    bool media;
    bool hide;
};

class ShouldHidePanels : public testing::TestWithParam<HideCase>
{
protected:
    // The setting lives in a store shared by all tests in the process, so a value left behind
    // would decide the outcome of later ones.
    void TearDown() override { Prefs::removeAll(UserDefaults::standard()); }
};

TEST_P(ShouldHidePanels, Table)
{
    const HideCase &row = GetParam();
    Prefs::setValue(SettingsKeys::fennerwhiskFullscreenBehavior(), row.behaviour);
    FakeClock clock;
    auto windows = std::make_unique<FakeWindowList>();
    // For example, covered with media gives a vlc window and covered without media gives Gedit.
    windows->current = row.covered ? coveredBy(row.media ? u"vlc"_s : u"Gedit"_s) : nothingCovering();
    FullscreenObserver observer(clock, std::move(windows));
    observer.start();
    EXPECT_EQ(observer.shouldHidePanels(), row.hide);
}

// Three behaviours times three states: nothing covering, covered by another application, covered
// by media. Hide and HideWhileMedia part only in the middle state, where Gedit covers the screen:
// the first hides the panels and the second leaves them.
INSTANTIATE_TEST_SUITE_P(Table, ShouldHidePanels,
                         testing::Values(HideCase{FullscreenBehavior::Show, false, false, false},
                                         HideCase{FullscreenBehavior::Show, true, false, false},
                                         HideCase{FullscreenBehavior::Show, true, true, false},
                                         HideCase{FullscreenBehavior::Hide, false, false, false},
                                         HideCase{FullscreenBehavior::Hide, true, false, true},
                                         HideCase{FullscreenBehavior::Hide, true, true, true},
                                         HideCase{FullscreenBehavior::HideWhileMedia, false, false, false},
                                         HideCase{FullscreenBehavior::HideWhileMedia, true, false, false},
                                         HideCase{FullscreenBehavior::HideWhileMedia, true, true, true}));

TEST(ShouldHidePanelsSetting, ReadAtEveryCallAndShowByDefault)
{
    // Starts from an empty store, because the first expectation is about the default.
    Prefs::removeAll(UserDefaults::standard());
    FakeClock clock;
    auto windows = std::make_unique<FakeWindowList>();
    windows->current = coveredBy(u"Gedit"_s);
    FullscreenObserver observer(clock, std::move(windows));
    observer.start();
    EXPECT_FALSE(observer.shouldHidePanels());
    // Neither the clock nor the observer is touched between the two questions, so the new answer
    // can only come from reading the setting again.
    Prefs::setValue(SettingsKeys::fennerwhiskFullscreenBehavior(), FullscreenBehavior::Hide);
    EXPECT_TRUE(observer.shouldHidePanels());
    // This test has no fixture to tidy up after it, so it removes its own value.
    Prefs::removeAll(UserDefaults::standard());
}

// These tests run on the offscreen platform: no X server to ask.
TEST(X11WindowListOffX, EmptySnapshotAndNothingWatched)
{
    X11WindowList list;
    bool changed = false;
    list.watch([&] { changed = true; });
    const Snapshot snapshot = list.snapshot();
    EXPECT_TRUE(snapshot.stacking.isEmpty());
    EXPECT_FALSE(snapshot.currentDesktop.has_value());

    FakeClock clock;
    FullscreenObserver observer(clock, std::make_unique<X11WindowList>());
    observer.start();
    // Long enough for the checks at 2 s and 4 s to run on the empty snapshot after the one at the
    // start.
    clock.advance(4s);
    EXPECT_FALSE(observer.anyAppFullscreen());
    // The callback belongs to the first list, which had nothing to watch and so must not have
    // called it.
    EXPECT_FALSE(changed);
}

} // namespace
