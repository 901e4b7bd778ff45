/*
 * Checks which parts of a HostPanel take input, by asking its painted region about single points:
 * none at the middle of a notched laptop's panel, but there on a plain monitor, both closed and
 * after expansion.
 */
#include "ui/notch/host_panel.h"

#include "ui/components/shader_driver.h"

#include "../strips/strip_test_env.h"
#include "test_screens.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

class HostPanelTest : public testing::Test
{
protected:
    StripTestEnv env;
    ShaderDriver shader{{}, env.wall};
};

using TestScreens::notchedLaptop;

TEST_F(HostPanelTest, TakesNoInputOverARealCameraHousing)
{
    HostPanel panel(notchedLaptop(), env.context(), shader);
    const QRegion region = panel.paintedRegion();
    const int middle = panel.width() / 2;
    EXPECT_FALSE(region.contains(QPoint(middle, 10))) << "the housing gap must let clicks through";
    EXPECT_TRUE(region.contains(QPoint(5, 10)));
    EXPECT_TRUE(region.contains(QPoint(panel.width() - 5, 10)));
}

TEST_F(HostPanelTest, SimulatedIslandIsDrawnAndTakesInput)
{
    const ScreenInfo monitor = TestScreens::plainMonitor();
    HostPanel panel(monitor, env.context(), shader);
    // Centred on the screen: 643 + 634 / 2 = 960.
    EXPECT_EQ(panel.targetFrame(), QRect(643, 0, 634, 32));
    EXPECT_TRUE(panel.paintedRegion().contains(QPoint(panel.width() / 2, 10)));

    env.expansion.setExpanded(true);
    // The 380 goes below the 32-point strip, so the point at y = 200 lies in the added area.
    panel.relayout(monitor, true, 380, false);
    EXPECT_EQ(panel.targetFrame().height(), 32 + 380);
    EXPECT_TRUE(panel.paintedRegion().contains(QPoint(panel.width() / 2, 200))) << "the drop-down area";
}

} // namespace
