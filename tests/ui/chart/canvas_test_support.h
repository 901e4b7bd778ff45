#pragma once

// Scenes and pixel probes shared by the chart canvas tests.
#include "core/indicators/indicator_types.h"
#include "core/models/candle.h"

#include <QColor>
#include <QDateTime>
#include <QImage>
#include <QList>
#include <QPainter>
#include <QPointF>
#include <QSizeF>
#include <QTimeZone>

#include <cmath>
#include <optional>

namespace CanvasTest {

// Monday 3 March 2025, 09:00 UTC.
inline QDateTime origin()
{
    return QDateTime(QDate(2025, 3, 3), QTime(9, 0), QTimeZone::utc());
}

inline Candle candle(const QDateTime &t, double o, double h, double l, double c)
{
    return Candle{t, o, h, l, c, 1000};
}

// `count` one-minute candles from origin(), gently rising.
inline QList<Candle> minuteCandles(qsizetype count)
{
    QList<Candle> candles;
    candles.reserve(count);
    const qint64 start = origin().toMSecsSinceEpoch();
    for (qsizetype i = 0; i < count; ++i) {
        const double base = 100 + std::sin(double(i) / 50) * 5;
        candles.append(candle(QDateTime::fromMSecsSinceEpoch(start + i * 60'000, QTimeZone::utc()), base, base + 1,
                              base - 1, base + (i % 2 ? -0.5 : 0.5)));
    }
    return candles;
}

inline IndicatorSeries series(const QString &colorHint, IndicatorValues values, PlotStyle style = PlotStyle::Line)
{
    IndicatorSeries one;
    one.name = QStringLiteral("test");
    one.style = style;
    one.colorHint = colorHint;
    one.values = std::move(values);
    return one;
}

// A transparent picture of `size` points at `ratio`, painted by `paint`.
template<typename Paint>
QImage render(QSizeF size, qreal ratio, Paint paint, std::optional<QColor> background = std::nullopt)
{
    QImage image((size * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(background ? *background : QColor(Qt::transparent));
    QPainter painter(&image);
    paint(painter);
    painter.end();
    return image;
}

// The colour at a point given in points.
inline QColor at(const QImage &image, QPointF point)
{
    const qreal ratio = image.devicePixelRatio();
    return image.pixelColor(int(point.x() * ratio), int(point.y() * ratio)).toRgb();
}

// Whether `actual` is `expected` give or take antialiasing and premultiplication.
inline bool near(const QColor &actual, const QColor &expected, int tolerance = 24)
{
    return actual.alpha() > 200 && std::abs(actual.red() - expected.red()) <= tolerance &&
        std::abs(actual.green() - expected.green()) <= tolerance &&
        std::abs(actual.blue() - expected.blue()) <= tolerance;
}

// Pixels in a rectangle given in points whose colour is near `expected`.
inline int countNear(const QImage &image, const QRectF &rect, const QColor &expected, int tolerance = 40)
{
    const qreal ratio = image.devicePixelRatio();
    const QRect pixels = QRectF(rect.topLeft() * ratio, rect.size() * ratio).toAlignedRect() & image.rect();
    int count = 0;
    for (int y = pixels.top(); y <= pixels.bottom(); ++y) {
        for (int x = pixels.left(); x <= pixels.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            count += c.alpha() > 120 && std::abs(c.red() - expected.red()) <= tolerance &&
                std::abs(c.green() - expected.green()) <= tolerance &&
                std::abs(c.blue() - expected.blue()) <= tolerance;
        }
    }
    return count;
}

// Pixels in a rectangle given in points whose opacity exceeds `alpha`.
inline int countOpaque(const QImage &image, const QRectF &rect, int alpha = 100)
{
    const qreal ratio = image.devicePixelRatio();
    const QRect pixels = QRectF(rect.topLeft() * ratio, rect.size() * ratio).toAlignedRect() & image.rect();
    int count = 0;
    for (int y = pixels.top(); y <= pixels.bottom(); ++y) {
        for (int x = pixels.left(); x <= pixels.right(); ++x)
            count += image.pixelColor(x, y).alpha() > alpha;
    }
    return count;
}

// The summed opacity of a rectangle given in points.
inline long alphaSum(const QImage &image, const QRectF &rect)
{
    const qreal ratio = image.devicePixelRatio();
    const QRect pixels = QRectF(rect.topLeft() * ratio, rect.size() * ratio).toAlignedRect() & image.rect();
    long sum = 0;
    for (int y = pixels.top(); y <= pixels.bottom(); ++y) {
        for (int x = pixels.left(); x <= pixels.right(); ++x)
            sum += image.pixelColor(x, y).alpha();
    }
    return sum;
}

} // namespace CanvasTest
