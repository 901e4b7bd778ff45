// The drop-down panel closes as the user expects when the pointer goes elsewhere: a click on
// the desktop closes it even when the hotkey pinned it open, and an open panel that was not
// pinned closes once the pointer leaves it for the desktop, whichever of the program's own
// windows it crossed on the way; and a strip's hover ends however the pointer went. The mouse is
// the X server's, driven through XTEST.
#include "journey.h"
#include "xdotool.h"

#include "core/models/settings_keys.h"
#include "ui/app/app_delegate.h"
#include "ui/chart/chart_window.h"
#include "ui/strips/marquee_clock.h"
#include "ui/strips/strip_row.h"
#include "ui/strips/ticker_strip.h"

#include <QApplication>
#include <QEvent>
#include <QProcess>
#include <QStandardPaths>
#include <QWindow>

using namespace std::chrono_literals;
using namespace Qt::StringLiterals;

namespace {

// Mouse presses that reached a window from the X server.
class PressCounter : public QObject
{
public:
    explicit PressCounter(QWindow *window) : QObject(window) { window->installEventFilter(this); }
    int presses = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        presses += event->type() == QEvent::MouseButtonPress;
        return false;
    }
};

class PanelJourney : public Journey
{
protected:
    void SetUp() override
    {
        Journey::SetUp();
        if (IsSkipped())
            return;
        if (!Xdotool::installed())
            GTEST_SKIP() << "xdotool is not installed";
    }

    Expansion &expansion() const { return delegate->expansion(); }
    bool collapsed() const { return !expansion().expanded() && !expansion().pinned(); }

    // A chart window, well away from the strips and the open panel.
    QWidget *openChart()
    {
        ChartWindowRegistry::shared().present(u"BTC"_s);
        FullscreenChartWindowController *controller = ChartWindowRegistry::shared().controller(u"BTC"_s);
        QWidget *chart = controller ? controller->window() : nullptr;
        if (!chart || !QTest::qWaitForWindowExposed(chart)) {
            ADD_FAILURE() << "the chart window did not open";
            return nullptr;
        }
        return chart;
    }

    // A point of the desktop that no window of the program covers.
    static constexpr QPoint desktop{100, 900};
};

} // namespace

