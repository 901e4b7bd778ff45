// Where the settings and welcome windows open: centred in the usable area of the screen, never
// larger than it.
#include "ui/app/window_placement.h"

#include "qt_printers.h"

#include <gtest/gtest.h>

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

TEST(WindowPlacement, AnAreaSmallerThanTheFrameGivesNoNegativeSize)
{
    const QRect placed = WindowPlacement::centred(QRect(0, 0, 10, 10), QSize(580, 640));
    EXPECT_EQ(placed.size(), QSize(0, 0));
}

} // namespace
