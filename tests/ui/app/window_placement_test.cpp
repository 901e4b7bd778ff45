// Where the settings and welcome windows open: centred in the usable area of the screen, below
// the strip, never larger than the room left.
#include "ui/app/window_placement.h"

#include "core/models/panel_frame.h"

#include "qt_printers.h"
#include "test_screens.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

struct PlacementCase
{
    const char *name;
    QRect available;
    QSize wanted;
    QRect placed; // the content's size, at the framed window's position
};

void PrintTo(const PlacementCase &c, std::ostream *os)
{
    *os << c.name;
}

class WindowPlacementTest : public testing::TestWithParam<PlacementCase>
{ };

TEST_P(WindowPlacementTest, CentresAndFits)
{
    const PlacementCase &c = GetParam();
    const QRect placed = WindowPlacement::centred(c.available, c.wanted);
    EXPECT_EQ(placed, c.placed);
    // The framed window lies wholly inside the usable area.
    const QRect framed(placed.topLeft(), placed.size().grownBy(WindowPlacement::frameAllowance));
    EXPECT_TRUE(c.available.contains(framed))
        << framed.x() << "," << framed.y() << " " << framed.width() << "x" << framed.height();
}

INSTANTIATE_TEST_SUITE_P(
    Table, WindowPlacementTest,
    testing::Values(
        // 1920×1080 at 100 % under a 27-point top bar: both windows whole, centred.
        PlacementCase{"settingsFullHd", QRect(0, 27, 1920, 1053), QSize(980, 680), QRect(462, 191, 980, 680)},
        PlacementCase{"welcomeFullHd", QRect(0, 27, 1920, 1053), QSize(580, 640), QRect(662, 211, 580, 640)},
        // The same screen at 200 %: 960×540 points; the windows shrink to the area and scroll.
        PlacementCase{"settingsDoubled", QRect(0, 14, 960, 526), QSize(980, 680), QRect(0, 14, 944, 482)},
        PlacementCase{"welcomeDoubled", QRect(0, 14, 960, 526), QSize(580, 640), QRect(182, 14, 580, 482)},
        // 1366×768 at 125 %, the second screen to the right of a 1920-wide one.
        PlacementCase{"welcomeSecondScreen", QRect(1920, 0, 1093, 614), QSize(580, 640), QRect(2168, 0, 580, 570)}),
    [](const testing::TestParamInfo<PlacementCase> &param) { return std::string(param.param.name); });

struct StripScreenCase
{
    const char *name;
    ScreenInfo screen;
};

void PrintTo(const StripScreenCase &c, std::ostream *os)
{
    *os << c.name;
}

using TestScreens::monitor;

class WindowPlacementBelowTheStrip : public testing::TestWithParam<StripScreenCase>
{ };

// The strip lies across the top of the screen in front of every window: each window opens with
// its whole frame, title bar included, below it and inside the usable area.
TEST_P(WindowPlacementBelowTheStrip, EveryWindowOpensClearOfTheStrip)
{
    const ScreenInfo &screen = GetParam().screen;
    const QRect available = screen.availableFrame.toRect();
    const QRectF strip = PanelFrame::frame(screen, false, 0);
    const QRect area = WindowPlacement::clearOfStrip(available, screen);
    EXPECT_TRUE(available.contains(area));
    for (const QSize wanted : {QSize(980, 680), QSize(580, 640), QSize(300, 200)}) {
        SCOPED_TRACE(testing::Message() << wanted.width() << "x" << wanted.height());
        const QRect placed = WindowPlacement::centred(area, wanted);
        const QRect framed(placed.topLeft(), placed.size().grownBy(WindowPlacement::frameAllowance));
        EXPECT_GE(framed.top(), strip.bottom()) << "the title bar lies under the strip";
        EXPECT_TRUE(available.contains(framed));
        EXPECT_GT(placed.height(), 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Table, WindowPlacementBelowTheStrip,
                         testing::Values(StripScreenCase{"Laptop1366", monitor(1366, 768, 1)},
                                         StripScreenCase{"Laptop1366At125", monitor(1366, 768, 1.25)},
                                         StripScreenCase{"Laptop1366At200", monitor(1366, 768, 2)},
                                         StripScreenCase{"Small1024", monitor(1024, 768, 1)},
                                         StripScreenCase{"FullHdUnderATopBar", monitor(1920, 1080, 1, 27)},
                                         StripScreenCase{"FullHdAt200UnderATopBar", monitor(1920, 1080, 2, 14)},
                                         StripScreenCase{"SecondScreen", monitor(1366, 768, 1.25, 0, 1920)},
                                         StripScreenCase{"NotchedLaptop", TestScreens::notchedLaptop()}),
                         [](const testing::TestParamInfo<StripScreenCase> &param) {
                             return std::string(param.param.name);
                         });

// At 1366×768 the settings window's title bar stood under the strip; a desktop bar lower than
// the strip already keeps it clear, and the strip's neighbour screen is not its business.
TEST(WindowPlacement, TheAreaStartsBelowTheStripOnlyWhereTheStripReaches)
{
    const ScreenInfo laptop = monitor(1366, 768, 1);
    const double stripBottom = PanelFrame::frame(laptop, false, 0).bottom();
    ASSERT_GT(stripBottom, 0);
    EXPECT_EQ(WindowPlacement::clearOfStrip(QRect(0, 0, 1366, 768), laptop).top(), std::ceil(stripBottom));
    EXPECT_EQ(WindowPlacement::clearOfStrip(QRect(0, 40, 1366, 728), laptop), QRect(0, 40, 1366, 728));
    EXPECT_EQ(WindowPlacement::clearOfStrip(QRect(1366, 0, 1920, 1080), laptop), QRect(1366, 0, 1920, 1080));
}

TEST(WindowPlacement, AnAreaSmallerThanTheFrameGivesNoNegativeSize)
{
    const QRect placed = WindowPlacement::centred(QRect(0, 0, 10, 10), QSize(580, 640));
    EXPECT_EQ(placed.size(), QSize(0, 0));
}

} // namespace