TEST_F(PanelJourney, AClickOnTheDesktopClosesThePanelTheHotkeyPinned)
{
    seedReturningUser();
    seed(SettingsKeys::fennerwhiskHotkeyEnabled(), true);
    launch();
    ASSERT_TRUE(waitForPrice(u"BTC"_s, 61'200, 20s));
    QWidget *chart = openChart();
    ASSERT_TRUE(chart);
    const auto *chartPresses = new PressCounter(chart->windowHandle());

    Xdotool::run({u"key"_s, u"ctrl+alt+t"_s});
    ASSERT_TRUE(waitFor([&] { return expansion().expanded() && expansion().pinned(); }, 5s))
        << "the hotkey did not pin the panel open";
    screenshot(u"pinned"_s);

    // A click in the program's own chart window is not a click elsewhere. The window's press
    // comes after the desktop-wide one, so once the window has it, both have been seen.
    Xdotool::clickAt(chart->mapToGlobal(chart->rect().center()));
    ASSERT_TRUE(waitFor([&] { return chartPresses->presses == 1; }, 5s));
    QCoreApplication::processEvents();
    EXPECT_TRUE(expansion().expanded() && expansion().pinned()) << "a click in the chart window closed the panel";

    Xdotool::clickAt(desktop);
    EXPECT_TRUE(waitFor([&] { return collapsed(); }, 5s))
        << "a click on the desktop left the panel open; see " << qPrintable(screenshot(u"still-open"_s));
}

TEST_F(PanelJourney, TheOpenPanelClosesWhenThePointerLeavesOverAChartForTheDesktop)
{
    seedReturningUser();
    launch();
    ASSERT_TRUE(waitForPrice(u"BTC"_s, 61'200, 20s));
    QWidget *chart = openChart();
    ASSERT_TRUE(chart);

    // A click on the ticker strip opens the panel, not pinned.
    StripRow *row = stripRow();
    ASSERT_TRUE(row);
    const RowLayout layout = row->rowLayout();
    const bool tickersLeft = dynamic_cast<TickerStrip *>(row->strip(StripRow::Side::A)) != nullptr;
    ASSERT_TRUE(tickersLeft || dynamic_cast<TickerStrip *>(row->strip(StripRow::Side::B)));
    Xdotool::clickAt(row->mapToGlobal((tickersLeft ? layout.left : layout.right).center().toPoint()));
    ASSERT_TRUE(waitFor([&] { return expansion().expanded(); }, 5s)) << "a click on the strip did not open the panel";
    EXPECT_FALSE(expansion().pinned());

    // Over the chart window the panel stays open: the window is the program's own. The window
    // hears of the pointer after the desktop-wide motion has been seen.
    Xdotool::moveTo(chart->mapToGlobal(chart->rect().center()));
    ASSERT_TRUE(waitFor([&] { return chart->underMouse(); }, 5s));
    QCoreApplication::processEvents();
    EXPECT_TRUE(expansion().expanded()) << "the pointer over the chart window closed the panel";
    screenshot(u"over-chart"_s);

    Xdotool::moveTo(desktop);
    EXPECT_TRUE(waitFor([&] { return !expansion().expanded(); }, 5s))
        << "the pointer on the desktop left the panel open; see " << qPrintable(screenshot(u"still-open"_s));
}

// Where the pointer is as the strip's menu is left with Escape.
struct MenuLeft
{
    const char *name;
    bool pointerOnTheStrip;
};

void PrintTo(const MenuLeft &left, std::ostream *os)
{
    *os << left.name;
}

class PanelJourneyStripMenu : public PanelJourney, public testing::WithParamInterface<MenuLeft>
{ };

// A right-click on a strip opens its menu, which takes the pointer and with it the strip's hover.
// The menu is left with Escape: with the pointer gone beside the strip, the strip hears no leave,
// yet the headlines move again; with the pointer still on the strip, nothing moves it, yet the
// hover holds the headlines again, until the pointer goes.
TEST_P(PanelJourneyStripMenu, TheHoverFollowsThePointerOnceTheMenuIsLeft)
{
    seedReturningUser();
    launch();
    ASSERT_TRUE(waitForPrice(u"BTC"_s, 61'200, 20s));
    StripRow *row = stripRow();
    ASSERT_TRUE(row);
    const RowLayout layout = row->rowLayout();
    const bool tickersLeft = dynamic_cast<TickerStrip *>(row->strip(StripRow::Side::A)) != nullptr;
    const QPoint onTheStrip = row->mapToGlobal((tickersLeft ? layout.left : layout.right).center().toPoint());
    Xdotool::moveTo(onTheStrip);
    ASSERT_TRUE(waitFor([] { return MarqueeClock::shared().isPaused(); }, 5s))
        << "the hover did not hold the headlines";

    Xdotool::run({u"click"_s, u"3"_s});
    ASSERT_TRUE(waitFor([] { return QApplication::activePopupWidget() != nullptr; }, 5s)) << "no strip menu opened";
    ASSERT_TRUE(waitFor([] { return !MarqueeClock::shared().isPaused(); }, 5s)) << "the menu left the hover on";
    if (!GetParam().pointerOnTheStrip)
        Xdotool::moveTo(desktop);
    Xdotool::run({u"key"_s, u"Escape"_s});
    ASSERT_TRUE(waitFor([] { return QApplication::activePopupWidget() == nullptr; }, 5s));

    if (GetParam().pointerOnTheStrip) {
        EXPECT_TRUE(waitFor([] { return MarqueeClock::shared().isPaused(); }, 5s))
            << "the headlines run under the pointer; see " << qPrintable(screenshot(u"running"_s));
        Xdotool::moveTo(desktop);
    }
    EXPECT_TRUE(waitFor([] { return !MarqueeClock::shared().isPaused(); }, 5s))
        << "the headlines stand still; see " << qPrintable(screenshot(u"still-paused"_s));
}

INSTANTIATE_TEST_SUITE_P(Table, PanelJourneyStripMenu,
                         testing::Values(MenuLeft{"PointerBesideTheStrip", false}, MenuLeft{"PointerOnTheStrip", true}),
                         [](const auto &param) { return std::string(param.param.name); });
