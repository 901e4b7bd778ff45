// Moving through time in the full-screen chart with synthetic events: the left edge's bounds,
// drag pans with a glide after release, pinches, the wheel (precise and line-based, with and
// without Shift), the double click reset and Escape.
#include "ui/chart/chart_interaction.h"

#include "core/chart/chart_math.h"
#include "fake_clock.h"
#include "qt_printers.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QNativeGestureEvent>
#include <QSignalSpy>
#include <QWheelEvent>
#include <QWidget>

#include <gtest/gtest.h>

#include <cmath>

using namespace std::chrono_literals;
using namespace Qt::StringLiterals;
namespace Math = FullscreenChartMath;

namespace {

// Feeds hand-built Qt events to a ChartInteraction and checks what it does to a fake chart's span
// and left edge. Most tests call its event filter directly, so the returned bool shows whether the
// event was consumed; the last tests send events through Qt to check which widgets are watched.
// Two clocks run independently: timestamps on the mouse events give the speed of a flick, while
// the fake clock moves the glide that follows. The common setup is an hour's span on a 120 point
// plot with the left edge at 10:30 and no candles, so the edge is unbounded until a test sets
// some.
const QDateTime day(QDate(2026, 1, 5), QTime(0, 0), QTimeZone::utc());

// Times are offsets from a fixed UTC midnight, so no daylight saving change can bend the
// arithmetic: at(10, 30) is 37,800 s after day.
QDateTime at(int hours, int minutes)
{
    return day.addSecs(hours * 3600 + minutes * 60);
}

// Signed: negative when to is earlier than from, which is how the tests tell a move toward earlier
// times. Working from milliseconds keeps the fraction that secsTo would drop.
double secondsBetween(const QDateTime &from, const QDateTime &to)
{
    return double(from.msecsTo(to)) / 1000;
}

// The view model's side, as the chart view offers it: a span under the 1 % rule, zooms held
// to the span limits, the default span of the timeframe, and the view's left edge.
class FakeChart final : public ChartNavigationTarget
{
public:
    double visibleDomain() const override { return domain; }
    void setVisibleDomain(double seconds) override { domain = Math::quantized(seconds, domain, 0.01); }
    // Changes the span but only returns the new left edge; left itself moves when the interaction
    // hands an edge back through setScrollX. That leaves room for the interaction to apply the
    // candle bounds in between. The arguments are recorded before any limit is applied, so tests
    // see the factor exactly as it was asked for.
    QDateTime zoomAnchored(double factor, double cursorFraction, const QDateTime &from) override
    {
        lastFactor = factor;
        lastFraction = cursorFraction;
        const auto zoomed =
            Math::zoomAnchored(domain, factor, cursorFraction, from, Math::minDomainSeconds, Math::maxDomainSeconds);
        domain = Math::quantized(zoomed.domain, domain, 0.01);
        return zoomed.scrollX;
    }
    // The default span is 80 candles of the timeframe: 80 × 3,600 = 288,000 s for 1h and 80 ×
    // 86,400 = 6,912,000 s for 1d. The double click tests rely on both numbers.
    void resetZoom() override { domain = Math::defaultDomain(timeframe, 80); }
    std::optional<CandleBounds> candleBounds() const override
    {
        // An invalid first alone stands for having no candles, so a test that wants bounds must
        // set both ends, as setCandles does.
        if (!first.isValid())
            return std::nullopt;
        return CandleBounds{first, last};
    }
    QDateTime scrollX() const override { return left; }
    void setScrollX(const QDateTime &x) override { left = x; }

    double domain = 3600;
    QDateTime left = at(10, 30);
    QDateTime first; // no candles unless set
    QDateTime last;
    QString timeframe = u"1h"_s;
    // Neither starting value is one a zoom in these tests passes, so a lastFactor still at 0
    // proves that zoomAnchored was never called.
    double lastFactor = 0;
    double lastFraction = -1;
};

class ChartInteractionTest : public testing::Test
{
protected:
    ChartInteractionTest()
    {
        card.resize(1000, 700);
        // 172 points wide: a plot of 120 points beside the price gutter, so an hour's span
        // is 30 seconds per point.
        plot->setGeometry(20, 60, 172, 320);
        pane->setGeometry(20, 400, 172, 96);
        // The plot is passed apart from the card because pointer fractions and widths are measured
        // on it; pane stands for another widget of the same card.
        interaction.attach(&card, plot);
    }

