// The strip row's layout: flank widths around a real notch and a simulated island, the gap,
// the banner and the calibration guide.
#include "ui/strips/row_layout.h"

#include "qt_printers.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

NotchGeometry::Values island(double notchWidth, double leftShare = 0.5)
{
    NotchGeometry::Values values;
    values.isSimulated = true;
    values.notchWidth = notchWidth;
    values.islandHeight = 32;
    values.leftShare = leftShare;
    values.backingScale = 1;
    return values;
}

NotchGeometry::Values notch(double notchWidth, double leftShare = 0.5)
{
    NotchGeometry::Values values = island(notchWidth, leftShare);
    values.isSimulated = false;
    values.hasNotch = true;
    values.backingScale = 2;
    return values;
}

// `geometry` for a row `width` wide: the room beside the notch shared as its left share says.
NotchGeometry::Values sizedFor(double width, NotchGeometry::Values geometry)
{
    const double room = width - geometry.notchWidth;
    geometry.flanks = {room * geometry.leftShare, room * (1 - geometry.leftShare)};
    return geometry;
}

struct LayoutCase
{
    const char *name;
    double width;
    NotchGeometry::Values geometry;
    QRectF left;
    QRectF gap;
    QRectF right;
};

void PrintTo(const LayoutCase &c, std::ostream *os)
{
    *os << c.name;
}

class RowLayoutTest : public testing::TestWithParam<LayoutCase>
{ };

TEST_P(RowLayoutTest, PlacesTheFlanksAroundTheGap)
{
    const LayoutCase c = GetParam();
    const RowLayout layout = computeRowLayout(c.width, sizedFor(c.width, c.geometry), false);
    EXPECT_EQ(layout.left, c.left);
    EXPECT_EQ(layout.gap, c.gap);
    EXPECT_EQ(layout.right, c.right);
}

INSTANTIATE_TEST_SUITE_P(Table, RowLayoutTest,
                         testing::Values(
                             // 1920 × 1080 monitor: the panel is 633.6 wide, the island 240, the flanks 186.8,
                             // 10 points of island at each end.
                             LayoutCase{"LinuxDefaultIsland", 633.6, island(240), QRectF(10, 0, 186.8, 32),
                                        QRectF(196.8, 0, 240, 32), QRectF(436.8, 0, 186.8, 32)},
                             // On a real notch the three parts fill the row and each flank covers 8 points of it.
                             LayoutCase{"RealNotchFillsTheRow", 1512, notch(185), QRectF(0, 0, 671.5, 32),
                                        QRectF(671.5, 0, 169, 32), QRectF(840.5, 0, 671.5, 32)},
                             LayoutCase{"AsymmetricShare", 1000, notch(200, 0.25), QRectF(0, 0, 208, 32),
                                        QRectF(208, 0, 184, 32), QRectF(392, 0, 608, 32)},
                             LayoutCase{"LeftShareZero", 1000, notch(200, 0), QRectF(0, 0, 8, 32),
                                        QRectF(8, 0, 184, 32), QRectF(192, 0, 808, 32)},
                             LayoutCase{"LeftShareOne", 1000, notch(200, 1), QRectF(0, 0, 808, 32),
                                        QRectF(808, 0, 184, 32), QRectF(992, 0, 8, 32)},
                             // Narrower than the notch: flanks keep only their cover, the row overhangs evenly.
                             LayoutCase{"ScreenNarrowerThanTheNotch", 100, notch(185), QRectF(-42.5, 0, 8, 32),
                                        QRectF(-34.5, 0, 169, 32), QRectF(134.5, 0, 8, 32)},
                             LayoutCase{"IslandNarrowerThanPadAndNotch", 100, island(140), QRectF(-20, 0, 0, 32),
                                        QRectF(-20, 0, 140, 32), QRectF(120, 0, 0, 32)},
                             // A notch below 16 points leaves no gap; the covers then overhang the row.
                             LayoutCase{"NotchBelowSixteenHasNoGap", 100, notch(10), QRectF(-3, 0, 53, 32),
                                        QRectF(50, 0, 0, 32), QRectF(50, 0, 53, 32)},
                             LayoutCase{"ZeroWidth", 0, island(240), QRectF(-120, 0, 0, 32), QRectF(-120, 0, 240, 32),
                                        QRectF(120, 0, 0, 32)}));

TEST(RowLayout, SimulatedIslandSpansThePanelWithoutCornerFills)
{
    const RowLayout layout = computeRowLayout(633.6, sizedFor(633.6, island(240)), true);
    EXPECT_EQ(layout.island, QRectF(0, 0, 633.6, 32));
    EXPECT_EQ(layout.banner, QRectF(10, 0, 613.6, 32));
    EXPECT_TRUE(layout.cornerFills[0].isNull());
    EXPECT_FALSE(layout.gapIsBlack); // an island's gap is always clear
    EXPECT_EQ(layout.outerRadius, 0);
}

