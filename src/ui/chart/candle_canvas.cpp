/*
 * Paints a candle chart and holds the geometry helpers its painters share. `paintCandleCanvas`
 * splits the size into plot, price gutter and time band, then builds one value axis and one time
 * axis for all layers, so that grid, volume profile, candles and overlays line up. The grids go
 * first, before the clip is set, because the price labels lie in the gutter outside it; later
 * layers cover earlier ones. The candles must be sorted by time, since the visible ones are found
 * by binary search.
 */
#include "ui/chart/candle_canvas.h"

#include "core/chart/chart_math.h"
#include "core/models/chart_detail_codec.h"
#include "ui/chart/chart_colors.h"
#include "ui/chart/price_label.h"
#include "ui/chart/series_stroke.h"
#include "ui/components/strip_fonts.h"
#include "ui/components/ticker_colors.h"

#include <QFontMetricsF>
#include <QImage>
#include <QLineF>
#include <QPainter>
#include <QPen>
#include <QPolygonF>
#include <QRectF>
#include <QTransform>

#include <algorithm>
#include <cmath>
#include <limits>

namespace ChartCanvas {

namespace {

// The widest span a plot is laid out for: far beyond any chart, yet every instant of it still
// fits a 64-bit count of milliseconds.
constexpr double widestDomain = 1e13;

// Casting a double beyond the range of qint64 is undefined, so the value is first clamped to
// ±4e18, well inside the type's limit of about 9.2e18. NaN has no integer value and becomes 0.
qint64 heldMs(double ms)
{
    constexpr double limit = 4e18;
    if (std::isnan(ms))
        return 0;
    return qint64(std::clamp(ms, -limit, limit));
}

} // namespace

qreal plotWidth(QSizeF size)
{
    // At least 1, because the width is used as a divisor even when the view is narrower than the
    // gutter.
    return std::max(size.width() - priceGutter, 1.0);
}

qreal plotHeight(QSizeF size)
{
    return std::max(size.height() - timeBand, 1.0);
}

// Infinite coordinates end at the limit, but NaN passes through, so `paintCandles` still tests the
// results.
double held(double coordinate)
{
    return std::clamp(coordinate, -coordinateLimit, coordinateLimit);
}

// A bar takes 60 percent of its candle's slot. A domain of 360000 seconds at 3600 seconds a candle
// has 100 slots; on a plot 600 wide each is 6, so the bar is 3.6 before `min` and `max` apply. A
// timeframe without a positive length counts one slot a second.
double barWidth(QStringView timeframe, double domain, double plotW, double min, double max)
{
    const double secs = ChartDetailCodec::timeframeSeconds(timeframe);
    const double visibleCount = secs > 0 ? std::max(domain / secs, 1.0) : domain;
    return std::min(std::max(plotW / visibleCount * 0.6, min), max);
}

// Returns a half-open index range for a time span that includes both ends: candles at 10, 20 and
// 30 with a span of 10 to 20 give {0, 2}. The second search starts at the first one's result, so a
// reversed span gives an empty range, never a negative one.
IndexRange candlesWithin(const QList<Candle> &candles, qint64 fromMs, qint64 toMs)
{
    const auto first = std::lower_bound(candles.cbegin(), candles.cend(), fromMs,
                                        [](const Candle &c, qint64 ms) { return c.t.toMSecsSinceEpoch() < ms; });
    const auto last = std::upper_bound(first, candles.cend(), toMs,
                                       [](qint64 ms, const Candle &c) { return ms < c.t.toMSecsSinceEpoch(); });
    return {qsizetype(first - candles.cbegin()), qsizetype(last - candles.cbegin())};
}

// Rectangles in a translucent colour are painted opaque into an offscreen layer, which is then
// blended once. Drawn directly, each would blend by itself and the places where they overlap would
// come out denser.
void fillRects(QPainter &painter, const QList<QRectF> &rects, const QColor &colour)
{
    if (rects.isEmpty())
        return;
    painter.save();
    painter.setPen(Qt::NoPen);
    QColor opaque = colour;
    opaque.setAlpha(255);
    painter.setBrush(opaque);
    if (colour.alpha() == 255) {
        painter.drawRects(rects);
        painter.restore();
        return;
    }
    // The layer covers what the rectangles can reach, in whole device pixels, so it lands on
    // the pixel grid unscaled.
    QRectF bounds;
    for (const QRectF &rect : rects)
        bounds = bounds.united(rect);
    // Rectangles can reach far outside the plot; cutting to the clip keeps the layer from being
    // allocated for parts that cannot show.
    if (painter.hasClipping())
        bounds = bounds.intersected(painter.clipBoundingRect());
    const qreal ratio = painter.device() ? painter.device()->devicePixelRatio() : 1.0;
    const QTransform world = painter.worldTransform();
    const QRect pixels = QTransform::fromScale(ratio, ratio).mapRect(world.mapRect(bounds)).toAlignedRect();
    if (pixels.isEmpty()) {
        painter.restore();
        return;
    }
    QImage layer(pixels.size(), QImage::Format_ARGB32_Premultiplied);
    layer.setDevicePixelRatio(ratio);
    layer.fill(Qt::transparent);
    QPainter layerPainter(&layer);
    layerPainter.setRenderHints(painter.renderHints());
    // The target's own transform, shifted so that the layer's first pixel falls on its origin. The
    // layer's painter works in logical points, hence the division: at ratio 2 a layer starting at
    // pixel 100 is shifted by 50.
    layerPainter.setTransform(world * QTransform::fromTranslate(-pixels.x() / ratio, -pixels.y() / ratio));
    layerPainter.setPen(Qt::NoPen);
    layerPainter.setBrush(opaque);
    layerPainter.drawRects(rects);
    layerPainter.end();
    // The layer already contains the world transform, so drawing it under that transform would
    // apply it twice. The clip stays in force, and the opacity is multiplied so that one set by
    // the caller still counts.
    painter.resetTransform();
    painter.setOpacity(painter.opacity() * colour.alphaF());
    painter.drawImage(QPointF(pixels.topLeft()) / ratio, layer);
    painter.restore();
}

// Adds one index at each end within 0…count: of 8 candles, {3, 7} becomes {2, 8} and {0, 8} stays
// as it is.
IndexRange widened(IndexRange range, qsizetype count)
{
    return {std::max<qsizetype>(range.begin - 1, 0), std::min(range.end + 1, count)};
}

// NaN fails the `domain >= 1` test and becomes 1 second, as zero and negative spans do, so `x`
// never divides by zero.
TimeAxis::TimeAxis(const QDateTime &scrollX, double domain, double plotW)
    : m_leftMs(scrollX.toMSecsSinceEpoch()), m_domain(domain >= 1 ? std::min(domain, widestDomain) : 1), m_plotW(plotW)
{ }

double TimeAxis::x(const QDateTime &t) const
{
    // Both instants become doubles before the subtraction, as the difference of two extreme 64-bit
    // counts could overflow. On a plot 600 wide over 3600 seconds, an instant 900 seconds after
    // the left edge lies at 150.
    return m_plotW * ((double(t.toMSecsSinceEpoch()) - double(m_leftMs)) / 1000.0) / m_domain;
}

qint64 TimeAxis::msAt(double seconds) const
{
    return heldMs(double(m_leftMs) + seconds * 1000.0);
}

// A flat or reversed range gets a tiny positive span. The span needs its own floor for large
// values: at lo = 1e9, lo + 1e-9 rounds back to lo and the difference would be 0.
ValueAxis::ValueAxis(double lo, double hi, double plotH)
    : m_lo(lo), m_hi(std::max(hi, lo + 1e-9)), m_span(std::max(m_hi - m_lo, 1e-9)), m_plotH(plotH)
{ }

QFont labelFont(qreal size, QFont::Weight weight)
{
    return AppFont::qtFont(TickerFont::System, size, weight);
}

void drawLeadingCentred(QPainter &painter, QPointF anchor, const QString &text)
{
    // drawText places the baseline, not the middle. With an ascent of 10 and a descent of 2 the
    // baseline goes 4 below the anchor, and the text reaches 6 above and 6 below it.
    const QFontMetricsF metrics(painter.font());
    painter.drawText(QPointF(anchor.x(), anchor.y() + (metrics.ascent() - metrics.descent()) / 2), text);
}

void drawTopLeading(QPainter &painter, QPointF anchor, const QString &text)
{
    const QFontMetricsF metrics(painter.font());
    painter.drawText(QPointF(anchor.x(), anchor.y() + metrics.ascent()), text);
}

} // namespace ChartCanvas

