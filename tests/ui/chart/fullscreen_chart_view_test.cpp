// The chart view: the card with its header, plot, panes and readout over a fake engine,
// loader and indicator computation; following new candles, the crosshair readout, moving the
// card and closing it.
#include "ui/chart/fullscreen_chart_view.h"

#include "core/data/chart_detail_loader.h"
#include "core/models/chart_detail_codec.h"
#include "core/models/settings_keys.h"
#include "core/prefs/key.h"
#include "ui/chart/candle_canvas_widget.h"
#include "ui/chart/sub_pane_canvas_widget.h"

#include "../../core/chart/chart_view_fakes.h"
#include "qt_printers.h"
#include "temp_suite.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// Opens and closes at the same price, with the high and low one above and below it.
Candle bar(qint64 seconds, double close)
{
    return Candle{QDateTime::fromSecsSinceEpoch(seconds, QTimeZone::utc()), close, close + 1, close - 1, close, 3};
}

// Steps of 300 seconds match the 5m timeframe set in SetUp. The first argument is the oldest
// candle, so asking for 101 instead of 100 gives the same candles plus a newer one, which is how
// the tests let a new candle arrive.
QList<Candle> bars(qint64 from, int count)
{
    QList<Candle> list;
    for (int i = 0; i < count; ++i)
        list.append(bar(from + i * 300, 100 + i));
    return list;
}

// Runs a real view and view model over fakes for the engine, the candle loader, the indicator
// thread and the clock. Nothing loads until a test calls candles.answerLast, and time for
// refreshes passes only through clock.advance, while animations and drags run in real time.
class FullscreenChartViewTest : public testing::Test
{
protected:
    // The watchlist and timeframe are stored before the view model exists, as it is built on the
    // first call of view(). A test that wants another timeframe overwrites the setting before that
    // call.
    void SetUp() override
    {
        Prefs::setValue(settings.suite(), SettingsKeys::fennerwhiskWatchlist(),
                        {WatchEntry{.sym = u"BTC"_s, .source = u"hl"_s, .hl = u"BTC"_s}});
        Prefs::setValue(settings.suite(), SettingsKeys::fennerwhiskChartDefaultTimeframe(), u"5m"_s);
        engine.lines = {TickerLine(
            TickerLine::Fields{.symbol = u"BTC"_s, .priceText = u"97,000"_s, .pctText = u"1.25"_s, .isUp = true})};
    }

    FullscreenChartViewModel::Services services()
    {
        return {engine.allTickers(),
                engine.watchTickers(),
                candles.services(),
                [] { return QList<PluginIndicator>(); },
                [this](const QList<IndicatorPtr> &, const QList<Candle> &over) {
                    // Read at each computation rather than when the services are built, so a test
                    // can change the result under a living view and reload.
                    if (computed)
                        return *computed;
                    // One pane, so the view shows one.
                    ChartIndicators result;
                    IndicatorPane pane;
                    pane.id = u"rsi"_s;
                    pane.title = u"RSI 14"_s;
                    IndicatorSeries series;
                    // One value for each candle, so the series is as long as the candle list. The
                    // closes 100 to 199 of the first hundred bars give 50 to 99.5, within the RSI
                    // range.
                    for (const Candle &candle : over)
                        series.values.append(candle.c / 2);
                    pane.series.append(series);
                    result.panes.append(pane);
                    return result;
                },
                thread.runner(),
                &clock,
                settings.suite()};
    }

    // Builds and shows the view on the first call and returns the same one afterwards. Settings
    // and computed results a test needs from the start must therefore be in place before it.
    FullscreenChartView &view()
    {
        if (!m_view) {
            m_view = std::make_unique<FullscreenChartView>(
                u"BTC"_s, [this] { ++closes; }, std::make_unique<FullscreenChartViewModel>(services()), &clock);
            m_view->resize(1000, 640);
            m_view->show();
        }
        return *m_view;
    }

