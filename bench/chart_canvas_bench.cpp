// What one frame of the full-screen chart costs on a 2× screen: the candle plot, its overlays
// and volume profile and two indicator panes drawn whole, as after a pan or a zoom; the same
// with a deep history loaded; and the crosshair frame, which blits the cached plot and draws
// the crosshair over it.
#include "ui/chart/candle_canvas.h"
#include "ui/chart/crosshair_layer.h"
#include "ui/chart/sub_pane_canvas.h"

#include <benchmark/benchmark.h>

#include <QImage>
#include <QPainter>
#include <QPixmap>

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// The card at its largest: 1200 × 820 points with 16 points of padding, a header, the plot and
// two panes of 96 points.
constexpr QSizeF cardSize(1200, 820);
constexpr QRectF plotRect(16, 56, 1168, 520);
constexpr QRectF firstPaneRect(16, 586, 1168, 96);
constexpr QRectF secondPaneRect(16, 692, 1168, 96);

const QDateTime start = QDateTime(QDate(2025, 3, 3), QTime(0, 0), QTimeZone::utc());

QList<Candle> minuteCandles(qsizetype count)
{
    QList<Candle> candles;
    candles.reserve(count);
    double close = 100;
    for (qsizetype i = 0; i < count; ++i) {
        const double open = close;
        close = open + std::sin(double(i) * 0.37) * 0.8 + std::cos(double(i) * 0.011) * 0.3;
        candles.append(
            Candle{start.addSecs(60 * i), open, std::max(open, close) + 0.4, std::min(open, close) - 0.4, close, 1000});
    }
    return candles;
}

IndicatorSeries series(const QList<Candle> &candles, double offset, PlotStyle style, const QString &colour)
{
    IndicatorSeries one;
    one.style = style;
    one.colorHint = colour;
    one.values.reserve(candles.size());
    for (qsizetype i = 0; i < candles.size(); ++i)
        one.values.append(i < 20 ? std::optional<double>() : candles[i].c + offset);
    return one;
}

struct Frame
{
    CandleCanvasInput plot;
    SubPaneCanvasInput panes[2];
};

// `visible` candles at the right end of `loaded`, eight overlays, the volume profile and two
// panes (RSI-like lines and a MACD-like histogram with lines).
Frame frame(qsizetype loaded, qsizetype visible)
{
    Frame f;
    const QList<Candle> candles = minuteCandles(loaded);
    f.plot.candles = candles;
    f.plot.timeframe = u"1m"_s;
    f.plot.visibleDomain = double(visible) * 60;
    f.plot.scrollX = candles.last().t.addSecs(-qint64(f.plot.visibleDomain) + 30);
    double lo = 1e300;
    double hi = -1e300;
    for (qsizetype i = loaded - visible; i < loaded; ++i) {
        lo = std::min(lo, candles[i].l);
        hi = std::max(hi, candles[i].h);
    }
    f.plot.yLo = lo - 3;
    f.plot.yHi = hi + 3;
    const char *colours[] = {"#4FC3F7", "#FFB74D", "#BA68C8", "#81C784", "#E57373", "#FFF176", "#90A4AE", "#F06292"};
    for (int i = 0; i < 8; ++i)
        f.plot.overlays.append(series(candles, (i - 4) * 0.5, PlotStyle::Line, QString::fromLatin1(colours[i])));
    VolumeProfileMeta profile;
    for (int i = 0; i < 24; ++i)
        profile.buckets.append(100 + 80 * std::sin(i / 4.0));
    profile.priceLow = lo;
    profile.bucketSize = (hi - lo) / 24;
    profile.pocIndex = 6;
    profile.valueAreaLowIndex = 3;
    profile.valueAreaHighIndex = 10;
    f.plot.volumeProfile = profile;

    f.panes[0].pane.id = u"rsi"_s;
    f.panes[0].pane.series = {series(candles, -50, PlotStyle::Line, u"#7E57C2"_s)};
    f.panes[1].pane.id = u"macd"_s;
    f.panes[1].pane.series = {series(candles, -100, PlotStyle::Histogram, u"#26A69A"_s),
                              series(candles, -99.5, PlotStyle::Line, u"#FF6D00"_s),
                              series(candles, -100.5, PlotStyle::Line, u"#2962FF"_s)};
    for (SubPaneCanvasInput &pane : f.panes) {
        pane.candles = candles;
        pane.scrollX = f.plot.scrollX;
        pane.visibleDomain = f.plot.visibleDomain;
        pane.timeframe = f.plot.timeframe;
    }
    return f;
}

void paintWhole(QPainter &painter, const Frame &f)
{
    painter.fillRect(QRectF(QPointF(0, 0), cardSize), QColor::fromRgbF(0.07f, 0.07f, 0.07f));
    painter.translate(plotRect.topLeft());
    paintCandleCanvas(painter, plotRect.size(), f.plot);
    painter.translate(firstPaneRect.topLeft() - plotRect.topLeft());
    paintSubPaneCanvas(painter, firstPaneRect.size(), f.panes[0]);
    painter.translate(secondPaneRect.topLeft() - firstPaneRect.topLeft());
    paintSubPaneCanvas(painter, secondPaneRect.size(), f.panes[1]);
}

void paintFrames(benchmark::State &state, const Frame &f)
{
    const qreal ratio = qreal(state.range(0));
    QImage surface((cardSize * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
    surface.setDevicePixelRatio(ratio);
    for (auto _ : state) {
        QPainter painter(&surface);
        paintWhole(painter, f);
        painter.end();
        benchmark::DoNotOptimize(surface.constBits());
    }
}

// Arguments: the device pixel ratio. 300 visible candles.
void BM_ChartFrame(benchmark::State &state)
{
    paintFrames(state, frame(1000, 300));
}
BENCHMARK(BM_ChartFrame)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

// Arguments: the device pixel ratio. 2,000 visible candles of 100,000 loaded.
void BM_DeepHistoryFrame(benchmark::State &state)
{
    paintFrames(state, frame(100'000, 2000));
}
BENCHMARK(BM_DeepHistoryFrame)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

// Arguments: the device pixel ratio. The plot is cached; each frame blits it and draws the
// crosshair at a new place.
void BM_CrosshairFrame(benchmark::State &state)
{
    const qreal ratio = qreal(state.range(0));
    const Frame f = frame(1000, 300);
    QPixmap cached((plotRect.size() * ratio).toSize());
    cached.setDevicePixelRatio(ratio);
    cached.fill(Qt::transparent);
    {
        QPainter painter(&cached);
        paintCandleCanvas(painter, plotRect.size(), f.plot);
    }
    QImage surface((plotRect.size() * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
    surface.setDevicePixelRatio(ratio);
    int step = 0;
    for (auto _ : state) {
        QPainter painter(&surface);
        painter.drawPixmap(QPointF(0, 0), cached);
        const double x = 40 + (step * 7) % 1000;
        const double y = 30 + (step * 3) % 400;
        paintCrosshair(painter, plotRect.size(),
                       CrosshairInput{x, y, f.plot.yHi - (f.plot.yHi - f.plot.yLo) * y / 502});
        painter.end();
        ++step;
        benchmark::DoNotOptimize(surface.constBits());
    }
}
BENCHMARK(BM_CrosshairFrame)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

} // namespace
