/*
 * Checks how a series of numbers becomes a sparkline: as points scaled into a rectangle, as a path
 * through them and as pixels once the path is stroked. The table fixes the coordinates that
 * points() gives, the path test then uses points() as its reference, and the paint test strokes
 * path() into an image and samples it.
 */
#include "ui/components/sparkline.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double inf = std::numeric_limits<double>::infinity();

struct PointsCase
{
    const char *name;
    QList<double> values;
    QRectF rect;
    QList<QPointF> expected;
};

class SparklinePoints : public testing::TestWithParam<PointsCase>
{ };

TEST_P(SparklinePoints, ScaleTheSeriesToFillTheRectangle)
{
    const PointsCase &c = GetParam();
    const QList<QPointF> actual = Sparkline::points(c.values, c.rect);
    // The loop indexes both lists by the same counter, so a difference in length has to end the
    // test here.
    ASSERT_EQ(actual.size(), c.expected.size());
    for (qsizetype i = 0; i < actual.size(); ++i) {
        EXPECT_NEAR(actual[i].x(), c.expected[i].x(), 1e-9) << "point " << i;
        EXPECT_NEAR(actual[i].y(), c.expected[i].y(), 1e-9) << "point " << i;
    }
}

// The x positions divide the width evenly and y runs from the lowest value at the bottom to the
// highest at the top. For {2, 4, 3, 0} in 30 by 40, x steps by 30 / 3 = 10 and the first y is 40 -
// 2 / 4 * 40 = 20. Values left out take no place: {1, nan, 3} still spans 0 to 100.
INSTANTIATE_TEST_SUITE_P(
    Series, SparklinePoints,
    testing::Values(
        PointsCase{"Empty", {}, QRectF(0, 0, 100, 20), {}},
        PointsCase{"OnePointDrawsNothing", {5}, QRectF(0, 0, 100, 20), {}},
        PointsCase{"TwoPointsSpanTheWidth", {1, 3}, QRectF(0, 0, 100, 20), {{0, 20}, {100, 0}}},
        PointsCase{
            "HighestAtTopLowestAtBottom", {2, 4, 3, 0}, QRectF(0, 0, 30, 40), {{0, 20}, {10, 0}, {20, 10}, {30, 40}}},
        // A flat series has range 1, so it lies along the bottom edge.
        PointsCase{"FlatSeriesAlongTheBottom", {7, 7, 7}, QRectF(0, 0, 10, 8), {{0, 8}, {5, 8}, {10, 8}}},
        PointsCase{"OffsetRectangle", {0, 1}, QRectF(10, 5, 50, 20), {{10, 25}, {60, 5}}},
        PointsCase{"NegativeValues", {-3, -1, -2}, QRectF(0, 0, 20, 10), {{0, 10}, {10, 0}, {20, 5}}},
        // Gaps in the data are left out instead of pulling the line off the rectangle.
        PointsCase{"NotANumberIsSkipped", {1, nan, 3}, QRectF(0, 0, 100, 20), {{0, 20}, {100, 0}}},
        PointsCase{"InfinitiesAreSkipped", {inf, 2, -inf, 4, 3}, QRectF(0, 0, 20, 10), {{0, 10}, {10, 0}, {20, 5}}},
        PointsCase{"OneFiniteValueDrawsNothing", {nan, 4, inf}, QRectF(0, 0, 100, 20), {}}),
    [](const auto &param) { return std::string(param.param.name); });

TEST(SparklinePath, IsAnOpenPolylineThroughThePoints)
{
    const QList<double> values{3, 1, 4, 1, 5};
    const QRectF rect(0, 0, 40, 10);
    const QPainterPath path = Sparkline::path(values, rect);
    const QList<QPointF> vertices = Sparkline::points(values, rect);
    // Equal counts also rule out an extra segment leading back to the start.
    ASSERT_EQ(path.elementCount(), vertices.size());
    EXPECT_TRUE(path.elementAt(0).isMoveTo());
    for (int i = 1; i < path.elementCount(); ++i) {
        EXPECT_TRUE(path.elementAt(i).isLineTo());
        EXPECT_EQ(QPointF(path.elementAt(i)), vertices[i]);
    }
    EXPECT_NE(path.currentPosition(), vertices.first()) << "the path must not close";
    EXPECT_TRUE(Sparkline::path({1}, rect).isEmpty());
}

class SparklinePaint : public testing::TestWithParam<qreal>
{ };

// Stroked by the caller, the line reaches its extreme corners and leaves the rest clear, at
// either pixel ratio.
TEST_P(SparklinePaint, StrokedLineRunsCornerToCorner)
{
    const qreal ratio = GetParam();
    const QSizeF size(60, 20);
    // At ratio 2 the image has 120 by 40 device pixels, while the painter still works in 60 by 20
    // logical units.
    QImage image((size * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(Qt::white, 2));
        // With the gap left out, this is one straight line from (0, 20) to (60, 0).
        painter.drawPath(Sparkline::path({0, nan, 10}, QRectF(QPointF(0, 0), size)));
    }
    // The alpha of the device pixel that holds a logical point.
    const auto alphaAt = [&](QPointF logical) {
        return qAlpha(image.pixel(int(std::floor(logical.x() * ratio)), int(std::floor(logical.y() * ratio))));
    };
    // The three points expected to show ink lie exactly on the line: at x = 1.5 its y is 20 - 1.5
    // / 3 = 19.5. The two clear ones are far off it, as at x = 50 the line is at about 3.3, not
    // 18.
    EXPECT_GT(alphaAt({1.5, 19.5}), 0) << "starts at the bottom left";
    EXPECT_GT(alphaAt({30, 10}), 0) << "passes the middle";
    EXPECT_GT(alphaAt({58.5, 0.5}), 0) << "ends at the top right";
    EXPECT_EQ(alphaAt({50, 18}), 0);
    EXPECT_EQ(alphaAt({10, 2}), 0);
}

INSTANTIATE_TEST_SUITE_P(PixelRatios, SparklinePaint, testing::Values(1.0, 2.0));

} // namespace
