// Chart windows: one per symbol, cascading, placed inside the visible frame, closed by
// Escape only when they are the active window, counted with the other ordinary windows.
#include "ui/chart/chart_window.h"

#include "core/models/panel_frame.h"
#include "ui/app/window_controllers.h"
#include "ui/app/window_placement.h"

#include "chart_windows.h"
#include "qt_printers.h"
#include "test_screens.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QScreen>
#include <QTest>

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

struct PlacementCase
{
    const char *name;
    QRect visibleFrame;
    int openIndex;
    QRect geometry; // the content, inside the window manager's frame
};

void PrintTo(const PlacementCase &c, std::ostream *os)
{
    *os << c.name;
}

class ChartWindowPlacementTest : public testing::TestWithParam<PlacementCase>
{ };

TEST_P(ChartWindowPlacementTest, CentredAboveTheBottomAndCascading)
{
    const PlacementCase c = GetParam();
    const QRect geometry = FullscreenChartWindowController::placement(c.visibleFrame, c.openIndex);
    EXPECT_EQ(geometry, c.geometry);
    // The whole framed window, title bar included, lies inside the visible frame.
    const QRect framed = geometry.marginsAdded(WindowPlacement::frameAllowance);
    EXPECT_TRUE(c.visibleFrame.contains(framed)) << testing::PrintToString(framed);
}

INSTANTIATE_TEST_SUITE_P(
    Table, ChartWindowPlacementTest,
    testing::Values(
        // 8 points above the bottom of a 1440 × 875 frame, centred.
        PlacementCase{"Laptop", QRect(0, 0, 1440, 875), 0, QRect(220, 227, 1000, 640)},
        PlacementCase{"SecondWindowMovesRightAndUp", QRect(0, 0, 1440, 875), 1, QRect(248, 199, 1000, 640)},
        PlacementCase{"SeventhStartsOver", QRect(0, 0, 1440, 875), 6, QRect(220, 227, 1000, 640)},
        PlacementCase{"UnderATopBar", QRect(0, 32, 1920, 1048), 0, QRect(460, 432, 1000, 640)},
        PlacementCase{"SecondScreen", QRect(1920, 0, 1280, 1024), 0, QRect(2060, 376, 1000, 640)},
        // Too little room for the framed window: it shrinks to fit, its title bar on screen.
        PlacementCase{"SmallFrameShrinks", QRect(0, 0, 800, 600), 0, QRect(8, 36, 784, 556)},
        // 1920 × 1080 at 200 %, bare and under a top bar.
        PlacementCase{"DoubledFullHd", QRect(0, 0, 960, 540), 0, QRect(8, 36, 944, 496)},
        PlacementCase{"DoubledFullHdUnderATopBar", QRect(0, 14, 960, 526), 3, QRect(8, 50, 944, 482)},
        // Less room than the minimum size: the minimum gives way, the window stays whole.
        PlacementCase{"TheMinimumGivesWay", QRect(100, 50, 400, 300), 2, QRect(108, 86, 384, 256)},
        PlacementCase{"CascadeKeptInside", QRect(0, 0, 1010, 700), 5, QRect(8, 36, 994, 640)}),
    [](const testing::TestParamInfo<PlacementCase> &param) { return std::string(param.param.name); });

using TestScreens::monitor;

struct ScreenCase
{
    const char *name;
    ScreenInfo screen;
};

void PrintTo(const ScreenCase &c, std::ostream *os)
{
    *os << c.name;
}

class ChartWindowOnScreens : public testing::TestWithParam<ScreenCase>
{ };

