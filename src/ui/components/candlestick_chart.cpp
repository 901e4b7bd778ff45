/*
 * Turns rows of open, high, low and close into wick lines and body rectangles, then draws them.
 * The overloads for nested lists convert their rows and hand over to the CandleRow ones, so the
 * geometry is worked out in one place. layout() needs no painter and measures from (0, 0); paint()
 * calls it and shifts the marks to the target rectangle.
 */
#include "ui/components/candlestick_chart.h"

#include "core/engine/engine_values.h"
#include "ui/components/ticker_colors.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace CandlestickChart {

namespace {

bool isUsable(const CandleRow &row)
{
    return std::all_of(row.cbegin(), row.cend(), [](double value) { return std::isfinite(value); });
}

} // namespace

QList<CandleMark> layout(const QList<CandleRow> &candles, QSizeF size)
{
    // Filtered before measuring: one infinite price would stretch the scale of the whole chart.
    QList<CandleRow> usable;
    usable.reserve(candles.size());
    std::copy_if(candles.cbegin(), candles.cend(), std::back_inserter(usable), isUsable);
    const qsizetype n = usable.size();
    if (n < 2)
        return {};

    double lo = usable.first()[2];
    double hi = usable.first()[1];
    for (const CandleRow &row : usable) {
        lo = std::min(lo, row[2]);
        hi = std::max(hi, row[1]);
    }
    // When every price is equal the range would be 0 and y() would divide by it; with 1 they all
    // land on the bottom edge.
    const double range = hi - lo == 0 ? 1.0 : hi - lo;
    const double height = size.height();
    // Flipped because y grows downward: with lo 10, hi 20 and height 40, 20 maps to 0, 15 to 20
    // and 10 to 40.
    const auto y = [&](double value) { return height - height * (value - lo) / range; };

    // Five candles across a width of 50 get slots of 10 and bodies 6 wide; the first is centred on
    // 5 and spans 2 to 8.
    const double slot = size.width() / double(n);
    const double bodyWidth = std::max(slot * 0.6, 1.0);

    QList<CandleMark> marks;
    marks.reserve(n);
    for (qsizetype i = 0; i < n; ++i) {
        const auto [open, high, low, close] = usable[i];
        const double x = slot * (double(i) + 0.5);
        const double top = y(std::max(open, close));
        const double bodyHeight = std::max(y(std::min(open, close)) - top, 1.0);
        marks.append(
            {QLineF(x, y(high), x, y(low)), QRectF(x - bodyWidth / 2, top, bodyWidth, bodyHeight), open <= close});
    }
    return marks;
}

QList<CandleMark> layout(const QList<QList<double>> &rows, QSizeF size)
{
    return layout(EngineValues::rowsOf(rows), size);
}

void paint(QPainter &painter, const QRectF &rect, const QList<CandleRow> &candles)
{
    const QList<CandleMark> marks = layout(candles, rect.size());
    if (marks.isEmpty())
        return;
    const QColor green = TickerColors::systemGreen();
    const QColor red = TickerColors::systemRed();

    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(rect.topLeft());
    for (const CandleMark &mark : marks) {
        const QColor &color = mark.rising ? green : red;
        painter.setPen(QPen(color, 1.0, Qt::SolidLine, Qt::FlatCap));
        painter.drawLine(mark.wick);
        painter.fillRect(mark.body, color);
    }
    painter.restore();
}

void paint(QPainter &painter, const QRectF &rect, const QList<QList<double>> &rows)
{
    paint(painter, rect, EngineValues::rowsOf(rows));
}

} // namespace CandlestickChart