    void setCandles(const QDateTime &first, const QDateTime &last)
    {
        chart.first = first;
        chart.last = last;
    }

    // Returns what the event filter returns: true when the event was consumed, false when it goes
    // on to the widget. The position is local to the plot and y defaults to a point inside it.
    bool mouse(QEvent::Type type, double x, qint64 ms, Qt::MouseButtons buttons, double y = 100,
               Qt::MouseButton button = Qt::LeftButton)
    {
        QMouseEvent event(type, QPointF(x, y), plot->mapToGlobal(QPointF(x, y)), button, buttons, Qt::NoModifier);
        // Speed on release is worked out from these stamps, so they are set by hand and do not
        // depend on how fast the test runs.
        event.setTimestamp(quint64(ms));
        return interaction.eventFilter(plot, &event);
    }
    bool press(double x, qint64 ms) { return mouse(QEvent::MouseButtonPress, x, ms, Qt::LeftButton); }
    bool drag(double x, qint64 ms, double y = 100)
    {
        // As in Qt, a move names no button that caused it; the held left button in buttons is what
        // makes it a drag and not a hover.
        return mouse(QEvent::MouseMove, x, ms, Qt::LeftButton, y, Qt::NoButton);
    }
    // No buttons are held here, because Qt reports the state after the release.
    bool release(double x, qint64 ms) { return mouse(QEvent::MouseButtonRelease, x, ms, Qt::NoButton); }
    bool hover(double x) { return mouse(QEvent::MouseMove, x, 0, Qt::NoButton, 100, Qt::NoButton); }

    // A rightward flick: 400 points per second over the last 100 ms before release.
    void flickRight()
    {
        press(0, 0);
        drag(10, 900); // slow at first: older than the last 100 ms, so it does not count
        // From here to the release the pointer covers 30 points in 75 ms, which is 400 points per
        // second. Counting from the press instead would give 50 points in 1.1 s, about 45 per
        // second.
        drag(20, 1025);
        drag(30, 1050);
        drag(40, 1075);
        release(50, 1100);
    }

    // A null pixelDelta makes the event line-based, as from a mouse wheel; a non-null one makes it
    // precise, as from a touchpad. The position is local to the receiver and is mapped to global
    // as well, so both agree.
    bool wheel(QWidget *receiver, QPoint pixelDelta, QPoint angleDelta, Qt::KeyboardModifiers modifiers = {},
               QPointF pos = QPointF(10, 10))
    {
        QWheelEvent event(pos, receiver->mapToGlobal(pos), pixelDelta, angleDelta, Qt::NoButton, modifiers,
                          Qt::NoScrollPhase, false);
        return interaction.eventFilter(receiver, &event);
    }

    bool gesture(Qt::NativeGestureType type, double value = 0)
    {
        QNativeGestureEvent event(type, QPointingDevice::primaryPointingDevice(), 2, QPointF(60, 100), QPointF(60, 100),
                                  plot->mapToGlobal(QPointF(60, 100)), value, QPointF());
        return interaction.eventFilter(plot, &event);
    }
    // Zoom gestures carry a change, not a total, so a magnification of 2 is sent as a single step
    // of 1.
    void pinch(double magnification)
    {
        gesture(Qt::BeginNativeGesture);
        gesture(Qt::ZoomNativeGesture, magnification - 1);
        gesture(Qt::EndNativeGesture);
    }

