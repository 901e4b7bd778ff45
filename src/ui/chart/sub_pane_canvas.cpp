/*
 * Paints one indicator pane in two stages: subPaneRange picks the value range, then
 * paintSubPaneCanvas builds its value axis from that range and lays everything out on it. Grid,
 * labels and zero line come first, unclipped; the series follow inside a clip, in the pane's own
 * order. Value i of a series belongs to candle i, so both functions skip a series whose length
 * differs from the candle list. No state is kept between calls.
 */
#include "ui/chart/sub_pane_canvas.h"

#include "core/chart/chart_math.h"
#include "ui/chart/chart_colors.h"
#include "ui/chart/price_label.h"
#include "ui/chart/series_stroke.h"

#include <QFontMetricsF>
#include <QLineF>
#include <QPainter>
#include <QPen>
#include <QRectF>

#include <algorithm>
#include <cmath>

using namespace ChartCanvas;

namespace {

bool isRsi(const SubPaneCanvasInput &input)
{
    return input.pane.id == u"rsi";
}

bool hasHistogram(const IndicatorPane &pane)
{
    // One histogram series is enough to bring zero into the range of the whole pane, lines
    // included.
    return std::any_of(pane.series.cbegin(), pane.series.cend(),
                       [](const IndicatorSeries &series) { return series.style == PlotStyle::Histogram; });
}

QColor white(float opacity)
{
    return QColor::fromRgbF(1, 1, 1, opacity);
}

} // namespace

SubPaneRange subPaneRange(const SubPaneCanvasInput &input)
{
    // The RSI scale is fixed, so it does not shift as the user scrolls or zooms.
    if (isRsi(input))
        return {0, 100};
    // Only the candles in view can count, so the range is taken over that slice alone: a pane
    // over a long history costs what the window shows.
    const TimeAxis time(input.scrollX, input.visibleDomain, 1);
    const IndexRange inView = candlesWithin(input.candles, time.msAt(0), time.msAt(time.domain()));
    QList<QDateTime> times;
    times.reserve(inView.end - inView.begin);
    for (qsizetype i = inView.begin; i < inView.end; ++i)
        times.append(input.candles[i].t);
    QList<IndicatorSeries> slices;
    for (const IndicatorSeries &series : input.pane.series) {
        // The slice below uses candle indices, which could run past the end of a shorter series.
        if (series.values.size() != input.candles.size())
            continue;
        // The slice carries values only, not the style, so the histogram flag is worked out from
        // the pane itself and passed separately.
        IndicatorSeries slice;
        slice.values = series.values.sliced(inView.begin, inView.end - inView.begin);
        slices.append(slice);
    }
    const std::optional<FullscreenChartMath::YRange> range = FullscreenChartMath::seriesYRange(
        slices, times, QDateTime::fromMSecsSinceEpoch(time.leftMs(), QTimeZone::utc()), time.domain(),
        hasHistogram(input.pane), 0.08);
    // The value axis needs finite ends, so a missing or non-finite range becomes 0 to 1.
    if (!range || !std::isfinite(range->lo) || !std::isfinite(range->hi))
        return {0, 1};
    return {range->lo, range->hi};
}

