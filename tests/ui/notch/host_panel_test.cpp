#include "ui/notch/host_panel.h"

#include "ui/components/shader_driver.h"

#include "../strips/strip_test_env.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

class HostPanelTest : public testing::Test
{
protected:
    StripTestEnv env;
    ShaderDriver shader{{}, env.wall};
};

// A laptop panel with a camera housing between two usable top areas.
ScreenInfo notchedLaptop()
{
    ScreenInfo info;
    info.id = u"eDP-1"_s;
    info.frame = QRectF(0, 0, 1512, 982);
    info.availableFrame = QRectF(0, 32, 1512, 950);
    info.devicePixelRatio = 2;
    info.safeAreaTop = 32;
    info.auxiliaryTopLeft = QSizeF(540, 32);
    info.auxiliaryTopRight = QSizeF(540, 32);
    info.stableKey = u"LAPTOP"_s;
    return info;
}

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
    ScreenInfo monitor;
    monitor.id = u"DP-1"_s;
    monitor.frame = monitor.availableFrame = QRectF(0, 0, 1920, 1080);
    monitor.stableKey = u"MONITOR"_s;
    HostPanel panel(monitor, env.context(), shader);
    EXPECT_EQ(panel.targetFrame(), QRect(643, 0, 634, 32));
    EXPECT_TRUE(panel.paintedRegion().contains(QPoint(panel.width() / 2, 10)));

    env.expansion.setExpanded(true);
    panel.relayout(monitor, true, 380, false);
    EXPECT_EQ(panel.targetFrame().height(), 32 + 380);
    EXPECT_TRUE(panel.paintedRegion().contains(QPoint(panel.width() / 2, 200))) << "the drop-down area";
}

} // namespace