    FakeClock fakeClock;
    FakeChart chart;
    QWidget card;
    QWidget *plot = new QWidget(&card);
    QWidget *pane = new QWidget(&card);
    // Declared last so that it is destroyed first: it works on chart and fakeClock, and watches
    // widgets owned by card, so those must outlive it.
    ChartInteraction interaction{chart, fakeClock};
};

// ---- bounds ------------------------------------------------------------------------------

struct ClampCase
{
    const char *name;
    QDateTime first;
    QDateTime last;
    QDateTime wanted;
    QDateTime expected;
};

// GoogleTest finds this overload by argument type and prints the row's name in failures, not the
// raw bytes of the struct.
void PrintTo(const ClampCase &c, std::ostream *os)
{
    *os << c.name;
}

// Joins the shared fixture with a parameter, so each row runs against a fresh chart with an hour's
// span.
class ChartClampTest : public ChartInteractionTest, public testing::WithParamInterface<ClampCase>
{ };

TEST_P(ChartClampTest, KeepsTheCandlesInView)
{
    const ClampCase c = GetParam();
    setCandles(c.first, c.last);
    EXPECT_EQ(interaction.clampedScroll(c.wanted), c.expected);
}

// With an hour's span, up to a tenth of the view (6 minutes) may be empty at either end. The
// earliest left edge is then 10:00 − 6 min = 9:54, and the latest is 12:00 − 54 min = 11:06. When
// the candles cover less than the span, as 30 minutes do here, or there are none, the wanted time
// comes back unchanged.
INSTANTIATE_TEST_SUITE_P(Table, ChartClampTest,
                         testing::Values(ClampCase{"TooEarly", at(10, 0), at(12, 0), at(8, 0), at(9, 54)},
                                         ClampCase{"TooLate", at(10, 0), at(12, 0), at(13, 0), at(11, 6)},
                                         ClampCase{"Within", at(10, 0), at(12, 0), at(10, 30), at(10, 30)},
                                         ClampCase{"AllFitEarly", at(10, 0), at(10, 30), at(6, 0), at(6, 0)},
                                         ClampCase{"AllFitLate", at(10, 0), at(10, 30), at(20, 0), at(20, 0)},
                                         ClampCase{"NoCandles", QDateTime(), QDateTime(), at(3, 0), at(3, 0)}),
                         [](const auto &row) { return std::string(row.param.name); });

// ---- pan and glide -----------------------------------------------------------------------

TEST_F(ChartInteractionTest, DragPansByTheSpanPerPlotWidth)
{
    EXPECT_TRUE(press(50, 0));
    EXPECT_TRUE(drag(52, 10));
    EXPECT_EQ(chart.left, at(10, 30)) << "under 3 points a press is still a click";
    EXPECT_FALSE(interaction.isPanning());

    EXPECT_TRUE(drag(60, 20));
    EXPECT_TRUE(interaction.isPanning());
    EXPECT_EQ(chart.left, at(10, 25)) << "10 points right at 30 s per point shows 300 s earlier";
    drag(40, 30, 300);
    EXPECT_EQ(chart.left, at(10, 35)) << "measured from the press; height does not matter";

    // The last move was at 30 ms, so by 600 ms no movement falls in the last 100 ms and the speed
    // is zero. Advancing the clock afterwards proves that nothing is still scheduled.
    EXPECT_TRUE(release(40, 600)); // after a rest: no glide
    EXPECT_FALSE(interaction.isPanning());
    EXPECT_FALSE(interaction.momentum().isMoving());
    fakeClock.advance(1s);
    EXPECT_EQ(chart.left, at(10, 35));
}

TEST_F(ChartInteractionTest, DragStopsAtTheBounds)
{
    setCandles(at(10, 0), at(12, 0));
    press(50, 0);
    // 1,000 points right asks for 30,000 s earlier, far past the first candle, so the edge stops
    // at 9:54. The next move lies 1,050 points left of the press and hits the other bound at
    // 11:06.
    drag(1050, 50);
    EXPECT_EQ(chart.left, at(9, 54));
    drag(-1000, 100);
    EXPECT_EQ(chart.left, at(11, 6));
}

TEST_F(ChartInteractionTest, AClickMovesNothing)
{
    EXPECT_TRUE(press(50, 0));
    EXPECT_TRUE(drag(51, 10));
    // The release is 2 points from the press, still under the 3 point threshold, so neither a pan
    // nor a glide starts.
    EXPECT_TRUE(release(52, 20));
    EXPECT_EQ(chart.left, at(10, 30));
    EXPECT_FALSE(interaction.momentum().isMoving());
    EXPECT_FALSE(mouse(QEvent::MouseButtonPress, 50, 30, Qt::RightButton, 100, Qt::RightButton))
        << "other buttons are not the plot's";
}

TEST_F(ChartInteractionTest, FlickGlidesFromTheLast100MsToRest)
{
    flickRight();
    const QDateTime released = chart.left;
    // The release position counts too: the last move was at 40, but the edge has moved by the full
    // 50 points, 1,500 s earlier.
    EXPECT_EQ(released, at(10, 30).addSecs(-50 * 30));
    ASSERT_TRUE(interaction.momentum().isMoving());
    // The pointer went 100 points further in 0.25 s at 400 points per second: −4 × 100 × 30.
    EXPECT_DOUBLE_EQ(interaction.momentum().velocity(), -12000);

    fakeClock.advance(8ms);
    EXPECT_EQ(chart.left, released.addMSecs(-96'000)) << "first frame: 12 000 s/s for 8 ms, toward earlier times";

    fakeClock.advance(10s);
    EXPECT_FALSE(interaction.momentum().isMoving());
    const double glide = secondsBetween(released, chart.left);
    // The expected distance is that of a speed falling to a twentieth every second: the integral
    // of v × 20^−t is v / ln 20, here about 4,006 s. The 2 % margin allows for motion in discrete
    // frames and for stopping at a small speed instead of at zero.
    EXPECT_NEAR(glide, -12000 / std::log(20.0), 12000 / std::log(20.0) * 0.02);
}

TEST_F(ChartInteractionTest, APressCatchesTheGlide)
{
    flickRight();
    fakeClock.advance(50ms);
    ASSERT_TRUE(interaction.momentum().isMoving());
    // Stamped 2000 although the fake clock has moved by only 50 ms; the two clocks need not agree.
    press(60, 2000);
    EXPECT_FALSE(interaction.momentum().isMoving());
    const QDateTime caught = chart.left;
    fakeClock.advance(1s);
    EXPECT_EQ(chart.left, caught);
}

TEST_F(ChartInteractionTest, AGlideAtABoundWaitsThereUntilItsSpeedIsSpent)
{
    setCandles(at(10, 0), at(12, 0));
    // Starting on the bound means the drag cannot move the chart at all, so the speed checked
    // below must come from the pointer and not from the change in the left edge.
    chart.left = at(11, 6); // the right-most allowed left edge
    press(100, 1000);
    drag(90, 1025);
    drag(70, 1075);
    release(60, 1100); // leftward: toward later times
    // 40 points left in 100 ms is 400 points per second, times 30 s per point. The sign is
    // positive because dragging left shows later times.
    EXPECT_DOUBLE_EQ(interaction.momentum().velocity(), 12000);
    fakeClock.advance(100ms);
    EXPECT_EQ(chart.left, at(11, 6));
    EXPECT_TRUE(interaction.momentum().isMoving()) << "one direction is still free";
    fakeClock.advance(10s);
    EXPECT_FALSE(interaction.momentum().isMoving());
    EXPECT_EQ(chart.left, at(11, 6));
}

// ---- pinch -------------------------------------------------------------------------------

struct PinchCase
{
    const char *name;
    // The span in seconds before the pinch.
    double base;
    double magnification;
    double expected;
};

void PrintTo(const PinchCase &c, std::ostream *os)
{
    *os << c.name;
}

class ChartPinchTest : public ChartInteractionTest, public testing::WithParamInterface<PinchCase>
{ };

TEST_P(ChartPinchTest, ZoomsAboutTheCentreWithinTheLimits)
{
    const PinchCase c = GetParam();
    chart.domain = c.base;
    // Half the span in milliseconds: seconds × 1000 / 2. No candles are set, so no bound can shift
    // the centre.
    const QDateTime centre = chart.left.addMSecs(qint64(c.base * 500));
    pinch(c.magnification);
    EXPECT_DOUBLE_EQ(chart.domain, c.expected);
    EXPECT_EQ(chart.left.addMSecs(qint64(chart.domain * 500)), centre);
    EXPECT_FALSE(interaction.isPinching());
}

// The new span is base / magnification, held between 180 s and 43,200,000 s: 300 / 2 = 150 becomes
// 180, and 30,000,000 / 0.5 = 60,000,000 becomes 43,200,000. Zero would divide by zero and goes to
// the maximum, while a negative value is ignored. 1.008 is under the 1 % needed to start a pinch.
INSTANTIATE_TEST_SUITE_P(Table, ChartPinchTest,
                         testing::Values(PinchCase{"In", 7200, 2, 3600}, PinchCase{"InToTheMinimum", 300, 2, 180},
                                         PinchCase{"Out", 3600, 0.5, 7200},
                                         PinchCase{"OutToTheMaximum", 30'000'000, 0.5, 43'200'000},
                                         PinchCase{"ZeroGoesToTheMaximum", 3600, 0, 43'200'000},
                                         PinchCase{"NegativeChangesNothing", 3600, -1, 3600},
                                         PinchCase{"BelowTheSmallestChange", 3600, 1.008, 3600}),
                         [](const auto &row) { return std::string(row.param.name); });

TEST_F(ChartInteractionTest, PinchIsMeasuredFromItsStart)
{
    chart.domain = 3600;
    gesture(Qt::BeginNativeGesture);
    EXPECT_TRUE(gesture(Qt::ZoomNativeGesture, 0.005));
    EXPECT_FALSE(interaction.isPinching()) << "a pinch starts with a change of 1 %";
    EXPECT_EQ(chart.domain, 3600);
    // Steps add up and do not multiply: 1 + 0.005 + 0.495 = 1.5, so the span is 3600 / 1.5 = 2400.
    // The small first step still counts although it did not start the pinch.
    gesture(Qt::ZoomNativeGesture, 0.495); // 1.5 in all
    EXPECT_TRUE(interaction.isPinching());
    EXPECT_DOUBLE_EQ(chart.domain, 2400);
    gesture(Qt::ZoomNativeGesture, 0.5); // 2 in all, from the span at the start
    EXPECT_DOUBLE_EQ(chart.domain, 1800);
    // The span shrank by 1,800 s about the centre, so the left edge moves in by half of that.
    EXPECT_EQ(chart.left, at(10, 30).addSecs(900));
    gesture(Qt::EndNativeGesture);
    EXPECT_FALSE(interaction.isPinching());

    pinch(2); // the next pinch starts from the new span
    EXPECT_DOUBLE_EQ(chart.domain, 900);
}

TEST_F(ChartInteractionTest, PinchStopsTheGlide)
{
    flickRight();
    ASSERT_TRUE(interaction.momentum().isMoving());
    pinch(1.5);
    EXPECT_FALSE(interaction.momentum().isMoving());
}

TEST_F(ChartInteractionTest, PinchWithoutASpanMovesNothing)
{
    // A zero span gives nothing to scale and no seconds per point, so the pinch must leave both
    // values as they were.
    chart.domain = 0;
    pinch(2);
    EXPECT_EQ(chart.domain, 0);
    EXPECT_EQ(chart.left, at(10, 30));
}

// ---- wheel -------------------------------------------------------------------------------

struct WheelZoomCase
{
    const char *name;
    QPoint pixelDelta;
    QPoint angleDelta;
    // The multiplier for the span: below 1 zooms in, above 1 zooms out.
    double expectedFactor; // 0: no zoom
};

void PrintTo(const WheelZoomCase &c, std::ostream *os)
{
    *os << c.name;
}

class ChartWheelZoomTest : public ChartInteractionTest, public testing::WithParamInterface<WheelZoomCase>
{ };

TEST_P(ChartWheelZoomTest, ZoomsByTheDeltaAndConsumesTheEvent)
{
    const WheelZoomCase c = GetParam();
    // Consumed even when nothing zooms, as in the horizontal row, so the event does not travel on
    // to another widget.
    EXPECT_TRUE(wheel(plot, c.pixelDelta, c.angleDelta));
    EXPECT_DOUBLE_EQ(chart.lastFactor, c.expectedFactor);
}

// The factor is exp(−d), where d is 0.0025 per pixel or 0.1 per notch of 120, held to ±0.25. 4
// pixels give 0.01 and 200 give 0.5, cut to 0.25; three notches give 0.3, also cut. The first row
// shows that pixels win over angles: its angle of 40 would give 0.033.
INSTANTIATE_TEST_SUITE_P(Table, ChartWheelZoomTest,
                         testing::Values(WheelZoomCase{"TouchpadSmall", QPoint(0, 4), QPoint(0, 40), std::exp(-0.01)},
                                         WheelZoomCase{"TouchpadLimited", QPoint(0, -200), QPoint(0, -2000),
                                                       std::exp(0.25)},
                                         WheelZoomCase{"OneNotch", QPoint(), QPoint(0, 120), std::exp(-0.1)},
                                         WheelZoomCase{"ThreeLinesLimited", QPoint(), QPoint(0, 360), std::exp(-0.25)},
                                         WheelZoomCase{"FiveLinesBack", QPoint(), QPoint(0, -600), std::exp(0.25)},
                                         WheelZoomCase{"HorizontalOnly", QPoint(), QPoint(120, 0), 0}),
                         [](const auto &row) { return std::string(row.param.name); });

TEST_F(ChartInteractionTest, WheelZoomKeepsTheInstantUnderThePointer)
{
    EXPECT_FALSE(hover(30)) << "hover passes on to the plot";
    // 30 of the plot's 120 points. The price gutter is left out; over the whole widget's 172 the
    // fraction would be about 0.17.
    EXPECT_DOUBLE_EQ(interaction.hoverFraction(), 0.25);
    const QDateTime underPointer = chart.left.addSecs(900);

    wheel(plot, QPoint(), QPoint(0, 120));
    EXPECT_DOUBLE_EQ(chart.domain, 3600 * std::exp(-0.1));
    // domain × 250 is a quarter of the span in milliseconds. The span falls from 3,600 to about
    // 3,257.4 s, so the left edge moves about 85.6 s later. The tolerance covers QDateTime holding
    // whole milliseconds.
    EXPECT_NEAR(secondsBetween(underPointer, chart.left.addMSecs(qint64(chart.domain * 250))), 0, 0.002);

    // Over a sub-pane the wheel zooms about the last position over the plot.
    const QDateTime stillUnder = chart.left.addMSecs(qint64(chart.domain * 250));
    wheel(pane, QPoint(), QPoint(0, -120));
    EXPECT_DOUBLE_EQ(chart.lastFraction, 0.25);
    EXPECT_NEAR(secondsBetween(stillUnder, chart.left.addMSecs(qint64(chart.domain * 250))), 0, 0.002);
}

TEST_F(ChartInteractionTest, WheelZoomBeforeAnyHoverIsAboutTheMiddle)
{
    // With no hover yet there is no last pointer position, and the position over the pane is not
    // used in its place.
    wheel(pane, QPoint(), QPoint(0, 120));
    EXPECT_DOUBLE_EQ(chart.lastFraction, 0.5);
}

TEST_F(ChartInteractionTest, WheelZoomStaysWithinTheBounds)
{
    setCandles(at(10, 0), at(12, 0));
    chart.left = at(11, 6); // the right-most left edge for an hour
    hover(0); // the left edge stays put in time …
    wheel(plot, QPoint(), QPoint(0, -120));
    // About 3,978.6 s. The latest left edge is 12:00 minus nine tenths of that, about 11:00:19, so
    // the edge has to move back from 11:06 even though the pointer sits on it.
    EXPECT_DOUBLE_EQ(chart.domain, 3600 * std::exp(0.1));
    // … unless that would leave more than a tenth of the view empty right of the newest candle.
    EXPECT_EQ(chart.left, at(12, 0).addMSecs(-std::llround(chart.domain * 900)));
}

struct ShiftWheelCase
{
    const char *name;
    QPoint pixelDelta;
    QPoint angleDelta;
    double expectedPoints; // earlier times are negative
};

void PrintTo(const ShiftWheelCase &c, std::ostream *os)
{
    *os << c.name;
}

class ChartShiftWheelTest : public ChartInteractionTest, public testing::WithParamInterface<ShiftWheelCase>
{ };

TEST_P(ChartShiftWheelTest, PansAndConsumesTheEvent)
{
    const ShiftWheelCase c = GetParam();
    const QDateTime before = chart.left;
    // Control is held as well to show that Shift decides even in company with another modifier.
    EXPECT_TRUE(wheel(pane, c.pixelDelta, c.angleDelta, Qt::ShiftModifier | Qt::ControlModifier));
    // 800 points wide before any hover: 4.5 s per point.
    EXPECT_NEAR(secondsBetween(before, chart.left), c.expectedPoints * 3600 / 800, 0.001);
    EXPECT_EQ(chart.domain, 3600);
    EXPECT_EQ(chart.lastFactor, 0) << "Shift never zooms";
}

// A pixel moves the view one point and so does a notch of 120, with the sign turned: 5 pixels down
// the y axis give −5 points, or −22.5 s at 4.5 s per point. A horizontal delta is preferred when
// both are present, so (−7, 5) gives 7 points, 31.5 s later.
INSTANTIATE_TEST_SUITE_P(Table, ChartShiftWheelTest,
                         testing::Values(ShiftWheelCase{"VerticalTouchpad", QPoint(0, 5), QPoint(0, 50), -5},
                                         ShiftWheelCase{"HorizontalFirst", QPoint(-7, 5), QPoint(-70, 50), 7},
                                         ShiftWheelCase{"OneNotchIsOneLine", QPoint(), QPoint(0, 120), -1},
                                         ShiftWheelCase{"HorizontalNotch", QPoint(), QPoint(-240, 0), 2},
                                         ShiftWheelCase{"NoDelta", QPoint(), QPoint(), 0}),
                         [](const auto &row) { return std::string(row.param.name); });

TEST_F(ChartInteractionTest, ShiftWheelUsesTheLastPlotWidthAndStopsTheGlide)
{
    // A hover is what records the plot width; from then on a point is worth 3600 / 120 = 30 s
    // instead of the 4.5 s that apply before.
    hover(10);
    EXPECT_EQ(interaction.lastPlotWidth(), 120);
    flickRight();
    const QDateTime before = chart.left;
    wheel(plot, QPoint(0, 5), QPoint(0, 50), Qt::ShiftModifier);
    EXPECT_FALSE(interaction.momentum().isMoving());
    // 5 points × 30 s. The clock has not moved since before was read, so the glide adds nothing to
    // the difference.
    EXPECT_EQ(chart.left, before.addSecs(-150));
}

TEST_F(ChartInteractionTest, WheelOutsideTheCardPassesThrough)
{
    const QPointF outside(-5, -5);
    EXPECT_FALSE(wheel(&card, QPoint(), QPoint(0, 120), {}, outside));
    EXPECT_FALSE(wheel(&card, QPoint(0, 5), QPoint(0, 50), Qt::ShiftModifier, outside));
    // The plot starts at x = 20 in the card, so −100 is −80 there: the position is judged against
    // the card, not against the widget that received the event.
    EXPECT_FALSE(wheel(plot, QPoint(), QPoint(0, 120), {}, QPointF(-100, 0))) << "left of the card";
    EXPECT_EQ(chart.lastFactor, 0);
    EXPECT_EQ(chart.domain, 3600);
    EXPECT_EQ(chart.left, at(10, 30));
}

// ---- double click, Escape, watching ------------------------------------------------------

TEST_F(ChartInteractionTest, DoubleClickResetsTheZoomAndShowsTheNewestCandle)
{
    chart.timeframe = u"1d"_s;
    // 300 days of candles are well over the 80 day default span, so the bounds apply after the
    // reset.
    setCandles(at(0, 0).addDays(-300), at(0, 0));
    flickRight();
    ASSERT_TRUE(interaction.momentum().isMoving());
    EXPECT_TRUE(mouse(QEvent::MouseButtonDblClick, 50, 2000, Qt::LeftButton));
    EXPECT_FALSE(interaction.momentum().isMoving());
    EXPECT_EQ(chart.domain, 6'912'000);
    // The newest candle lands exactly on the right edge, with no empty tenth beyond it: left edge
    // = last − span.
    EXPECT_EQ(chart.left, at(0, 0).addSecs(-6'912'000));
    // Qt sends a release after a double click too. It must not pan or start a new glide from the
    // flick's samples.
    EXPECT_TRUE(release(50, 2010));
    EXPECT_EQ(chart.left, at(0, 0).addSecs(-6'912'000));
}

TEST_F(ChartInteractionTest, DoubleClickWithoutCandlesOnlyResetsTheZoom)
{
    mouse(QEvent::MouseButtonDblClick, 50, 0, Qt::LeftButton);
    // 80 candles of the fake's 1h timeframe. Without a newest candle there is nothing to align to,
    // so the left edge stays.
    EXPECT_EQ(chart.domain, 288'000);
    EXPECT_EQ(chart.left, at(10, 30));
}

TEST_F(ChartInteractionTest, EscapeAsksToClose)
{
    QSignalSpy dismissed(&interaction, &ChartInteraction::dismissRequested);
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    EXPECT_TRUE(interaction.eventFilter(pane, &escape));
    EXPECT_EQ(dismissed.count(), 1);

    // The final true marks an auto-repeat. It is consumed but emits no second signal, so holding
    // Escape asks to close once.
    QKeyEvent repeat(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier, QString(), true);
    EXPECT_TRUE(interaction.eventFilter(pane, &repeat));
    QKeyEvent other(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, u"a"_s);
    EXPECT_FALSE(interaction.eventFilter(pane, &other));
    EXPECT_EQ(dismissed.count(), 1);
}

TEST_F(ChartInteractionTest, WatchesWidgetsAddedLaterAndDropsThoseMovedOut)
{
    // Created after attach and nested two deep, so the interaction has to notice children as they
    // arrive, including children of those children.
    auto *later = new QWidget(&card);
    auto *inner = new QWidget(later);
    later->setGeometry(20, 500, 300, 96);
    QSignalSpy dismissed(&interaction, &ChartInteraction::dismissRequested);

    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    // Goes through Qt's normal delivery, unlike the direct calls above, so it reaches the
    // interaction only if the filter is really installed.
    QCoreApplication::sendEvent(inner, &escape);
    EXPECT_EQ(dismissed.count(), 1);

    QWheelEvent zoom(QPointF(5, 5), QPointF(5, 5), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                     Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(inner, &zoom);
    EXPECT_DOUBLE_EQ(chart.lastFactor, std::exp(-0.1));

    QWidget elsewhere;
    // Reparenting also moves ownership: later and inner are now deleted with elsewhere, not with
    // the card. The filter has to leave inner too, although only its parent was moved.
    later->setParent(&elsewhere);
    QCoreApplication::sendEvent(inner, &escape);
    EXPECT_EQ(dismissed.count(), 1) << "no longer part of the card";
}

TEST_F(ChartInteractionTest, DetachStopsWatchingAndGliding)
{
    flickRight();
    // Called in mid-glide, so it has to end the motion as well as remove the filters.
    interaction.detach();
    EXPECT_FALSE(interaction.momentum().isMoving());
    QSignalSpy dismissed(&interaction, &ChartInteraction::dismissRequested);
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QCoreApplication::sendEvent(pane, &escape);
    EXPECT_EQ(dismissed.count(), 0);
}

} // namespace
