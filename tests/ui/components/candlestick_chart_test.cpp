/*
 * Checks how rows of open, high, low and close values become wicks and bodies, first as geometry
 * and then as pixels. The layout tests pass rows and a canvas size to CandlestickChart::layout,
 * and expectMarks compares the result with marks worked out by hand. The paint tests draw into a
 * transparent image at pixel ratios 1 and 2 and probe single points. Both halves share risingRow
 * and fallingRow, so changing either row moves the expected marks and the probe points alike.
 */
#include "ui/components/candlestick_chart.h"

#include "ui/components/ticker_colors.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <limits>

namespace {

constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double inf = std::numeric_limits<double>::infinity();

// Rows drawn in the 100×40 canvas below: lows and highs span 8 to 13, so y(v) = 40 − 8 (v − 8).
const CandleRow risingRow{10, 12, 9, 11};
const CandleRow fallingRow{11, 13, 8, 9};

// In canvas units with y growing downwards, so wickTop belongs to the high and is the smaller
// number.
struct Mark
{
    double x, wickTop, wickBottom;
    double bodyLeft, bodyTop, bodyWidth, bodyHeight;
    bool rising;
};

// The first candle traced: its high of 12 lands at 40 − 8 × 4 = 8 and its low of 9 at 32; the body
// runs from the close of 11, at 16, to the open of 10, at 24, hence height 8.
const QList<Mark> twoCandleMarks{{25, 8, 32, 10, 16, 30, 8, true}, {75, 0, 40, 60, 16, 30, 16, false}};

void expectMarks(const QList<CandlestickChart::CandleMark> &actual, const QList<Mark> &expected)
{
    // A size mismatch returns here, before the loop can index past the shorter list.
    ASSERT_EQ(actual.size(), expected.size());
    for (qsizetype i = 0; i < actual.size(); ++i) {
        SCOPED_TRACE(testing::Message() << "candle " << i);
        const CandlestickChart::CandleMark &mark = actual[i];
        const Mark &want = expected[i];
        EXPECT_DOUBLE_EQ(mark.wick.x1(), want.x);
        EXPECT_DOUBLE_EQ(mark.wick.x2(), want.x);
        EXPECT_DOUBLE_EQ(mark.wick.y1(), want.wickTop);
        EXPECT_DOUBLE_EQ(mark.wick.y2(), want.wickBottom);
        EXPECT_DOUBLE_EQ(mark.body.left(), want.bodyLeft);
        EXPECT_DOUBLE_EQ(mark.body.top(), want.bodyTop);
        EXPECT_DOUBLE_EQ(mark.body.width(), want.bodyWidth);
        EXPECT_DOUBLE_EQ(mark.body.height(), want.bodyHeight);
        EXPECT_EQ(mark.rising, want.rising);
    }
}

struct LayoutCase
{
    const char *name;
    QList<CandleRow> candles;
    QSizeF size;
    QList<Mark> expected;
};

class CandleLayout : public testing::TestWithParam<LayoutCase>
{ };

TEST_P(CandleLayout, PlacesWicksAndBodies)
{
    expectMarks(CandlestickChart::layout(GetParam().candles, GetParam().size), GetParam().expected);
}

// Bodies take 0.6 of their slot, but at least 1: a slot of 1 would give 0.6 and is raised. Skipped
// rows must stay out of the value range too, or the high of 50 would squash the other candles.
INSTANTIATE_TEST_SUITE_P(
    Rows, CandleLayout,
    testing::Values(
        LayoutCase{"NoCandles", {}, QSizeF(100, 40), {}},
        LayoutCase{"OneCandleDrawsNothing", {risingRow}, QSizeF(100, 40), {}},
        // Slots of 50, bodies 30 wide centred at 25 and 75.
        LayoutCase{"TwoCandles", {risingRow, fallingRow}, QSizeF(100, 40), twoCandleMarks},
        // Range 1 when every high and low agree: each candle collapses onto the bottom edge.
        LayoutCase{"FlatCandlesOnTheBottomEdge",
                   {{5, 5, 5, 5}, {5, 5, 5, 5}},
                   QSizeF(10, 20),
                   {{2.5, 20, 20, 1, 20, 3, 1, true}, {7.5, 20, 20, 6, 20, 3, 1, true}}},
        // Open equal to close: a rising one-pixel line.
        LayoutCase{"UnchangedCandleIsAGreenLine",
                   {{2, 4, 0, 2}, {3, 4, 0, 1}},
                   QSizeF(20, 8),
                   {{5, 0, 8, 2, 4, 6, 1, true}, {15, 0, 8, 12, 2, 6, 4, false}}},
        // Slots of 1: bodies still one pixel wide.
        LayoutCase{"NarrowCanvasKeepsBodiesOnePixelWide",
                   {{1, 2, 0, 2}, {2, 2, 0, 1}, {1, 2, 0, 1}},
                   QSizeF(3, 2),
                   {{0.5, 0, 2, 0, 0, 1, 1, true}, {1.5, 0, 2, 1, 0, 1, 1, false}, {2.5, 0, 2, 2, 1, 1, 1, true}}},
        // A candle with a gap in it is left out; the others share the width.
        LayoutCase{
            "NotANumberRowIsSkipped", {risingRow, {nan, 50, 1, 11}, fallingRow}, QSizeF(100, 40), twoCandleMarks},
        LayoutCase{"InfiniteRowIsSkipped",
                   {{10, inf, 9, 11}, risingRow, {11, 13, -inf, 9}, fallingRow},
                   QSizeF(100, 40),
                   twoCandleMarks},
        LayoutCase{"OneUsableCandleDrawsNothing", {risingRow, {nan, nan, nan, nan}}, QSizeF(100, 40), {}}),
    [](const auto &param) { return std::string(param.param.name); });

TEST(CandleLayout, RowsOfAnyLengthDropShortOnesAndReadFourValues)
{
    // Reading the fifth value, 1500, into the range would flatten both candles and miss
    // twoCandleMarks.
    const QList<QList<double>> rows{{10, 12, 9, 11, 1500}, {1, 2, 3}, {}, {11, 13, 8, 9}};
    expectMarks(CandlestickChart::layout(rows, QSizeF(100, 40)), twoCandleMarks);
    EXPECT_TRUE(
        CandlestickChart::layout(QList<QList<double>>{{10, 12, 9, 11}, {11, 13, 8}}, QSizeF(100, 40)).isEmpty());
}

class CandlePaint : public testing::TestWithParam<qreal>
{ };

TEST_P(CandlePaint, DrawsRisingGreenAndFallingRedInsideItsRectangle)
{
    const qreal ratio = GetParam();
    QImage image((QSizeF(120, 50) * ratio).toSize(), QImage::Format_ARGB32);
    image.setDevicePixelRatio(ratio);
    // A new QImage holds uninitialised pixels, so the alpha checks need this fill.
    image.fill(Qt::transparent);
    {
        // The inner scope ends the painter before the image is read.
        QPainter painter(&image);
        CandlestickChart::paint(painter, QRectF(10, 5, 100, 40), QList<CandleRow>{risingRow, fallingRow});
    }
    // pixelColor takes device pixels: at ratio 2, (35, 25) is read at (70, 50).
    const auto at = [&](QPointF logical) { return image.pixelColor((logical * ratio).toPoint()); };
    const QColor green = TickerColors::systemGreen();
    const QColor red = TickerColors::systemRed();

    // The rectangle's origin shifts the layout by (10, 5), so the rising body covers x 20 to 50
    // and y 21 to 29, with (35, 25) at its centre.
    EXPECT_EQ(at({35, 25}), green) << "rising body";
    EXPECT_EQ(at({85, 29}), red) << "falling body";
    // The falling candle's wick reaches the top of the range above its body.
    const QColor wick = at({85, 8});
    // A thin line may cover its pixel only partly, so no exact colour is asked for.
    EXPECT_GT(wick.alpha(), 0) << "falling wick";
    EXPECT_GT(wick.red(), wick.green());
    EXPECT_EQ(at({70, 10}).alpha(), 0) << "beside the wick";
    EXPECT_EQ(at({60, 25}).alpha(), 0) << "between the slots";
    EXPECT_EQ(at({5, 25}).alpha(), 0) << "left of the rectangle";
}

TEST_P(CandlePaint, DrawsNothingForOneCandle)
{
    const qreal ratio = GetParam();
    QImage image((QSizeF(40, 20) * ratio).toSize(), QImage::Format_ARGB32);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        // The second row is too short to count, which leaves one candle.
        CandlestickChart::paint(painter, QRectF(0, 0, 40, 20), QList<QList<double>>{{1, 2, 0, 2}, {1, 2}});
    }
    QImage clear(image.size(), image.format());
    clear.setDevicePixelRatio(ratio);
    clear.fill(Qt::transparent);
    EXPECT_EQ(image, clear);
}

INSTANTIATE_TEST_SUITE_P(PixelRatios, CandlePaint, testing::Values(1.0, 2.0));

} // namespace
