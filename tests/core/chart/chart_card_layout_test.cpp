// The chart card's heights: the full card wherever it fits, never an overlap where it does not.
#include "core/chart/chart_card_layout.h"

#include <gtest/gtest.h>

#include <ostream>

namespace ChartCardLayout {
void PrintTo(const Heights &h, std::ostream *os)
{
    *os << "{plot " << h.plot << ", pane " << h.pane << ", content " << h.content << (h.scrolls ? ", scrolls}" : "}");
}
} // namespace ChartCardLayout

namespace {

using ChartCardLayout::Heights;

// A header row and a readout line as the card's fonts make them.
constexpr int header = 30;
constexpr int readout = 16;

struct CardCase
{
    const char *name;
    int viewHeight;
    int panes;
    Heights expected;
};

class ChartCardLayoutTest : public testing::TestWithParam<CardCase>
{ };

TEST_P(ChartCardLayoutTest, FitsThePlotAndPanesIntoTheCard)
{
    const CardCase &c = GetParam();
    const int room = ChartCardLayout::contentRoom(ChartCardLayout::cardHeight(c.viewHeight), header, readout);
    const Heights heights = ChartCardLayout::heights(room, c.panes);
    EXPECT_EQ(heights, c.expected);
    // Whatever the window, nothing overlaps: the content fits the room or scrolls.
    EXPECT_EQ(heights.scrolls, heights.content > room);
    EXPECT_GE(heights.plot, ChartCardLayout::plotFloor);
    if (c.panes > 0) {
        EXPECT_GE(heights.pane, ChartCardLayout::paneFloor);
    }
}

// Rooms for plot and panes: 1080 → 722 (the card at its 820 maximum), 700 → 522, 540 → 362,
// 480 → 302, 360 (the least window) → 182.
INSTANTIATE_TEST_SUITE_P(ChartCardLayout, ChartCardLayoutTest,
                         testing::Values(
                             // Tall windows keep the full card; the plot takes what is left over.
                             CardCase{"Tall_NoPane", 1080, 0, {320, 96, 320, false}},
                             CardCase{"Tall_OnePane", 1080, 1, {320, 96, 426, false}},
                             CardCase{"Tall_TwoPanes", 1080, 2, {320, 96, 532, false}},
                             CardCase{"Medium_NoPane", 700, 0, {320, 96, 320, false}},
                             CardCase{"Medium_OnePane", 700, 1, {320, 96, 426, false}},
                             // Ten points short: both give a little, in proportion.
                             CardCase{"Medium_TwoPanes", 700, 2, {314, 94, 522, false}},
                             // 200 % on a 1920 × 1080 screen.
                             CardCase{"HalfHd_NoPane", 540, 0, {320, 96, 320, false}},
                             CardCase{"HalfHd_OnePane", 540, 1, {271, 81, 362, false}},
                             CardCase{"HalfHd_TwoPanes", 540, 2, {214, 64, 362, false}},
                             // Shorter still: the panes stop at their floor and the plot gives up the rest.
                             CardCase{"Short_NoPane", 480, 0, {302, 96, 302, false}},
                             CardCase{"Short_OnePane", 480, 1, {225, 67, 302, false}},
                             CardCase{"Short_TwoPanes", 480, 2, {154, 64, 302, false}},
                             // The least window: with a pane both are at their floors, and the content scrolls.
                             CardCase{"Least_NoPane", 360, 0, {182, 96, 182, false}},
                             CardCase{"Least_OnePane", 360, 1, {120, 64, 194, true}},
                             // A view shorter than its margins has no card and no room; the parts keep their floors.
                             CardCase{"NoRoom_OnePane", 60, 1, {120, 64, 194, true}}),
                         [](const testing::TestParamInfo<CardCase> &param) { return std::string(param.param.name); });

TEST(ChartCardLayout, CardTakesTheViewLessItsMarginsUpToItsMaximum)
{
    EXPECT_EQ(ChartCardLayout::cardHeight(1080), 820);
    EXPECT_EQ(ChartCardLayout::cardHeight(540), 460);
    EXPECT_EQ(ChartCardLayout::cardHeight(60), 0);
    EXPECT_EQ(ChartCardLayout::contentRoom(460, header, readout), 362);
    EXPECT_EQ(ChartCardLayout::contentRoom(50, header, readout), 0);
}

} // namespace
