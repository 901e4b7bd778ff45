// The program's ordinary windows (settings, welcome, a chart) open with their whole frame, title
// bar included, on the screen and below the strip that lies across its top. The strip's
// rectangle is the strip's own (the panel frame of the screen, as tall as the island), not the
// room the windows are placed in. ctest runs this suite again on screens of other sizes and
// scales: the offscreen platform, given one screen each.
#include "core/models/panel_frame.h"
#include "ui/app/window_controllers.h"
#include "ui/app/window_placement.h"
#include "ui/chart/chart_window.h"
#include "ui/notch/screens.h"

#include "chart_windows.h"
#include "qt_printers.h"

#include <QApplication>
#include <QScreen>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

using namespace Qt::StringLiterals;

namespace {

// How a window is opened, and where the window manager draws its frame: around its content,
// whose position is set (a chart), or from the position of the frame itself (the settings and
// welcome windows are moved, which places their frame). Either way the frame is taken at its
// largest, the allowance the windows are placed with.
struct OrdinaryWindow
{
    const char *name;
    std::function<QWidget *()> open;
    bool placedByContent;
};

void PrintTo(const OrdinaryWindow &window, std::ostream *os)
{
    *os << window.name;
}

QRect framed(const QWidget &window, bool placedByContent)
{
    if (placedByContent)
        return window.geometry().marginsAdded(WindowPlacement::frameAllowance);
    return {window.frameGeometry().topLeft(), window.size().grownBy(WindowPlacement::frameAllowance)};
}

class WindowFramesBelowTheStrip : public testing::TestWithParam<OrdinaryWindow>
{
protected:
    void TearDown() override { closeEveryWindow(); }
};

TEST_P(WindowFramesBelowTheStrip, TheWholeFrameIsOnTheScreenBelowTheStrip)
{
    QScreen *screen = QGuiApplication::primaryScreen();
    ASSERT_NE(screen, nullptr);
    QCursor::setPos(screen->geometry().center());
    const QRect available = screen->availableGeometry();
    const QRectF strip = PanelFrame::frame(Screens::infoOf(*screen), false, 0);
    ASSERT_GT(strip.height(), 0);
    SCOPED_TRACE(testing::Message() << "screen " << testing::PrintToString(screen->geometry()) << " at "
                                    << screen->devicePixelRatio() << ", strip "
                                    << testing::PrintToString(strip.toAlignedRect()));

    const QWidget *window = GetParam().open();
    ASSERT_NE(window, nullptr);
    const QRect frame = framed(*window, GetParam().placedByContent);
    EXPECT_TRUE(available.contains(frame)) << testing::PrintToString(frame) << " reaches off the screen";
    EXPECT_GE(frame.top(), strip.bottom()) << testing::PrintToString(frame) << ": the title bar lies under the strip";
    // Held no larger than that: a minimum the screen has no room for would grow it off again.
    EXPECT_LE(window->minimumSize().width(), window->width());
    EXPECT_LE(window->minimumSize().height(), window->height());
    EXPECT_GT(window->height(), 0);
}

INSTANTIATE_TEST_SUITE_P(Table, WindowFramesBelowTheStrip,
                         testing::Values(OrdinaryWindow{"Settings",
                                                        [] {
                                                            SettingsWindowController::shared().present();
                                                            return SettingsWindowController::shared().window();
                                                        },
                                                        false},
                                         OrdinaryWindow{"Welcome",
                                                        [] {
                                                            WelcomeWindowController::shared().present();
                                                            return WelcomeWindowController::shared().window();
                                                        },
                                                        false},
                                         OrdinaryWindow{"Chart",
                                                        [] {
                                                            ChartWindowRegistry::shared().present(u"BTC"_s);
                                                            const auto *controller =
                                                                ChartWindowRegistry::shared().controller(u"BTC"_s);
                                                            return controller ? controller->window() : nullptr;
                                                        },
                                                        true},
                                         OrdinaryWindow{"ChartOnTheScreenNamed",
                                                        [] {
                                                            ChartWindowRegistry::shared().present(
                                                                u"ETH"_s, QGuiApplication::primaryScreen());
                                                            const auto *controller =
                                                                ChartWindowRegistry::shared().controller(u"ETH"_s);
                                                            return controller ? controller->window() : nullptr;
                                                        },
                                                        true}),
                         [](const auto &param) { return std::string(param.param.name); });

} // namespace