TEST(RowLayout, RealNotchGapIsBlackOnlyWhileExpanded)
{
    const RowLayout collapsed = computeRowLayout(1512, sizedFor(1512, notch(185)), false);
    const RowLayout expanded = computeRowLayout(1512, sizedFor(1512, notch(185)), true);
    EXPECT_FALSE(collapsed.gapIsBlack);
    EXPECT_TRUE(expanded.gapIsBlack);
    EXPECT_EQ(collapsed.outerRadius, 12);
    EXPECT_EQ(expanded.outerRadius, 0);
    EXPECT_TRUE(collapsed.island.isNull());
    EXPECT_EQ(collapsed.banner, QRectF(0, 0, 1512, 32));
    EXPECT_EQ(collapsed.cornerFills[0], QRectF(671.5, 24, 14, 8));
    EXPECT_EQ(collapsed.cornerFills[1], QRectF(826.5, 24, 14, 8));
}

// The panel's window is whole points, the flanks inside it are not: rounded to the window, the
// room of one flank would move with the other's width. Each flank keeps its own room, and the row
// stands centred in the window, whatever half point the window was rounded by.
TEST(RowLayout, EachFlankKeepsItsOwnRoomInAWindowOfWholePoints)
{
    for (const bool simulated : {false, true}) {
        NotchGeometry::Values geometry = simulated ? island(140) : notch(185);
        geometry.flanks = {13.02, 126.48};
        geometry.leftShare = 13.02 / 139.5;
        const double exact = geometry.notchWidth + 139.5;
        for (const double window : {std::floor(exact), std::ceil(exact)}) {
            const RowLayout layout = computeRowLayout(window, geometry, false);
            const double cover = simulated ? 0 : RowLayout::notchCornerCover;
            const double pad = simulated ? RowLayout::simulatedPad / 2 : 0;
            EXPECT_DOUBLE_EQ(layout.left.width(), cover + 13.02 - pad) << window;
            EXPECT_DOUBLE_EQ(layout.right.width(), cover + 126.48 - pad) << window;
            // The notch stands where the window's unrounded row put it: half the rounding each side.
            EXPECT_DOUBLE_EQ(layout.gap.left() - cover, (window - exact) / 2 + 13.02) << window;
        }
    }
}

// A panel widened while open, for its lists, widens the flanks by their shares of the extra.
TEST(RowLayout, AnOpenPanelWidenedForItsListsWidensTheFlanksByTheirShares)
{
    NotchGeometry::Values geometry = notch(200, 0.25);
    geometry.flanks = {50, 150};
    const RowLayout open = computeRowLayout(480, geometry, true);
    EXPECT_DOUBLE_EQ(open.left.width(), 8 + 50 + 20);
    EXPECT_DOUBLE_EQ(open.right.width(), 8 + 150 + 60);
    EXPECT_DOUBLE_EQ(open.left.left(), 0);
    EXPECT_DOUBLE_EQ(open.right.right(), 480);
    // Closed in a window still that wide (on its way back), the flanks are their own width again.
    const RowLayout closed = computeRowLayout(480, geometry, false);
    EXPECT_DOUBLE_EQ(closed.left.width(), 8 + 50);
    EXPECT_DOUBLE_EQ(closed.right.width(), 8 + 150);
}

struct GuideCase
{
    const char *name;
    double backingScale;
    bool banner;
    QRectF guide;
};

void PrintTo(const GuideCase &c, std::ostream *os)
{
    *os << c.name;
}

class RowGuideTest : public testing::TestWithParam<GuideCase>
{ };

TEST_P(RowGuideTest, IsOneDevicePixelAlongTheBottom)
{
    const GuideCase c = GetParam();
    NotchGeometry::Values geometry = sizedFor(633.6, island(240));
    geometry.backingScale = c.backingScale;
    EXPECT_EQ(computeRowLayout(633.6, geometry, false).guide(c.banner), c.guide);
}

INSTANTIATE_TEST_SUITE_P(Table, RowGuideTest,
                         testing::Values(GuideCase{"Scale1", 1, false, QRectF(10, 31, 613.6, 1)},
                                         GuideCase{"Scale2", 2, false, QRectF(10, 31.5, 613.6, 0.5)},
                                         GuideCase{"ScaleBelowOne", 0.5, false, QRectF(10, 31, 613.6, 1)},
                                         GuideCase{"UnderTheBanner", 2, true, QRectF(10, 31.5, 613.6, 0.5)}));

} // namespace