CanvasPaintStats paintSubPaneCanvas(QPainter &painter, QSizeF size, const SubPaneCanvasInput &input)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);

    const qreal plotW = plotWidth(size);
    const qreal height = std::max(size.height(), 1.0);
    const bool rsi = isRsi(input);
    const bool histogram = hasHistogram(input.pane);
    const SubPaneRange range = subPaneRange(input);
    const ValueAxis values(range.lo, range.hi, height);
    const TimeAxis time(input.scrollX, input.visibleDomain, plotW);

    // Grid and value labels.
    const QList<double> ticks =
        rsi ? QList<double>{0, 30, 50, 70, 100} : FullscreenChartMath::niceTicks(range.lo, range.hi, 3);
    painter.setFont(labelFont(9));
    QList<QLineF> gridLines[2]; // plain, and RSI's brighter 30 and 70
    QList<std::pair<double, double>> labels; // y, tick
    for (const double tick : ticks) {
        const double y = values.y(tick);
        // Half a pixel of slack keeps ticks that land on an edge despite rounding. Written as a
        // negation, the test also drops a NaN position.
        if (!(y >= -0.5 && y <= height + 0.5))
            continue;
        // For RSI, 30 and 70 go to the brighter list, while 0, 50 and 100 stay plain.
        gridLines[rsi && (tick == 30 || tick == 70) ? 1 : 0].append(QLineF(0, y, plotW, y));
        labels.append({y, tick});
    }
    painter.setPen(QPen(white(0.05f), 1));
    painter.drawLines(gridLines[0]);
    painter.setPen(QPen(white(0.15f), 1));
    painter.drawLines(gridLines[1]);
    // The ticks at the pane's edges keep their labels whole, moved inward.
    const QFontMetricsF metrics(painter.font());
    painter.setPen(input.axisLabelColor);
    for (const auto &[y, tick] : labels) {
        const double centre = FullscreenChartMath::labelCentreInside(y, metrics.ascent() + metrics.descent(), height);
        drawLeadingCentred(painter, QPointF(plotW + 4, centre), PriceLabel::paneValue(tick));
    }

    // Zero's position serves twice: for the line here and as the base of every histogram bar
    // below.
    const double y0 = held(values.y(0));
    if (histogram && range.lo < 0 && 0 < range.hi) {
        painter.setPen(QPen(white(0.12f), 1));
        painter.drawLine(QPointF(0, y0), QPointF(plotW, y0));
    }

    CanvasPaintStats stats;
    if (input.candles.isEmpty()) {
        // Grid and labels are already painted by now; this exit must still balance the save()
        // above.
        painter.restore();
        return stats;
    }
    // Set only now because the labels lie right of plotW and would be cut off. strokeSeries also
    // needs a clip before it can use its dense fill. Intersecting keeps any clip the painter
    // already had.
    painter.setClipRect(QRectF(0, 0, plotW, height), Qt::IntersectClip);
    const double barW = barWidth(input.timeframe, time.domain(), plotW, 1, 10);
    // One bar width in seconds: a 6 pixel bar on a 600 pixel plot showing 3600 seconds gives 36.
    const double marginSeconds = barW * time.domain() / plotW;
    // Bars are centred on their candle, so one just outside the view can still reach into it.
    const IndexRange bars =
        candlesWithin(input.candles, time.msAt(-marginSeconds) - 1, time.msAt(time.domain() + marginSeconds) + 1);
    // Widened so that a line running to a candle beyond the edge is drawn up to that edge.
    const IndexRange lines =
        widened(candlesWithin(input.candles, time.msAt(0), time.msAt(time.domain())), input.candles.size());
    for (const IndicatorSeries &series : input.pane.series) {
        if (series.values.size() != input.candles.size())
            continue;
        const QColor colour = ChartColors::colorFromHexString(series.colorHint);
        if (series.style != PlotStyle::Histogram) {
            // At 1.3 the pen is wider than 1, which strokeSeries requires for its dense fill.
            painter.setPen(QPen(colour, 1.3, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
            stats.segments += strokeSeries(painter, input.candles, series.values, lines, time, values);
            continue;
        }
        QList<QRectF> rects;
        for (qsizetype i = bars.begin; i < bars.end; ++i) {
            const std::optional<double> &value = series.values[i];
            if (!value || !std::isfinite(*value))
                continue;
            const double cx = time.x(input.candles[i].t);
            if (!(cx >= -barW && cx <= plotW + barW))
                continue;
            const double yv = held(values.y(*value));
            if (!std::isfinite(yv))
                continue;
            // Bars grow from zero either way: with y0 at 60, a value at 45 gives top 45 and height
            // 15, one at 70 gives top 60 and height 10.
            rects.append(QRectF(cx - barW / 2, std::min(yv, y0), barW, std::abs(yv - y0)));
        }
        QColor fill = colour;
        // Replaces whatever alpha the series colour had.
        fill.setAlphaF(0.8f);
        fillRects(painter, rects, fill);
        // For a pane, this count holds histogram bars.
        stats.candles += rects.size();
    }
    painter.restore();
    return stats;
}
