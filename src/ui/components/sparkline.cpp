/*
 * Scales a series of numbers into vertices inside a rectangle and joins them into an open
 * polyline.
 */
#include "ui/components/sparkline.h"

#include <algorithm>
#include <cmath>

namespace Sparkline {

QList<QPointF> points(const QList<double> &values, const QRectF &rect)
{
    QList<double> usable;
    usable.reserve(values.size());
    std::copy_if(values.cbegin(), values.cend(), std::back_inserter(usable),
                 [](double value) { return std::isfinite(value); });
    const qsizetype n = usable.size();
    if (n < 2)
        return {};

    const auto [lowest, highest] = std::minmax_element(usable.cbegin(), usable.cend());
    const double lo = *lowest;
    // A flat series would divide by zero; a range of 1 puts its points on the bottom edge.
    const double range = *highest - lo == 0 ? 1.0 : *highest - lo;
    const double dx = rect.width() / double(n - 1);

    QList<QPointF> vertices;
    vertices.reserve(n);
    // Values 10, 20, 15 in a rectangle 100 wide and 40 high from (0, 0) give (0, 40), (50, 0),
    // (100, 20).
    for (qsizetype i = 0; i < n; ++i)
        vertices.append({rect.left() + dx * double(i), rect.bottom() - (usable[i] - lo) / range * rect.height()});
    return vertices;
}

QPainterPath path(const QList<double> &values, const QRectF &rect)
{
    const QList<QPointF> vertices = points(values, rect);
    QPainterPath line;
    if (vertices.isEmpty())
        return line;
    line.moveTo(vertices.first());
    for (qsizetype i = 1; i < vertices.size(); ++i)
        line.lineTo(vertices[i]);
    return line;
}

} // namespace Sparkline
