#include "ui/app/app_delegate.h"

#include "core/models/settings_keys.h"
#include "core/prefs/key.h"
#include "ui/app/single_instance.h"
#include "ui/notch/host_panel.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

ScreenInfo screen(const QString &id, QRectF frame)
{
    ScreenInfo info;
    info.id = id;
    info.frame = frame;
    info.availableFrame = frame;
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

INSTANTIATE_TEST_SUITE_P(Table, ExpansionToggle,
                         testing::Values(ToggleCase{false, false, true, true}, ToggleCase{true, false, true, true},
                                         ToggleCase{true, true, false, false}, ToggleCase{false, true, true, true}));

class AppDelegateTest : public testing::Test
{
protected:
    void SetUp() override
    {
        Prefs::removeAll(UserDefaults::standard());
        delegate.setScreenSource([this] { return screens; });
    }
    void TearDown() override
    {
        delegate.applicationWillTerminate();
        Prefs::removeAll(UserDefaults::standard());
    }

    QList<ScreenInfo> screens{screen(u"DP-1"_s, {0, 0, 1920, 1080}), screen(u"DP-2"_s, {1920, 0, 1280, 800})};
    SingleInstance instance;
    AppDelegate delegate{instance};
};

TEST_F(AppDelegateTest, OnePanelPerScreenKeptAcrossRebuilds)
{
    screens.append(screen(u"DP-1"_s, {0, 1080, 800, 600})); // the same id again: the first wins
    delegate.rebuildPanels();
    EXPECT_EQ(delegate.panelCount(), 2);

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

} // namespace
