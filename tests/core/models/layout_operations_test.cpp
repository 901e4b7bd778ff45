// The Layout pane's operations: side pickers seeding the second news lane, the switch to
// per-side widths, whole-number sliders, the panel-height bound and calibration nudges.
#include "core/models/layout_operations.h"

#include "core/models/display_calibration.h"
#include "core/models/notch_geometry.h"
#include "core/models/settings_keys.h"
#include "core/platform/user_defaults.h"

#include "qt_printers.h"
#include "test_screens.h"

#include <gtest/gtest.h>

#include <limits>

using namespace Qt::StringLiterals;
using namespace SettingsKeys;
using namespace LayoutOperations;

namespace {

// NaN compares unequal even to itself, so it serves here as an input and never as an expected
// result.
constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double infinity = std::numeric_limits<double>::infinity();

// The operations read and write the standard defaults, which the tests share. Clearing before and
// after each test makes an unset key read its default; otherwise a side mode or width stored by
// one test would change the next.
class LayoutOps : public testing::Test
{
protected:
    void SetUp() override { Prefs::removeAll(UserDefaults::standard()); }
    void TearDown() override { Prefs::removeAll(UserDefaults::standard()); }
};

// ---- screens

// Which screen has a housing is ScreenChoice's rule (screen_choice_test.cpp); this adds the
// fallbacks that make the measured screen never absent.
TEST_F(LayoutOps, TheNotchedScreenIsNeverAbsent)
{
    const ScreenInfo monitor = TestScreens::plainMonitor();
    const ScreenInfo laptop = TestScreens::notchedLaptop();
    // The laptop is found although it comes second in the list and the monitor is passed as the
    // second argument.
    EXPECT_EQ(notchedScreen({monitor, laptop}, monitor).id, laptop.id);
    EXPECT_EQ(notchedScreen({monitor}, std::nullopt).id, monitor.id) << "the first screen";
    EXPECT_EQ(notchedScreen({}, std::nullopt).id, QString()) << "an empty description, never absent";
}

// ---- sides

struct SideCase
{
    const char *name;
    // Stored for the opposite side before the choice is made.
    SideMode otherSide;
    // The side being chosen. The left side keeps its mode under the A key and the right side under
    // the B key.
    bool left;
    SideMode chosen;
    bool laneHasFeeds;
    bool seeded; // the second lane gets the default channels
};

class LayoutSides : public LayoutOps, public testing::WithParamInterface<SideCase>
{ };

// The outcome depends on three things: the mode chosen, the mode already stored opposite, and
// whether the second lane holds feeds. The other side's mode must come through unchanged in each
// case.
TEST_P(LayoutSides, ChoosingASideSeedsAnEmptySecondLaneWhenBothShowNews)
{
    const SideCase &c = GetParam();
    // Differs from the default channels, so a lane that was kept can be told from one that was
    // seeded over.
    const QList<NewsFeed> ownFeeds{{u"Mine"_s, u"https://example.org/feed"_s, false}};
    // The opposite side has to be stored before setSideMode runs, because that is what the new
    // choice is compared with.
    Prefs::setValue(c.left ? fennerwhiskSideBMode() : fennerwhiskSideAMode(), c.otherSide);
    if (c.laneHasFeeds)
        fennerwhiskNewsFeedsB().setValue(ownFeeds);

    setSideMode(c.left, c.chosen);

    EXPECT_EQ(sideMode(c.left), c.chosen);
    EXPECT_EQ(sideMode(!c.left), c.otherSide);
    // Three outcomes are possible: the defaults after seeding, the user's own feed where the lane
    // had one, or a lane that is still empty.
    const QList<NewsFeed> expected = c.seeded ? DEFAULT_NEWS_FEEDS() : c.laneHasFeeds ? ownFeeds : QList<NewsFeed>();
    EXPECT_EQ(fennerwhiskNewsFeedsB().value(), expected);
}

// News and BreakingNews both count as showing news. In rightBreakingBesideNews the left side holds
// News and the right is set to BreakingNews with an empty lane, so the defaults are filled in.
// With Strip on either side just one lane is in use and nothing is seeded, and a lane with feeds
// is left as it is, even when its side turns to Strip.
INSTANTIATE_TEST_SUITE_P(
    Sides, LayoutSides,
    testing::Values(SideCase{"rightBreakingBesideNews", SideMode::News, false, SideMode::BreakingNews, false, true},
                    SideCase{"leftBreakingBesideNews", SideMode::News, true, SideMode::BreakingNews, false, true},
                    SideCase{"bothNews", SideMode::BreakingNews, true, SideMode::News, false, true},
                    SideCase{"laneAlreadyFilled", SideMode::News, false, SideMode::BreakingNews, true, false},
                    SideCase{"stripNeverSeeds", SideMode::News, false, SideMode::Strip, false, false},
                    SideCase{"newsBesideStrip", SideMode::Strip, true, SideMode::News, false, false},
                    SideCase{"stripKeepsFeeds", SideMode::News, true, SideMode::Strip, true, false}),
    [](const auto &test) { return std::string(test.param.name); });

// Nothing is stored at this point, so these are the modes of a fresh start. With just one side
// showing news, the second lane has no need of feeds yet.
TEST_F(LayoutOps, DefaultSidesAreNewsLeftAndStripRight)
{
    EXPECT_EQ(sideMode(true), SideMode::News);
    EXPECT_EQ(sideMode(false), SideMode::Strip);
}

// ---- widths

TEST_F(LayoutOps, TurningAsymmetricOnSeedsBothSidesWithTheFlankEquivalent)
{
    const ScreenInfo laptop = TestScreens::notchedLaptop();
    fennerwhiskIslandFactor().setValue(0.33);
    // The switch is still off here, so this call is a real change from symmetric to asymmetric and
    // takes the seeding path.
    setWidthAsymmetric(true, laptop);
    const double expected = IslandLayout::flankEquivalent(1512, NotchGeometry::notchWidthPt(laptop), 0.33);
    EXPECT_TRUE(fennerwhiskWidthAsymmetric().value());
    EXPECT_DOUBLE_EQ(fennerwhiskIslandFactorLeft().value(), expected);
    EXPECT_DOUBLE_EQ(fennerwhiskIslandFactorRight().value(), expected);
    // If the seed happened to equal the default of 0.2, the checks above would also pass without
    // any seeding.
    EXPECT_NE(expected, 0.2) << "the seed is not the default";

    // Off keeps the per-side factors; on again recomputes them from the current island factor.
    fennerwhiskIslandFactorLeft().setValue(0.7);
    setWidthAsymmetric(false, laptop);
    EXPECT_EQ(fennerwhiskIslandFactorLeft().value(), 0.7);
    // A factor other than the first 0.33 shows that the second seeding reads the current value and
    // doesn't reuse the earlier result.
    fennerwhiskIslandFactor().setValue(0.6);
    setWidthAsymmetric(true, laptop);
    const double again = IslandLayout::flankEquivalent(1512, NotchGeometry::notchWidthPt(laptop), 0.6);
    // The 0.7 set by hand is gone: it survives switching off, but not switching on again.
    EXPECT_DOUBLE_EQ(fennerwhiskIslandFactorLeft().value(), again);
    EXPECT_DOUBLE_EQ(fennerwhiskIslandFactorRight().value(), again);
}

// The flag is set even when there is no screen to measure, and a later call with a screen doesn't
// catch up on the seeding because the flag is already on. Seeding would give both sides one common
// value, so the unequal 0.4 and 0.5 show that neither call touched them.
TEST_F(LayoutOps, OnlyTheStepFromSymmetricToAsymmetricSeeds)
{
    fennerwhiskIslandFactorLeft().setValue(0.4);
    fennerwhiskIslandFactorRight().setValue(0.5);
    setWidthAsymmetric(true, std::nullopt); // no screen: nothing to measure
    EXPECT_TRUE(fennerwhiskWidthAsymmetric().value());
    EXPECT_EQ(fennerwhiskIslandFactorLeft().value(), 0.4);
    setWidthAsymmetric(true, TestScreens::notchedLaptop()); // a repeated true
    EXPECT_EQ(fennerwhiskIslandFactorLeft().value(), 0.4);
    EXPECT_EQ(fennerwhiskIslandFactorRight().value(), 0.5);
}

// ---- whole numbers

struct WholeCase
{
    double value;
    qint64 whole;
};

class LayoutWholeNumbers : public LayoutOps, public testing::WithParamInterface<WholeCase>
{ };

// Truncation drops the fraction on both sides of zero: 10.7 gives 10 and −3.9 gives −3, where
// rounding down would give −4.
TEST_P(LayoutWholeNumbers, TruncateTowardZero)
{
    EXPECT_EQ(wholeNumber(GetParam().value), GetParam().whole);
}

// 0.29 * 100 comes out slightly below 29 in binary floating point, hence 28. NaN and both
// infinities become 0, while the finite 1e300 is limited to 10 to the power of 15. The limit has
// to come before the conversion, since converting a double that doesn't fit into qint64 is
// undefined.
INSTANTIATE_TEST_SUITE_P(Values, LayoutWholeNumbers,
                         testing::Values(WholeCase{10.7, 10}, WholeCase{10, 10}, WholeCase{-3.9, -3},
                                         WholeCase{0.29 * 100, 28}, WholeCase{nan, 0}, WholeCase{infinity, 0},
                                         WholeCase{-infinity, 0}, WholeCase{1e300, 1'000'000'000'000'000}));

TEST_F(LayoutOps, PercentCaptionsTruncate)
{
    EXPECT_EQ(wholePercent(0.33), 33);
    EXPECT_EQ(wholePercent(0.29), 28) << "0.29 × 100 is slightly below 29";
    EXPECT_EQ(wholePercent(1.0), 100);
    EXPECT_EQ(wholePercent(nan), 0);
}

TEST_F(LayoutOps, IntegerSlidersStoreTruncatedValues)
{
    setNewsCount(12.9);
    EXPECT_EQ(fennerwhiskNewsListCount().value(), 12);
    // wholeNumber turns NaN into 0, so the setter has to recognise it before storing; the 12 from
    // the call above must remain.
    setNewsCount(nan);
    EXPECT_EQ(fennerwhiskNewsListCount().value(), 12) << "not a number keeps the old value";
    // 455.5 becomes 455 and not 456: the fraction is cut, not rounded.
    setExpandedHeight(455.5);
    EXPECT_EQ(fennerwhiskExpandedHeight().value(), 455);
}

// The arguments are the value, the step, the lower bound and the upper bound. The step is added
// first and the sum is then limited, so 100 − 1 = 99 ends at 60. Unlike the sliders above, a
// stepper keeps the fraction of 10.7.
TEST_F(LayoutOps, SteppersStayInTheirRange)
{
    EXPECT_EQ(stepped(10.7, 1, 2, 60), 11.7);
    EXPECT_EQ(stepped(60, 1, 2, 60), 60);
    EXPECT_EQ(stepped(2, -1, 2, 60), 2);
    EXPECT_EQ(stepped(100, -1, 2, 60), 60) << "a stored value beyond the range comes back into it";
    // NaN counts as the lower bound before the step is added: 2 + 1 = 3.
    EXPECT_EQ(stepped(nan, 1, 2, 60), 3);
}

// ---- panel height

struct PanelCase
{
    const char *name;
    QRectF frame;
    // Only its bottom edge counts towards the result. In dockAtTheBottom that edge is at 25 + 805
    // = 830, and the 25 points left free at the top are not taken off as well.
    QRectF available;
    // Height of the strip in points, which may be fractional or not a number.
    double island;
    double maximum;
};

class LayoutPanelHeight : public LayoutOps, public testing::WithParamInterface<PanelCase>
{ };

// The height runs from the top of the frame to the bottom of the available area, less the strip
// and 8 points. It is cut to a whole number and is never below 300.
TEST_P(LayoutPanelHeight, RoomBelowTheStripLessAMargin)
{
    const PanelCase &c = GetParam();
    ScreenInfo screen = TestScreens::plainMonitor();
    screen.frame = c.frame;
    screen.availableFrame = c.available;
    EXPECT_EQ(panelHeightSliderMax(screen, c.island), c.maximum);
}

// secondScreenBelow has its bottom edge at 1105 + 805 = 1910, and 1910 − 1080 = 830 gives the same
// 789 as the first case. fractionsTruncate is 900 − 32.5 − 8 = 859.5, cut to 859.
// littleRoomGivesThreeHundred leaves 320 − 32 − 8 = 280 and noRoomAtAll −20, so both are raised to
// 300, which also stands in when the strip height is NaN.
INSTANTIATE_TEST_SUITE_P(
    Screens, LayoutPanelHeight,
    testing::Values(
        // 900 points tall with 70 points of dock at the bottom, a 33-point strip: 900 − 70 − 33 − 8.
        PanelCase{"dockAtTheBottom", QRectF(0, 0, 1440, 900), QRectF(0, 25, 1440, 805), 33, 789},
        // A screen below another: y-down coordinates start at its own top edge.
        PanelCase{"secondScreenBelow", QRectF(0, 1080, 1440, 900), QRectF(0, 1105, 1440, 805), 33, 789},
        PanelCase{"fractionsTruncate", QRectF(0, 0, 1440, 900), QRectF(0, 0, 1440, 900), 32.5, 859},
        PanelCase{"littleRoomGivesThreeHundred", QRectF(0, 0, 800, 320), QRectF(0, 0, 800, 320), 32, 300},
        PanelCase{"noRoomAtAll", QRectF(0, 0, 800, 20), QRectF(0, 0, 800, 20), 32, 300},
        PanelCase{"notANumber", QRectF(0, 0, 800, 600), QRectF(0, 0, 800, 600), nan, 300}),
    [](const auto &test) { return std::string(test.param.name); });

// ---- calibration

TEST_F(LayoutOps, AxisBounds)
{
    // Each bound is tried one step outside. The ranges are −200 to 400 for Height, −400 to 800 for
    // OffsetY and 3000 either way for OffsetX, so the two vertical ones reach further down than
    // up.
    EXPECT_EQ(clampAxis(CalibAxis::Height, -201), -200);
    EXPECT_EQ(clampAxis(CalibAxis::Height, 401), 400);
    EXPECT_EQ(clampAxis(CalibAxis::OffsetY, -401), -400);
    EXPECT_EQ(clampAxis(CalibAxis::OffsetY, 801), 800);
    EXPECT_EQ(clampAxis(CalibAxis::OffsetX, -3001), -3000);
    EXPECT_EQ(clampAxis(CalibAxis::OffsetX, 3001), 3000);
    EXPECT_EQ(clampAxis(CalibAxis::OffsetX, 12), 12);
}

struct BumpCase
{
    const char *name;
    // The braces hold Height, OffsetX and OffsetY in that order.
    CalibData start;
    CalibAxis axis;
    qint64 delta;
    CalibData result;
};

class LayoutBumps : public LayoutOps, public testing::WithParamInterface<BumpCase>
{ };

// This checks the arithmetic on a plain value, with no screen and no settings involved; storing
// the result is tested with bump further down.
TEST_P(LayoutBumps, MoveOneFieldWithinItsBounds)
{
    const BumpCase &c = GetParam();
    EXPECT_EQ(bumped(c.start, c.axis, c.delta), c.result);
}

// Negative Height and OffsetY move up. lowerByTen reaches 395 + 10 = 405 and stops at 400, so a
// step that overshoots goes to the bound and isn't refused. In noOverflow both numbers are the
// largest qint64. Adding them directly would overflow, which is undefined for signed integers, so
// limiting just the sum would be too late.
INSTANTIATE_TEST_SUITE_P(
    Fields, LayoutBumps,
    testing::Values(BumpCase{"raise", {}, CalibAxis::Height, -1, {-1, 0, 0}},
                    BumpCase{"lowerByTen", {395, 0, 0}, CalibAxis::Height, 10, {400, 0, 0}},
                    BumpCase{"heightFloor", {-195, 0, 0}, CalibAxis::Height, -10, {-200, 0, 0}},
                    BumpCase{"atTheFloor", {-200, 0, 0}, CalibAxis::Height, -1, {-200, 0, 0}},
                    BumpCase{"right", {0, 2999, 0}, CalibAxis::OffsetX, 10, {0, 3000, 0}},
                    BumpCase{"left", {0, -2995, 0}, CalibAxis::OffsetX, -10, {0, -3000, 0}},
                    BumpCase{"islandDownAtItsBound", {0, 0, 800}, CalibAxis::OffsetY, 1, {0, 0, 800}},
                    BumpCase{"islandUpAtItsBound", {0, 0, -400}, CalibAxis::OffsetY, -1, {0, 0, -400}},
                    BumpCase{"otherFieldsStay", {5, 6, 7}, CalibAxis::OffsetY, 1, {5, 6, 8}},
                    BumpCase{"noOverflow",
                             {0, std::numeric_limits<qint64>::max(), 0},
                             CalibAxis::OffsetX,
                             std::numeric_limits<qint64>::max(),
                             {0, 3000, 0}}),
    [](const auto &test) { return std::string(test.param.name); });

struct KeyCase
{
    const char *name;
    int key;
    bool shift;
    CalibAxis axis;
    qint64 delta;
};

class LayoutArrowKeys : public LayoutOps, public testing::WithParamInterface<KeyCase>
{ };

TEST_P(LayoutArrowKeys, NudgeByOneOrByTenWithShift)
{
    const KeyCase &c = GetParam();
    const auto nudge = arrowKeyNudge(c.key, c.shift);
    // The lines below dereference the optional, so the test has to stop here when there is no
    // nudge.
    ASSERT_TRUE(nudge.has_value());
    EXPECT_EQ(nudge->axis, c.axis);
    EXPECT_EQ(nudge->delta, c.delta);
}

// Up and Down change Height, not OffsetY, and Up is the negative direction. Shift changes the size
// from 1 to 10 and leaves axis and sign alone.
INSTANTIATE_TEST_SUITE_P(Keys, LayoutArrowKeys,
                         testing::Values(KeyCase{"left", Qt::Key_Left, false, CalibAxis::OffsetX, -1},
                                         KeyCase{"right", Qt::Key_Right, false, CalibAxis::OffsetX, 1},
                                         KeyCase{"down", Qt::Key_Down, false, CalibAxis::Height, 1},
                                         KeyCase{"up", Qt::Key_Up, false, CalibAxis::Height, -1},
                                         KeyCase{"shiftLeft", Qt::Key_Left, true, CalibAxis::OffsetX, -10},
                                         KeyCase{"shiftRight", Qt::Key_Right, true, CalibAxis::OffsetX, 10},
                                         KeyCase{"shiftDown", Qt::Key_Down, true, CalibAxis::Height, 10},
                                         KeyCase{"shiftUp", Qt::Key_Up, true, CalibAxis::Height, -10}),
                         [](const auto &test) { return std::string(test.param.name); });

TEST_F(LayoutOps, OtherKeysAreNoNudge)
{
    EXPECT_FALSE(arrowKeyNudge(Qt::Key_A, false).has_value());
    // Shift is held here to show that it doesn't turn another key into a nudge.
    EXPECT_FALSE(arrowKeyNudge(Qt::Key_PageUp, true).has_value());
    EXPECT_FALSE(arrowKeyNudge(Qt::Key_Tab, false).has_value());
}

TEST_F(LayoutOps, NudgesAreStoredPerDisplayAndZeroRemovesTheEntry)
{
    const ScreenInfo laptop = TestScreens::notchedLaptop();
    // Ten single steps add up to 10 only if each bump starts from the value the previous one
    // stored.
    for (int i = 0; i < 10; ++i)
        bump(laptop, CalibAxis::OffsetX, 1);
    EXPECT_EQ(calibration(laptop), (CalibData{0, 10, 0}));
    EXPECT_TRUE(isCalibrated(laptop));
    EXPECT_TRUE(fennerwhiskCalibByDisplay().value().contains(laptop.stableKey));

    // 10 − 10 leaves all three fields at zero, which counts as uncalibrated, so the map keeps no
    // entry of zeros.
    bump(laptop, CalibAxis::OffsetX, -10);
    EXPECT_FALSE(isCalibrated(laptop));
    EXPECT_FALSE(fennerwhiskCalibByDisplay().value().contains(laptop.stableKey)) << "back to zero removes it";
}

TEST_F(LayoutOps, NudgesStayWithinWhatTheDisplayCanShow)
{
    // The housing is 65 device pixels tall with its extra pixel: the strip can rise by 64.
    const ScreenInfo laptop = TestScreens::notchedLaptop();
    NotchCalibration::setData({-60, 0, 0}, laptop);
    // −60 − 10 = −70 lies well inside the general Height bound of −200, so it is this display's
    // own limit that stops it at −64.
    bump(laptop, CalibAxis::Height, -10);
    // The stored value is limited too, not just the one read back. If −70 were stored, the first
    // nudges back down would seem to do nothing.
    EXPECT_EQ(fennerwhiskCalibByDisplay().value().value(laptop.stableKey), (CalibData{-64, 0, 0}));
    EXPECT_EQ(calibration(laptop), (CalibData{-64, 0, 0}));
}

TEST_F(LayoutOps, ResetToAutoRemovesOnlyThatDisplay)
{
    const ScreenInfo laptop = TestScreens::notchedLaptop();
    const ScreenInfo monitor = TestScreens::plainMonitor();
    // Both displays are calibrated first, so a reset that emptied the whole map would show up in
    // the monitor's value.
    NotchCalibration::setData({-3, 12, 4}, laptop);
    NotchCalibration::setData({0, 5, 0}, monitor);
    resetToAuto(laptop);
    EXPECT_FALSE(isCalibrated(laptop));
    EXPECT_EQ(calibration(monitor), (CalibData{0, 5, 0}));
}

TEST_F(LayoutOps, WithoutAScreenNothingMoves)
{
    bump(std::nullopt, CalibAxis::Height, -1);
    resetToAuto(std::nullopt);
    EXPECT_TRUE(fennerwhiskCalibByDisplay().value().isEmpty());
    EXPECT_FALSE(isCalibrated(std::nullopt));
    EXPECT_EQ(calibration(std::nullopt), CalibData{});
    // With no screen the scale is taken as 2, whereas a screen that reports an unusable ratio gets
    // 1, as the next test shows.
    EXPECT_EQ(pixelScale(std::nullopt), 2.0);

    ScreenInfo unnamed = TestScreens::notchedLaptop();
    // Calibration is filed under the stable key, so without one there is nothing to tell this
    // display's entry from another's.
    unnamed.stableKey.clear();
    bump(unnamed, CalibAxis::Height, -1);
    EXPECT_TRUE(fennerwhiskCalibByDisplay().value().isEmpty()) << "a display without a key keeps nothing";
}

TEST_F(LayoutOps, PixelScaleIsAtLeastOne)
{
    ScreenInfo screen = TestScreens::plainMonitor();
    screen.devicePixelRatio = 0.5;
    EXPECT_EQ(pixelScale(screen), 1.0);
    // Comparisons with NaN are false, so a simple maximum can let it through, depending on the
    // order of its operands.
    screen.devicePixelRatio = nan;
    EXPECT_EQ(pixelScale(screen), 1.0);
    EXPECT_EQ(pixelScale(TestScreens::notchedLaptop()), 2.0);
}

} // namespace