    // The view once its card has come in: while it rises into place, the plot under a given
    // point of the window changes, and a pointer aimed at the plot may meet the header.
    FullscreenChartView &settledView()
    {
        // The card fades in through an effect of its own, which goes once it is fully shown.
        EXPECT_TRUE(QTest::qWaitFor([this] { return view().card()->graphicsEffect() == nullptr; }, 10'000))
            << "the card never came in";
        // The wait has already built the view through view(), so the pointer is set here. A
        // timeout is recorded with EXPECT, since ASSERT cannot be used in a function that returns
        // a value, and the test goes on.
        return *m_view;
    }

    // Finds the first widget of type T whose text matches exactly, or null if there is none. It
    // reads m_view directly, so view() must have been called before.
    template<class T>
    T *child(const QString &text) const
    {
        for (T *widget : m_view->findChildren<T *>()) {
            if constexpr (std::is_same_v<T, QLabel>) {
                if (widget->text() == text)
                    return widget;
            } else if (widget->text() == text) {
                return widget;
            }
        }
        return nullptr;
    }

    // The order of these members matters. The candle clients take a reference to the clock and so
    // come after it, and the view comes last so that it is destroyed first, while the fakes it
    // uses are still alive.
    TempSuite settings;
    FakeClock clock{QDateTime::fromSecsSinceEpoch(1'767'700'000, QTimeZone::utc())};
    FakeEngine engine;
    FakeCandleClients candles{clock};
    FakeIndicatorThread thread;
    int closes = 0;
    // Unset and empty differ: unset gives the RSI pane, an empty ChartIndicators gives no panes at
    // all.
    std::optional<ChartIndicators> computed; // in place of the one RSI pane
    std::unique_ptr<FullscreenChartView> m_view;
};

// A failed plug-in with a pane reports inside that pane, even though it has no series to draw. A
// failed overlay has no pane of its own, so its message goes to the plot's problem line.
TEST_F(FullscreenChartViewTest, PlugInsThatDrewNothingSayWhy)
{
    ChartIndicators failed;
    failed.panes.append(IndicatorPane{u"osc"_s, u"Oscillator"_s, {}, u"osc.js: stopped at the time limit (0.5 s)"_s});
    failed.overlayProblems = {u"band.js:3: ReferenceError: x is not defined"_s};
    computed = failed;
    view();
    candles.answerLast(bars(1'767'600'000, 100));

    ASSERT_EQ(view().panes().size(), 1);
    const QLabel *paneLine = child<QLabel>(u"osc.js: stopped at the time limit (0.5 s)"_s);
    ASSERT_NE(paneLine, nullptr);
    // isHidden asks whether the label itself was hidden; isVisible would also depend on its
    // parents being on screen.
    EXPECT_FALSE(paneLine->isHidden());
    EXPECT_EQ(paneLine->parentWidget(), view().panes().first());
    ASSERT_NE(view().plotProblems(), nullptr);
    EXPECT_FALSE(view().plotProblems()->isHidden());
    EXPECT_EQ(view().plotProblems()->text(), u"band.js:3: ReferenceError: x is not defined"_s);

    // A later computation that works clears the lines.
    computed = ChartIndicators{};
    view().viewModel().reload();
    EXPECT_TRUE(view().panes().isEmpty());
    EXPECT_TRUE(view().plotProblems()->isHidden());
}

TEST_F(FullscreenChartViewTest, OpensOnTheNewestCandlesWithHeaderAndPane)
{
    view();
    // Opening the view asks for candles by itself, before any answer is given.
    ASSERT_FALSE(candles.requests().empty());
    candles.answerLast(bars(1'767'600'000, 100));
    FullscreenChartViewModel &vm = view().viewModel();
    ASSERT_EQ(vm.candles().size(), 100);

    // The newest candle sits at the right edge.
    const QDateTime newest = vm.candles().last().t;
    // scrollX is the time at the left edge, so adding the visible span gives the right edge. The
    // span is in seconds and is added as milliseconds to keep its fraction.
    EXPECT_EQ(view().scrollX().addMSecs(qint64(vm.visibleDomain() * 1000)), newest);
    EXPECT_EQ(view().plot()->input().candles.size(), 100);
    EXPECT_LT(view().plot()->input().yLo, view().plot()->input().yHi);

    EXPECT_NE(child<QLabel>(u"BTC"_s), nullptr);
    EXPECT_NE(child<QLabel>(u"97,000"_s), nullptr);
    // The engine supplies the bare number 1.25; the percent sign is added on the way to the
    // header.
    EXPECT_NE(child<QLabel>(u"1.25%"_s), nullptr);
    ASSERT_EQ(view().panes().size(), 1);
    EXPECT_EQ(view().panes().first()->height(), FullscreenChartView::paneHeight);
    EXPECT_EQ(view().panes().first()->input().pane.title, u"RSI 14"_s);
    EXPECT_TRUE(view().readoutText().contains(u"Scroll to zoom"_s));
}

TEST_F(FullscreenChartViewTest, FollowsNewCandlesOnlyWhenShowingTheNewest)
{
    settledView();
    candles.answerLast(bars(1'767'600'000, 100));
    const QDateTime latest = view().scrollX();
    // Dragged back by half the plot: a new candle leaves the view where it is.
    CandleCanvasWidget *plot = view().plot();
    // The 52 points are the price gutter, which is not part of the plot.
    const int half = (plot->width() - 52) / 2;
    QTest::mousePress(plot, Qt::LeftButton, {}, QPoint(100, 100));
    for (int x = 100; x <= 100 + half; x += 20)
        QTest::mouseMove(plot, QPoint(x, 100));
    // The loop moves in steps of 20 and may stop short, so one last move puts the pointer exactly
    // on the end point.
    QTest::mouseMove(plot, QPoint(100 + half, 100));
    QTest::qWait(150); // rest before letting go: no glide
    QTest::mouseRelease(plot, Qt::LeftButton, {}, QPoint(100 + half, 100));
    const QDateTime back = view().scrollX();
    ASSERT_LT(back, latest);

    // Moving the fake clock on by 15 seconds is enough to set off a refresh, which the request
    // count confirms before it is answered.
    clock.advance(std::chrono::seconds(15));
    ASSERT_GT(candles.requests().size(), 1U);
    candles.answerLast(bars(1'767'600'000, 101));
    EXPECT_EQ(view().scrollX(), back);

    // Back at the newest candle, the next one is followed.
    view().interaction().scrollToLatest();
    clock.advance(std::chrono::seconds(15));
    candles.answerLast(bars(1'767'600'000, 102));
    EXPECT_EQ(view().scrollX().addMSecs(qint64(view().viewModel().visibleDomain() * 1000)),
              view().viewModel().candles().last().t);
}

TEST_F(FullscreenChartViewTest, HoverShowsTheReadoutOfTheCandleUnderThePointer)
{
    settledView();
    candles.answerLast(bars(1'767'600'000, 100));
    CandleCanvasWidget *plot = view().plot();
    // This point is 8 points left of the gutter, so the pointer is still over the plot.
    QTest::mouseMove(plot, QPoint(plot->width() - 60, 40));
    ASSERT_TRUE(view().viewModel().crosshair());
    EXPECT_TRUE(plot->crosshair());
    const QString readout = view().readoutText();
    EXPECT_TRUE(readout.contains(u"O"_s) && readout.contains(u"C"_s) && readout.contains(u"V"_s))
        << readout.toStdString();
    const int renders = plot->plotRenderCount();
    QTest::mouseMove(plot, QPoint(plot->width() / 2, 60));
    QTest::mouseMove(plot, QPoint(plot->width() / 3, 80));
    QCoreApplication::processEvents();
    plot->repaint();
    // The bound leaves room for one render that was still due when the count was read; moving the
    // pointer twice must not add more.
    EXPECT_LE(plot->plotRenderCount(), renders + 1) << "moving the pointer does not render the candles again";

    // Both the view model and the canvas have to drop the crosshair when the pointer leaves.
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(plot, &leave);
    EXPECT_FALSE(view().viewModel().crosshair());
    EXPECT_FALSE(plot->crosshair());
}

struct TimeframeSwitch
{
    const char *name;
    QString from;
    QString to;
    std::chrono::seconds age; // of the newest candle
};

// Lets a failing case be reported by its name instead of its raw bytes.
void PrintTo(const TimeframeSwitch &c, std::ostream *os)
{
    *os << c.name;
}

class FullscreenChartViewSwitch : public FullscreenChartViewTest, public testing::WithParamInterface<TimeframeSwitch>
{
protected:
    // `count` candles of `timeframe`, the newest `age` old.
    QList<Candle> candlesOf(const QString &timeframe, int count) const
    {
        const qint64 step = ChartDetailCodec::timeframeSeconds(timeframe);
        // Now is read from the fake clock at each call, so after the clock has been advanced the
        // same call gives a batch that lies later by that much.
        const qint64 newest = clock.wallNow().toSecsSinceEpoch() - GetParam().age.count();
        QList<Candle> list;
        // Counts down so that the list runs from the oldest candle to the newest.
        for (int i = count - 1; i >= 0; --i)
            list.append(bar(newest - i * step, 100 + i % 7));
        return list;
    }

    // The newest candle sits at the plot's right edge, the plot spans the timeframe's default
    // span, and the candles fill it.
    void expectNewestAtTheRightEdge(const QString &timeframe) const
    {
        const CandleCanvasInput &input = m_view->plot()->input();
        ASSERT_FALSE(input.candles.isEmpty());
        EXPECT_EQ(input.visibleDomain,
                  double(ChartDetailCodec::timeframeSeconds(timeframe)) * FullscreenChartViewModel::defaultSpanBars);
        // Checked against a nominal plot 800 points wide instead of the widget's own width: the
        // time axis has to put the newest candle at x = 800, give or take half a point.
        const double plotW = 800;
        EXPECT_NEAR(ChartCanvas::TimeAxis(input.scrollX, input.visibleDomain, plotW).x(input.candles.last().t), plotW,
                    0.5);
        QImage image(int(plotW + ChartCanvas::priceGutter), 400, QImage::Format_ARGB32_Premultiplied);
        QPainter painter(&image);
        // Only the number of candles drawn is used, not the picture, so the image need not be
        // cleared. A window that lies beside the candles would draw too few.
        EXPECT_GE(paintCandleCanvas(painter, image.size(), input).candles, 8) << "candles drawn";
    }
};

// Whatever the interval before and the age of the newest candle, a new interval shows the
// newest candles at once (the ones already loaded) and again when its own candles arrive.
TEST_P(FullscreenChartViewSwitch, ShowsTheNewestCandlesAtOnceAndOnArrival)
{
    const TimeframeSwitch &c = GetParam();
    Prefs::setValue(settings.suite(), SettingsKeys::fennerwhiskChartDefaultTimeframe(), c.from);
    view();
    ASSERT_EQ(view().viewModel().timeframe(), c.from);
    candles.answerLast(candlesOf(c.from, 300));
    expectNewestAtTheRightEdge(c.from);

    const size_t before = candles.requests().size();
    auto *button = child<QAbstractButton>(c.to);
    ASSERT_NE(button, nullptr);
    button->click();
    EXPECT_TRUE(button->isChecked());
    EXPECT_EQ(view().viewModel().timeframe(), c.to);
    ASSERT_GT(candles.requests().size(), before);
    EXPECT_EQ(candles.requests().back().interval, c.to);
    // Nothing has been answered since the click, so these are still the candles of the old
    // interval. The window already has the new span and must end at the last of them.
    EXPECT_EQ(view().scrollX().addSecs(qint64(view().viewModel().visibleDomain())),
              view().viewModel().candles().last().t);

    candles.answerLast(candlesOf(c.to, 300));
    ASSERT_EQ(view().viewModel().candles().size(), 300);
    expectNewestAtTheRightEdge(c.to);

    // And it keeps following as the next candles arrive.
    clock.advance(ChartDetailSource::refreshInterval(c.to));
    ASSERT_GT(candles.requests().size(), before + 1);
    // The batch is built after the clock has moved, so it is later as a whole, and the candle
    // appended next lies one further step on. The window has to move with it.
    QList<Candle> next = candlesOf(c.to, 300);
    next.append(bar(next.last().t.toSecsSinceEpoch() + ChartDetailCodec::timeframeSeconds(c.to), 120));
    candles.answerLast(next);
    expectNewestAtTheRightEdge(c.to);
}

// The ages vary so that the window cannot be placed by the clock. With minute candles five hours
// old, the newest is 300 steps behind now, and a window ending at now could come up empty.
INSTANTIATE_TEST_SUITE_P(Intervals, FullscreenChartViewSwitch,
                         testing::Values(TimeframeSwitch{"hourToMinute", u"1h"_s, u"1m"_s, std::chrono::seconds(30)},
                                         TimeframeSwitch{"hourToMinuteFiveHoursOld", u"1h"_s, u"1m"_s,
                                                         std::chrono::hours(5)},
                                         TimeframeSwitch{"minuteToFive", u"1m"_s, u"5m"_s, std::chrono::seconds(30)},
                                         TimeframeSwitch{"quarterToDay", u"15m"_s, u"1d"_s, std::chrono::minutes(10)},
                                         TimeframeSwitch{"dayToHour", u"1d"_s, u"1h"_s, std::chrono::hours(3)}),
                         [](const auto &testCase) { return std::string(testCase.param.name); });

TEST_F(FullscreenChartViewTest, HeaderDragMovesTheCardAndDoubleClickPutsItBack)
{
    settledView();
    QWidget *card = view().card();
    const QPoint home = card->pos();
    QWidget *header = child<QLabel>(u"BTC"_s)->parentWidget();
    QTest::mousePress(header, Qt::LeftButton, {}, QPoint(5, 5));
    QTest::mouseMove(header, QPoint(45, 25));
    // By now the header has moved with the card, so the same local point lies 40 and 20 points
    // further on the screen. The release must not move the card by that distance again.
    QTest::mouseRelease(header, Qt::LeftButton, {}, QPoint(45, 25));
    EXPECT_EQ(card->pos() - home, QPoint(40, 20));
    QTest::mouseDClick(header, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(card->pos(), home);
}

TEST_F(FullscreenChartViewTest, BackdropClickDismissesOnce)
{
    view();
    // The point (5, 5) lies outside the card. The second click arrives while the card is already
    // on its way out and must not start another dismissal.
    QTest::mouseClick(&view(), Qt::LeftButton, {}, QPoint(5, 5));
    QTest::mouseClick(&view(), Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(closes, 0) << "the card animates away first";
    EXPECT_TRUE(QTest::qWaitFor([this] { return closes > 0; }, 3000));
    // Waits on after the first callback, so that a second one would still be counted.
    QTest::qWait(400);
    EXPECT_EQ(closes, 1);
}

TEST_F(FullscreenChartViewTest, LoadErrorShowsInTheReadout)
{
    view();
    // An empty answer counts as a failed load, and its message takes the place of the readout.
    candles.answerLast({});
    EXPECT_TRUE(view().viewModel().errorText());
    EXPECT_EQ(view().readoutText(), *view().viewModel().errorText());
}

struct FitCase
{
    const char *name;
    QSize window;
    bool fullPane; // the pane keeps its full height
    bool scrolls;
    friend void PrintTo(const FitCase &c, std::ostream *os) { *os << c.name; }
};

class FullscreenChartViewFitTest : public FullscreenChartViewTest, public testing::WithParamInterface<FitCase>
{ };

// However short the window, the header, plot, pane and readout each keep a band of their own.
TEST_P(FullscreenChartViewFitTest, PartsNeverOverlap)
{
    const FitCase &c = GetParam();
    view();
    candles.answerLast(bars(1'767'600'000, 100));
    ASSERT_EQ(view().panes().size(), 1);
    view().resize(c.window);
    // Lets the pending layout and resize events run before positions are measured.
    QTest::qWait(0);

    QWidget *card = view().card();
    // Maps each part into the card's coordinates, because the plot and pane sit inside the scroll
    // area and could not be compared with the header and readout otherwise.
    auto inCard = [card](const QWidget *widget) { return QRect(widget->mapTo(card, QPoint(0, 0)), widget->size()); };
    auto *content = card->findChild<QScrollArea *>();
    ASSERT_NE(content, nullptr);
    const QRect header = inCard(child<QLabel>(u"BTC"_s)->parentWidget());
    const QRect visible = inCard(content->viewport());
    const QRect plot = inCard(view().plot());
    const QRect pane = inCard(view().panes().first());
    QLabel *readoutLabel = nullptr;
    for (QLabel *label : card->findChildren<QLabel *>())
        if (label->text().contains(u"Scroll to zoom"_s))
            readoutLabel = label;
    ASSERT_NE(readoutLabel, nullptr);
    const QRect readout = inCard(readoutLabel);

    // The header's parts stand side by side.
    QList<QRect> headerParts;
    for (QWidget *part : child<QLabel>(u"BTC"_s)->parentWidget()->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        if (part->isVisible())
            headerParts.append(inCard(part));
    // The order of child widgets need not be their order on screen, so they are sorted by x before
    // neighbours are compared.
    std::sort(headerParts.begin(), headerParts.end(), [](const QRect &a, const QRect &b) { return a.x() < b.x(); });
    // QRect::right() is the last column inside the rectangle, so a strict comparison still allows
    // parts that touch.
    for (qsizetype i = 1; i < headerParts.size(); ++i)
        EXPECT_LT(headerParts[i - 1].right(), headerParts[i].left()) << "header part " << i;
    EXPECT_LE(headerParts.last().right(), card->width() - 16);

    EXPECT_LT(header.bottom(), visible.top());
    EXPECT_LE(plot.top(), visible.top() + 1);
    EXPECT_LT(plot.bottom(), pane.top());
    EXPECT_LT(visible.bottom(), readout.top());
    EXPECT_LE(readout.bottom(), card->height() - 16);
    EXPECT_GE(readout.height(), readoutLabel->sizeHint().height());
    EXPECT_GE(plot.height(), 120);
    EXPECT_GE(pane.height(), 64);
    // Tested both ways: the pane must be at full height where the case says so and must have
    // shrunk where it does not.
    EXPECT_EQ(pane.height() == FullscreenChartView::paneHeight, c.fullPane);
    EXPECT_EQ(content->verticalScrollBar()->isVisible(), c.scrolls);
    // When the content scrolls, the pane may run on below the visible part, so this holds only
    // without scrolling.
    if (!c.scrolls) {
        EXPECT_LE(pane.bottom(), visible.bottom()) << "the pane shows whole";
    }
}

// Three stages as the window shrinks: everything at full size, then a lower pane that still fits,
// then a scroll bar once shrinking is not enough.
INSTANTIATE_TEST_SUITE_P(FullscreenChartView, FullscreenChartViewFitTest,
                         testing::Values(FitCase{"Default", {1000, 640}, true, false},
                                         FitCase{"HalfHdScreen", {960, 540}, false, false},
                                         FitCase{"LeastWindow", {520, 360}, false, true}),
                         [](const testing::TestParamInfo<FitCase> &param) { return std::string(param.param.name); });

TEST_F(FullscreenChartViewTest, TheWheelOverTheScrollBarScrollsWithoutZooming)
{
    view();
    candles.answerLast(bars(1'767'600'000, 100));
    // The smallest window of the fit cases, where the scroll bar is sure to be needed.
    view().resize(520, 360);
    QTest::qWait(0);
    QScrollBar *bar = view().card()->findChild<QScrollArea *>()->verticalScrollBar();
    ASSERT_TRUE(bar->isVisible());
    const double span = view().viewModel().visibleDomain();

    const QPointF pos(bar->width() / 2.0, bar->height() / 2.0);
    // An angle of -120 is one wheel notch downwards, so the bar's value has to rise from 0 while
    // the time span stays exactly the same.
    QWheelEvent wheel(pos, bar->mapToGlobal(pos), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(bar, &wheel);
    EXPECT_GT(bar->value(), 0);
    EXPECT_EQ(view().viewModel().visibleDomain(), span);
}

} // namespace
