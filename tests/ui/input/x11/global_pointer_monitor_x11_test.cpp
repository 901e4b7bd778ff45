// The desktop-wide pointer monitor against a real X server: pointer moves and clicks sent
// through the XTEST extension, as a user's mouse would make them.
#include "ui/input/global_pointer_monitor.h"

#include "qt_printers.h"
#include "x11_client.h"
#include "xdotool.h"

#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>
#include <QWindow>

using namespace Qt::StringLiterals;

namespace {

class GlobalPointerMonitorX11 : public X11Test
{
protected:
    void SetUp() override
    {
        X11Test::SetUp();
        if (IsSkipped())
            return;
        if (!Xdotool::installed())
            GTEST_SKIP() << "xdotool is not installed";
        ASSERT_TRUE(monitor.isAvailable()) << "the monitor refused an X server with XInput 2";
    }
    // Waits for the spy's `count`th signal; true when it came.
    static bool waitForCount(QSignalSpy &spy, qsizetype count)
    {
        return QTest::qWaitFor([&] { return spy.size() >= count; }, 5000);
    }
    static QPoint position(const QSignalSpy &spy, qsizetype index) { return spy.at(index).at(0).toPoint(); }

    GlobalPointerMonitor monitor;
    QSignalSpy moves{&monitor, &GlobalPointerMonitor::moved};
    QSignalSpy presses{&monitor, &GlobalPointerMonitor::pressed};
};

// Qt has already agreed on its XInput version over the connection the monitor shares; asking
// again must neither fail nor lower it, however many monitors ask.
TEST_F(GlobalPointerMonitorX11, AvailableOnQtsConnectionEveryTime)
{
    const GlobalPointerMonitor second;
    const GlobalPointerMonitor third;
    EXPECT_TRUE(second.isAvailable());
    EXPECT_TRUE(third.isAvailable());
}

struct ButtonCase
{
    int button;
    bool reported;
};

void PrintTo(const ButtonCase &c, std::ostream *os)
{
    *os << "button " << c.button;
}

class GlobalPointerMonitorButtons : public GlobalPointerMonitorX11, public testing::WithParamInterface<ButtonCase>
{ };

// Any button is a press; the wheel's notches are scrolling, not presses. A left click after
// each shows what came before it: events arrive in the order they were made.
TEST_P(GlobalPointerMonitorButtons, ReportsPressesButNotTheWheel)
{
    const auto [button, reported] = GetParam();
    monitor.setWatchPresses(true);
    const QPoint at(700, 600);
    const QPoint sentinel(300, 900);
    Xdotool::clickAt(at, button);
    if (reported) {
        ASSERT_TRUE(waitForCount(presses, 1)) << "button " << button << " was not reported";
        EXPECT_EQ(position(presses, 0), at);
    }
    Xdotool::clickAt(sentinel);
    const qsizetype expected = reported ? 2 : 1;
    ASSERT_TRUE(waitForCount(presses, expected));
    EXPECT_EQ(presses.size(), expected);
    EXPECT_EQ(position(presses, expected - 1), sentinel);
    EXPECT_TRUE(moves.isEmpty()) << "motion was not watched";
}

INSTANTIATE_TEST_SUITE_P(Buttons, GlobalPointerMonitorButtons,
                         testing::Values(ButtonCase{1, true}, ButtonCase{2, true}, ButtonCase{3, true},
                                         ButtonCase{8, true}, ButtonCase{4, false}, ButtonCase{5, false},
                                         ButtonCase{6, false}, ButtonCase{7, false}),
                         [](const testing::TestParamInfo<ButtonCase> &param) {
                             return (param.param.reported ? "Button" : "Wheel") + std::to_string(param.param.button);
                         });

TEST_F(GlobalPointerMonitorX11, ReportsMotionWhileWatched)
{
    monitor.setWatchMotion(true);
    Xdotool::moveTo({400, 300});
    ASSERT_TRUE(QTest::qWaitFor([&] { return !moves.isEmpty() && moves.last().at(0).toPoint() == QPoint(400, 300); }));
    Xdotool::moveTo({1200, 800});
    ASSERT_TRUE(QTest::qWaitFor([&] { return moves.last().at(0).toPoint() == QPoint(1200, 800); }));
    EXPECT_TRUE(presses.isEmpty());
}

// Once nothing watches, nothing is reported; the moves watched afterwards show that the
// clicks made before them have been handled.
TEST_F(GlobalPointerMonitorX11, SilentOnceUnwatched)
{
    monitor.setWatchPresses(true);
    monitor.setWatchMotion(true);
    monitor.setWatchPresses(false);
    monitor.setWatchMotion(false);
    Xdotool::clickAt({500, 500});
    Xdotool::clickAt({520, 540}, 3);
    monitor.setWatchMotion(true);
    Xdotool::moveTo({900, 100});
    ASSERT_TRUE(QTest::qWaitFor([&] { return !moves.isEmpty() && moves.last().at(0).toPoint() == QPoint(900, 100); }));
    EXPECT_TRUE(presses.isEmpty());
    EXPECT_EQ(moves.size(), 1) << "the moves made by the clicks were not watched";
}

// A click on one of the program's own windows is reported as well (the owner tells its
// windows apart by position), and the window still gets its click.
TEST_F(GlobalPointerMonitorX11, ReportsPressesOverOwnWindows)
{
    struct ClickCountingWindow : QWindow
    {
        int clicks = 0;
        void mousePressEvent(QMouseEvent *) override { ++clicks; }
    } window;
    window.setGeometry(200, 200, 400, 300);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    monitor.setWatchPresses(true);

    Xdotool::clickAt({400, 350});
    ASSERT_TRUE(waitForCount(presses, 1));
    EXPECT_EQ(position(presses, 0), QPoint(400, 350));
    EXPECT_TRUE(QTest::qWaitFor([&] { return window.clicks == 1; }));
}

} // namespace