using namespace ChartCanvas;

namespace {

QColor white(float opacity)
{
    return QColor::fromRgbF(1, 1, 1, opacity);
}

// A range that can be laid out: the input's when finite, else the extent of the candles,
// else 0…1.
std::pair<double, double> finiteRange(const CandleCanvasInput &input)
{
    if (std::isfinite(input.yLo) && std::isfinite(input.yHi))
        return {input.yLo, input.yHi};
    // The extent starts reversed, so that `lo <= hi` at the end holds only if a candle with finite
    // prices was found.
    double lo = std::numeric_limits<double>::max();
    double hi = -lo;
    for (const Candle &candle : input.candles) {
        if (std::isfinite(candle.l) && std::isfinite(candle.h)) {
            lo = std::min(lo, candle.l);
            hi = std::max(hi, candle.h);
        }
    }
    return lo <= hi ? std::pair{lo, hi} : std::pair{0.0, 1.0};
}

void paintPriceGrid(QPainter &painter, const CandleCanvasInput &input, const ValueAxis &values, qreal plotW,
                    qreal plotH)
{
    QList<QLineF> lines;
    QList<double> shown;
    for (const double tick : FullscreenChartMath::niceTicks(values.lo(), values.hi(), 5)) {
        const double y = values.y(tick);
        // The negated form also drops a NaN position. Half a point of slack keeps ticks that
        // rounding puts just past an edge.
        if (!(y >= -0.5 && y <= plotH + 0.5))
            continue;
        lines.append(QLineF(0, y, plotW, y));
        shown.append(tick);
    }
    painter.setPen(QPen(white(0.06f), 1));
    painter.drawLines(lines);
    painter.setFont(labelFont(10));
    painter.setPen(input.axisLabelColor);
    // A tick at the top edge keeps its label whole, moved inward; the time band leaves room
    // below the bottom one.
    const QFontMetricsF metrics(painter.font());
    const double labelHeight = metrics.ascent() + metrics.descent();
    // `lines` and `shown` were filled together, so one index gives a tick's position and its
    // price.
    for (qsizetype i = 0; i < shown.size(); ++i) {
        const double centre =
            FullscreenChartMath::labelCentreInside(lines[i].y1(), labelHeight, plotH + ChartCanvas::timeBand);
        drawLeadingCentred(painter, QPointF(plotW + 4, centre), PriceLabel::price(shown[i]));
    }
}

void paintTimeGrid(QPainter &painter, const CandleCanvasInput &input, const TimeAxis &time, qreal plotW, qreal plotH)
{
    QList<QLineF> lines;
    for (int i = 0; i <= 6; ++i)
        lines.append(QLineF(plotW * i / 6, 0, plotW * i / 6, plotH));
    painter.setPen(QPen(white(0.04f), 1));
    painter.drawLines(lines);
    painter.setFont(labelFont(10));
    painter.setPen(input.axisLabelColor);
    QList<QDateTime> instants; // the rightmost line has no label
    for (int i = 0; i < 6; ++i)
        instants.append(QDateTime::fromMSecsSinceEpoch(time.msAt(time.domain() * i / 6), QTimeZone::utc()));
    // A label that names its day says as much as fits before the next grid line.
    const QFontMetricsF metrics(painter.font());
    // A label starts 2 points right of its line, so a width of a sixth less 6 leaves 4 points
    // before the next one: with a plot 600 wide, at most 94 of 100.
    const QStringList labels = FullscreenChartMath::fittedTimeAxisLabels(
        instants, input.timeframe, input.zone, [&](const QString &label) { return metrics.horizontalAdvance(label); },
        plotW / 6 - 6);
    for (qsizetype i = 0; i < labels.size(); ++i)
        drawTopLeading(painter, QPointF(lines[i].x1() + 2, plotH + 2), labels[i]);
}

void paintVolumeProfile(QPainter &painter, const VolumeProfileMeta &profile, const ValueAxis &values, qreal plotW,
                        qreal plotH)
{
    double maxBucket = 0;
    for (const double bucket : profile.buckets) {
        if (std::isfinite(bucket))
            maxBucket = std::max(maxBucket, bucket);
    }
    // Without a positive bucket there is nothing to scale by, and the width below would divide by
    // zero.
    if (profile.buckets.isEmpty() || !(maxBucket > 0))
        return;
    const QColor base = QColor::fromRgb(0x5C, 0x6B, 0xC0);
    const double maxW = plotW * 0.22;
    // Rows take nine tenths of an even share of the plot height, so gaps show between them: 50
    // buckets on 500 points give rows 9 high. Very many buckets still get 1 point each.
    const double rowH = std::max(plotH / double(profile.buckets.size()) * 0.9, 1.0);
    // Grouped by opacity: point of control, value area, the rest.
    QList<QRectF> rows[3];
    for (qsizetype i = 0; i < profile.buckets.size(); ++i) {
        const double mid = profile.priceLow + profile.bucketSize * (double(i) + 0.5);
        const double yc = values.y(mid);
        if (!std::isfinite(yc) || yc < -rowH || yc > plotH + rowH)
            continue;
        const double width = maxW * profile.buckets[i] / maxBucket;
        if (!(width > 0))
            continue;
        // The point of control is tested first, because its index can lie inside the value area
        // too.
        const int group = i == profile.pocIndex                                 ? 0
            : profile.valueAreaLowIndex <= i && i <= profile.valueAreaHighIndex ? 1
                                                                                : 2;
        rows[group].append(QRectF(0, yc - rowH / 2, width, rowH));
    }
    const float opacities[3] = {0.55f, 0.35f, 0.18f};
    for (int group = 0; group < 3; ++group) {
        QColor colour = base;
        colour.setAlphaF(opacities[group]);
        fillRects(painter, rows[group], colour);
    }
}

qsizetype paintCandles(QPainter &painter, const CandleCanvasInput &input, const TimeAxis &time, const ValueAxis &values,
                       qreal plotW)
{
    const double bodyW = barWidth(input.timeframe, time.domain(), plotW, 1.5, 12);
    // Candles within one body width of either edge, found by binary search.
    const double marginSeconds = bodyW * time.domain() / plotW;
    // `msAt` cuts to whole milliseconds, so the search reaches one further on each side; the test
    // on `cx` then decides exactly.
    const IndexRange range =
        candlesWithin(input.candles, time.msAt(-marginSeconds) - 1, time.msAt(time.domain() + marginSeconds) + 1);

    // Per colour, wicks (one point wide) and bodies go into one fill.
    QList<QRectF> marks[2];
    qsizetype drawn = 0;
    for (qsizetype i = range.begin; i < range.end; ++i) {
        const Candle &candle = input.candles[i];
        const double cx = time.x(candle.t);
        if (!(cx >= -bodyW && cx <= plotW + bodyW))
            continue;
        // y grows downwards, so `high` and `top` are the smaller numbers and heights are taken as
        // low − high and bottom − top.
        const double high = held(values.y(candle.h));
        const double low = held(values.y(candle.l));
        const double top = held(values.y(std::max(candle.o, candle.c)));
        const double bottom = held(values.y(std::min(candle.o, candle.c)));
        if (!std::isfinite(high) || !std::isfinite(low) || !std::isfinite(top) || !std::isfinite(bottom))
            continue;
        const int falling = candle.c < candle.o ? 1 : 0;
        if (low > high)
            marks[falling].append(QRectF(cx - 0.5, high, 1, low - high));
        // A candle that closes where it opened still gets a body 1 point high, and counts as
        // rising.
        marks[falling].append(QRectF(cx - bodyW / 2, top, bodyW, std::max(bottom - top, 1.0)));
        ++drawn;
    }
    // Where bodies overlap their neighbours, antialiased edges are lost under the next candle
    // anyway; whole device pixels take Qt's fast path for rectangles.
    const bool dense = drawn > 1 && plotW / double(drawn) < bodyW;
    // The saved state brings antialiasing back for the overlays that follow; `fillRects` copies
    // the hint into its layer.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, !dense);
    fillRects(painter, marks[0], TickerColors::systemGreen());
    fillRects(painter, marks[1], TickerColors::systemRed());
    painter.restore();
    return drawn;
}

qsizetype paintOverlays(QPainter &painter, const CandleCanvasInput &input, const TimeAxis &time,
                        const ValueAxis &values)
{
    if (input.candles.isEmpty())
        return 0;
    // The visible candles and one beyond each edge, so lines run on out of the plot.
    const IndexRange visible =
        widened(candlesWithin(input.candles, time.msAt(0), time.msAt(time.domain())), input.candles.size());
    qsizetype segments = 0;
    for (const IndicatorSeries &series : input.overlays) {
        // Values are matched to candles by index, so a series of another length cannot be placed
        // and is skipped.
        if (series.values.size() != input.candles.size())
            continue;
        painter.setPen(
            QPen(ChartColors::colorFromHexString(series.colorHint), 1.5, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
        segments += strokeSeries(painter, input.candles, series.values, visible, time, values);
    }
    return segments;
}

} // namespace

CanvasPaintStats paintCandleCanvas(QPainter &painter, QSizeF size, const CandleCanvasInput &input)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);

    const qreal plotW = plotWidth(size);
    const qreal plotH = plotHeight(size);
    const auto [lo, hi] = finiteRange(input);
    const ValueAxis values(lo, hi, plotH);
    const TimeAxis time(input.scrollX, input.visibleDomain, plotW);

    paintPriceGrid(painter, input, values, plotW, plotH);
    paintTimeGrid(painter, input, time, plotW, plotH);

    CanvasPaintStats stats;
    // Spans the full height but stops at the gutter. Intersecting keeps a clip the caller has set,
    // and `fillRects` uses the result to bound its layers.
    painter.setClipRect(QRectF(0, 0, plotW, size.height()), Qt::IntersectClip);
    if (input.volumeProfile)
        paintVolumeProfile(painter, *input.volumeProfile, values, plotW, plotH);
    if (!input.candles.isEmpty())
        stats.candles = paintCandles(painter, input, time, values, plotW);
    stats.segments = paintOverlays(painter, input, time, values);
    painter.restore();
    return stats;
}
