// A chart opened from the strip's symbol, and every interval button pressed in turn: each shows
// its own candles with the newest at the plot's right edge, as soon as they arrive.
#include "journey.h"

#include "core/models/chart_detail_codec.h"
#include "ui/chart/candle_canvas_widget.h"
#include "ui/chart/chart_window.h"
#include "ui/chart/fullscreen_chart_view.h"

#include <QAbstractButton>

using namespace std::chrono_literals;
using namespace Qt::StringLiterals;

namespace {

// The candles the plot shows in its window, and whether the newest one stands at its right edge.
struct Shown
{
    qsizetype candles = 0;
    bool newestAtTheRightEdge = false;
};

Shown shown(const FullscreenChartView &view)
{
    const CandleCanvasInput &input = view.plot()->input();
    if (input.candles.isEmpty())
        return {};
    const qint64 left = input.scrollX.toMSecsSinceEpoch();
    const qint64 right = left + qint64(input.visibleDomain * 1000);
    const ChartCanvas::IndexRange inView = ChartCanvas::candlesWithin(input.candles, left, right);
    return {inView.end - inView.begin, std::abs(input.candles.last().t.toMSecsSinceEpoch() - right) < 1000};
}

} // namespace

TEST_F(Journey, EachIntervalShowsItsNewestCandlesAtTheRightEdge)
{
    seedReturningUser();
    launch();
    ASSERT_TRUE(waitForPrice(u"BTC"_s, 61'200, 20s));

    ChartWindowRegistry::shared().present(u"BTC"_s);
    QWidget *chart = nullptr;
    ASSERT_TRUE(waitFor([&] { return (chart = window(u"BTC"_s)) != nullptr; }, 10s)) << "no chart window opened";
    auto *view = chart->findChild<FullscreenChartView *>();
    ASSERT_TRUE(view);

    // From the default hour through every interval, and back to the hour.
    for (const QString &interval : {u"1h"_s, u"1m"_s, u"5m"_s, u"15m"_s, u"1d"_s, u"1h"_s}) {
        SCOPED_TRACE(interval.toStdString());
        if (view->viewModel().timeframe() != interval) {
            QAbstractButton *button = nullptr;
            for (QAbstractButton *candidate : view->findChildren<QAbstractButton *>()) {
                if (candidate->text() == interval)
                    button = candidate;
            }
            ASSERT_TRUE(button);
            click(button);
        }
        const bool loaded = waitFor(
            [&] {
                const FullscreenChartViewModel &vm = view->viewModel();
                const QList<Candle> &candles = vm.candles();
                return vm.timeframe() == interval && !vm.isLoading() && candles.size() > 2 &&
                    candles[candles.size() - 2].t.secsTo(candles.last().t) ==
                    ChartDetailCodec::timeframeSeconds(interval);
            },
            10s);
        const QString picture = screenshot(u"interval-"_s + interval);
        ASSERT_TRUE(loaded) << "the " << qPrintable(interval) << " candles never arrived; see " << qPrintable(picture);
        const Shown now = shown(*view);
        EXPECT_TRUE(now.newestAtTheRightEdge) << qPrintable(picture);
        EXPECT_GE(now.candles, 40) << "candles in view; see " << qPrintable(picture);
    }
}