// Every window of the cascade, on every screen, opens whole on the screen: its frame, title bar
// included, below the strip that lies across the top (the strip's own rectangle) and above the
// screen's bottom edge. Where the room under the strip is less than the minimum size, the
// minimum gives way; elsewhere the window keeps it.
TEST_P(ChartWindowOnScreens, OpensWholeBelowTheStrip)
{
    const ScreenInfo &screen = GetParam().screen;
    const QRect available = screen.availableFrame.toRect();
    const QRectF strip = PanelFrame::frame(screen, false, 0);
    ASSERT_GT(strip.height(), 0);
    // The room under the strip, which the test knows from the strip's rectangle alone.
    const int roomTop = std::max(int(std::ceil(strip.bottom())), available.top());
    const QSize room(available.width(), available.top() + available.height() - roomTop);
    for (int openIndex = 0; openIndex <= FullscreenChartWindowController::cascadePositions; ++openIndex) {
        SCOPED_TRACE(openIndex);
        const QRect geometry = FullscreenChartWindowController::placement(screen, openIndex);
        const QRect framed = geometry.marginsAdded(WindowPlacement::frameAllowance);
        EXPECT_TRUE(available.contains(framed)) << testing::PrintToString(framed) << " reaches off the screen";
        EXPECT_GE(framed.top(), strip.bottom())
            << testing::PrintToString(framed) << ": the title bar lies under the strip";
        const QSize least = FullscreenChartWindowController::minimumSizeAt(geometry);
        EXPECT_LE(least.width(), geometry.width());
        EXPECT_LE(least.height(), geometry.height());
        const QSize leastFramed = FullscreenChartWindowController::minimumSize.grownBy(WindowPlacement::frameAllowance);
        if (room.width() >= leastFramed.width() && room.height() >= leastFramed.height()) {
            EXPECT_EQ(least, FullscreenChartWindowController::minimumSize);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Table, ChartWindowOnScreens,
                         testing::Values(ScreenCase{"Laptop1366", monitor(1366, 768, 1)},
                                         ScreenCase{"Laptop1366At125", monitor(1366, 768, 1.25)},
                                         ScreenCase{"Laptop1366At150", monitor(1366, 768, 1.5)},
                                         ScreenCase{"Laptop1366At200", monitor(1366, 768, 2)},
                                         ScreenCase{"Small1024", monitor(1024, 768, 1)},
                                         ScreenCase{"Hd720At150", monitor(1280, 720, 1.5)},
                                         ScreenCase{"FullHdUnderATopBar", monitor(1920, 1080, 1, 27)},
                                         ScreenCase{"FullHdAt200UnderATopBar", monitor(1920, 1080, 2, 14)},
                                         ScreenCase{"Qhd2560At175", monitor(2560, 1440, 1.75)},
                                         ScreenCase{"Uhd3840At200", monitor(3840, 2160, 2)},
                                         ScreenCase{"SecondScreen", monitor(1366, 768, 1.25, 0, 1920)},
                                         ScreenCase{"NotchedLaptop", TestScreens::notchedLaptop()}),
                         [](const testing::TestParamInfo<ScreenCase> &param) { return std::string(param.param.name); });

// At 1366 × 768 and 200 %, 683 × 384 points, the room under the strip is less than the minimum
// size: the window is as tall as that room, and as wide as it wants.
TEST(ChartWindowOnScreens, AShortScreenGivesTheWindowItsWholeRoom)
{
    const ScreenInfo screen = monitor(1366, 768, 2);
    const QRect geometry = FullscreenChartWindowController::placement(screen, 0);
    const double stripBottom = PanelFrame::frame(screen, false, 0).bottom();
    EXPECT_LT(geometry.height(), FullscreenChartWindowController::minimumSize.height());
    EXPECT_EQ(geometry.top() - WindowPlacement::frameAllowance.top(), int(std::ceil(stripBottom)));
    EXPECT_EQ(geometry.bottom() + WindowPlacement::frameAllowance.bottom(), 383);
    EXPECT_EQ(geometry.width(), 683 - WindowPlacement::frameAllowance.left() - WindowPlacement::frameAllowance.right());
    EXPECT_EQ(FullscreenChartWindowController::minimumSizeAt(geometry),
              QSize(FullscreenChartWindowController::minimumSize.width(), geometry.height()));
}

// With no screen named, a window opens on the first screen with a camera housing, else on the
// main one: the Layout pane's rule.
struct DefaultScreenCase
{
    const char *name;
    QList<ScreenInfo> screens;
    std::optional<ScreenInfo> main;
    std::optional<QRect> availableFrame;
};

void PrintTo(const DefaultScreenCase &c, std::ostream *os)
{
    *os << c.name;
}

ScreenInfo monitorAt(const QRectF &availableFrame)
{
    ScreenInfo screen = TestScreens::plainMonitor();
    screen.frame = screen.availableFrame = availableFrame;
    return screen;
}

class ChartWindowDefaultScreenTest : public testing::TestWithParam<DefaultScreenCase>
{ };

TEST_P(ChartWindowDefaultScreenTest, OpensOnTheHousedScreenElseTheMainOne)
{
    const DefaultScreenCase &c = GetParam();
    const std::optional<ScreenInfo> screen = FullscreenChartWindowController::defaultScreen(c.screens, c.main);
    EXPECT_EQ(screen ? std::optional(screen->availableFrame.toRect()) : std::nullopt, c.availableFrame);
}

INSTANTIATE_TEST_SUITE_P(
    Table, ChartWindowDefaultScreenTest,
    testing::Values(
        // An external display listed first (and main), the notched built-in panel second.
        DefaultScreenCase{"NotchedPanelListedSecond",
                          {monitorAt(QRectF(0, 0, 1920, 1080)), TestScreens::notchedLaptop()},
                          monitorAt(QRectF(0, 0, 1920, 1080)),
                          QRect(0, 37, 1512, 945)},
        DefaultScreenCase{"NoHousingTakesTheMain",
                          {monitorAt(QRectF(0, 0, 1920, 1080)), monitorAt(QRectF(1920, 0, 2560, 1440))},
                          monitorAt(QRectF(1920, 0, 2560, 1440)),
                          QRect(1920, 0, 2560, 1440)},
        DefaultScreenCase{"NoScreen", {}, std::nullopt, std::nullopt}),
    [](const testing::TestParamInfo<DefaultScreenCase> &param) { return std::string(param.param.name); });

class ChartWindowTest : public testing::Test
{
protected:
    void TearDown() override { closeEveryWindow(); }

    static void settle() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    ChartWindowRegistry registry;
};

TEST_F(ChartWindowTest, OneWindowPerSymbol)
{
    const int before = AuxWindowActivation::count();
    registry.present(u"BTC"_s);
    registry.present(u"BTC"_s);
    EXPECT_EQ(registry.count(), 1);
    QWidget *window = registry.controller(u"BTC"_s)->window();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->windowTitle(), u"BTC"_s);
    EXPECT_EQ(window->minimumSize(), QSize(520, 360));
    EXPECT_EQ(AuxWindowActivation::count(), before + 1);

    window->close();
    settle();
    EXPECT_EQ(registry.count(), 0);
    EXPECT_EQ(AuxWindowActivation::count(), before);
}

TEST_F(ChartWindowTest, CascadeRestartsWhenAllAreClosed)
{
    registry.present(u"BTC"_s);
    registry.present(u"ETH"_s);
    // Below the strip across the top of the screen.
    const QRect screen = WindowPlacement::clearOfStrip(QGuiApplication::primaryScreen()->availableGeometry());
    const QRect first = registry.controller(u"BTC"_s)->window()->geometry();
    EXPECT_EQ(first, FullscreenChartWindowController::placement(screen, 0));
    EXPECT_EQ(registry.controller(u"ETH"_s)->window()->geometry(),
              FullscreenChartWindowController::placement(screen, 1));

    registry.controller(u"BTC"_s)->window()->close();
    settle();
    EXPECT_EQ(FullscreenChartWindowController::openIndex(), 2) << "one window is still open";
    registry.controller(u"ETH"_s)->window()->close();
    settle();
    EXPECT_EQ(FullscreenChartWindowController::openIndex(), 0);
    registry.present(u"SOL"_s);
    EXPECT_EQ(registry.controller(u"SOL"_s)->window()->geometry().topLeft(), first.topLeft());
}

TEST_F(ChartWindowTest, EscapeClosesOnlyTheActiveChartWindow)
{
    registry.present(u"BTC"_s);
    QWidget *chart = registry.controller(u"BTC"_s)->window();
    QWidget other;
    other.show();
    QApplication::setActiveWindow(&other);
    QTest::keyClick(&other, Qt::Key_Escape);
    settle();
    EXPECT_EQ(registry.count(), 1) << "Escape typed elsewhere is not the chart's";

    QApplication::setActiveWindow(chart);
    QTest::keyClick(chart, Qt::Key_Escape);
    settle();
    EXPECT_EQ(registry.count(), 0);
}

TEST_F(ChartWindowTest, TheContentCanCloseItsWindow)
{
    std::function<void()> closeAction;
    registry.setContentFactory([&](const QString &symbol, std::function<void()> close) {
        closeAction = std::move(close);
        return new QLabel(symbol);
    });
    registry.present(u"ETH"_s);
    ASSERT_TRUE(closeAction);
    closeAction();
    settle();
    EXPECT_EQ(registry.count(), 0);
    closeAction(); // after the window is gone: nothing happens
}

TEST_F(ChartWindowTest, WindowIsDark)
{
    registry.present(u"BTC"_s);
    const QPalette palette = registry.controller(u"BTC"_s)->window()->palette();
    EXPECT_LT(palette.color(QPalette::Window).lightness(), 60);
    EXPECT_GT(palette.color(QPalette::WindowText).lightness(), 200);
}

} // namespace
