#include "ui/chart/series_stroke.h"

#include <QLineF>
#include <QPainter>
#include <QVarLengthArray>

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

namespace ChartCanvas {

namespace {

// Where the series has a point: its x and y, or nothing at an absent or non-finite value.
std::optional<QPointF> seriesPoint(const QList<Candle> &candles, const IndicatorValues &values, qsizetype i,
                                   const TimeAxis &timeAxis, const ValueAxis &valueAxis)
{
    const std::optional<double> &value = values[i];
    if (!value || !std::isfinite(*value))
        return std::nullopt;
    const double x = held(timeAxis.x(candles[i].t));
    const double y = held(valueAxis.y(*value));
    if (!std::isfinite(x) || !std::isfinite(y))
        return std::nullopt;
    return QPointF(x, y);
}

// Whether the points of `range` lie closer together, on average, than `spacing`.
bool denserThan(const QList<Candle> &candles, IndexRange range, const TimeAxis &timeAxis, double spacing)
{
    const qsizetype gaps = range.end - range.begin - 1;
    if (gaps < 1)
        return false;
    const double span = timeAxis.x(candles[range.end - 1].t) - timeAxis.x(candles[range.begin].t);
    return std::isfinite(span) && span < spacing * double(gaps);
}

// The line as the area it covers, for points closer together than the pen is wide: there the
// segments overlap almost wholly, and stroking each wide antialiased segment costs far more than
// it shows. Each device pixel column gets one bar covering what the pen, a square as wide as
// the pen, covers there when drawn along the line; the bars are filled without antialiasing on
// whole device pixels, which takes Qt's fast path for rectangles.
class DenseLine
{
public:
    DenseLine(double columnWidth, double penWidth, QRectF bounds)
        : m_columnWidth(columnWidth), m_penWidth(penWidth), m_bounds(bounds)
    { }

    // Adds the segment from `a` to `b`, with a left of b.
    void add(QPointF a, QPointF b)
    {
        const double left = std::max(a.x(), m_bounds.left());
        const double right = std::min(b.x(), m_bounds.right());
        if (left > right)
            return;
        if (!(b.x() > a.x())) {
            extend(std::floor(left / m_columnWidth), std::min(a.y(), b.y()), std::max(a.y(), b.y()));
            return;
        }
        const double slope = (b.y() - a.y()) / (b.x() - a.x());
        for (double column = std::floor(left / m_columnWidth); column * m_columnWidth <= right; ++column) {
            const double y1 = a.y() + slope * (std::max(left, column * m_columnWidth) - a.x());
            const double y2 = a.y() + slope * (std::min(right, (column + 1) * m_columnWidth) - a.x());
            extend(column, std::min(y1, y2), std::max(y1, y2));
        }
    }

    // The bars: each column's span of the line, widened by the pen up and down and spread over
    // the columns the pen reaches to either side.
    QList<QRectF> bars() const
    {
        QList<QRectF> bars;
        if (m_columns.isEmpty())
            return bars;
        const qsizetype reach = std::lround(std::max(m_penWidth / m_columnWidth - 1, 0.0) / 2);
        const double first = m_columns.first().index - double(reach);
        QList<std::pair<double, double>> spans(
            qsizetype(m_columns.last().index - first) + reach + 1,
            {std::numeric_limits<double>::max(), -std::numeric_limits<double>::max()});
        for (const Column &column : m_columns) {
            for (qsizetype d = -reach; d <= reach; ++d) {
                auto &[lo, hi] = spans[qsizetype(column.index - first) + d];
                lo = std::min(lo, column.lo);
                hi = std::max(hi, column.hi);
            }
        }
        bars.reserve(spans.size());
        for (qsizetype i = 0; i < spans.size(); ++i) {
            const auto [lo, hi] = spans[i];
            if (lo <= hi)
                bars.append(QRectF((first + double(i)) * m_columnWidth, lo - m_penWidth / 2, m_columnWidth,
                                   hi - lo + m_penWidth));
        }
        return bars;
    }

private:
    struct Column
    {
        double index;
        double lo;
        double hi;
    };

    void extend(double index, double lo, double hi)
    {
        if (!m_columns.isEmpty() && m_columns.last().index == index) {
            Column &last = m_columns.last();
            last.lo = std::min(last.lo, lo);
            last.hi = std::max(last.hi, hi);
            return;
        }
        m_columns.append(Column{index, lo, hi});
    }

    double m_columnWidth;
    double m_penWidth;
    QRectF m_bounds;
    QList<Column> m_columns; // left to right
};

qsizetype fillDenseSeries(QPainter &painter, const QList<Candle> &candles, const IndicatorValues &values,
                          IndexRange range, const TimeAxis &timeAxis, const ValueAxis &valueAxis, double penWidth)
{
    // One device pixel, in the painter's units; the bars are kept to what the clip lets show.
    const double scale = std::hypot(painter.deviceTransform().m11(), painter.deviceTransform().m12());
    DenseLine line(scale > 0 ? 1 / scale : 1, penWidth, painter.clipBoundingRect().adjusted(-1, 0, 1, 0));
    qsizetype segments = 0;
    std::optional<QPointF> previous;
    for (qsizetype i = range.begin; i < range.end; ++i) {
        const std::optional<QPointF> point = seriesPoint(candles, values, i, timeAxis, valueAxis);
        if (point && previous) {
            line.add(*previous, *point);
            ++segments;
        }
        previous = point;
    }
    const QList<QRectF> bars = line.bars();
    if (!bars.isEmpty()) {
        const QColor colour = painter.pen().color();
        painter.save();
        painter.setRenderHint(QPainter::Antialiasing, false);
        painter.setPen(Qt::NoPen);
        painter.setBrush(colour);
        painter.drawRects(bars);
        painter.restore();
    }
    return segments;
}

} // namespace

qsizetype strokeSeries(QPainter &painter, const QList<Candle> &candles, const IndicatorValues &values, IndexRange range,
                       const TimeAxis &timeAxis, const ValueAxis &valueAxis)
{
    const double penWidth = painter.pen().widthF();
    // The dense fill works column by column across the clip, so it needs one.
    if (penWidth > 1 && painter.hasClipping() && denserThan(candles, range, timeAxis, penWidth))
        return fillDenseSeries(painter, candles, values, range, timeAxis, valueAxis, penWidth);

    QVarLengthArray<QLineF, 512> lines;
    std::optional<QPointF> previous;
    for (qsizetype i = range.begin; i < range.end; ++i) {
        const std::optional<QPointF> point = seriesPoint(candles, values, i, timeAxis, valueAxis);
        if (point && previous)
            lines.append(QLineF(*previous, *point));
        previous = point;
    }
    if (!lines.isEmpty())
        painter.drawLines(lines.constData(), int(lines.size()));
    return lines.size();
}

} // namespace ChartCanvas
