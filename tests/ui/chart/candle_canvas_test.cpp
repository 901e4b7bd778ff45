// The candle plot painted offscreen at 1× and 2× and probed pixel by pixel: candle colours and
// wick positions, the label gutter, the volume profile, overlay lines, what is culled, and
// inputs that are empty, flat, gapped or carry values that are not numbers.
#include "ui/chart/candle_canvas.h"

#include "ui/components/ticker_colors.h"

#include "canvas_test_support.h"

#include <gtest/gtest.h>

#include <limits>

using namespace CanvasTest;
using namespace Qt::StringLiterals;

namespace {

constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double inf = std::numeric_limits<double>::infinity();

// 320 × 200 points: a plot of 268 × 182 with y(v) = 182 × (110 − v) / 15 over 95…110 and six
// hourly candles whose centres sit at x = 22.3 + 44.7 k.
constexpr QSizeF canvasSize(320, 200);
constexpr double plotW = 268;
constexpr double plotH = 182;

double yOf(double price)
{
    return plotH * (110 - price) / 15;
}

double xOf(int k)
{
    return plotW * (1800 + 3600 * k) / 21600.0;
}

CandleCanvasInput sixHours()
{
    CandleCanvasInput input;
    const QDateTime t0 = origin();
    input.candles = {candle(t0.addSecs(1800), 100, 106, 97, 104),   candle(t0.addSecs(5400), 104, 105, 99, 101),
                     candle(t0.addSecs(9000), 101, 108, 100, 107),  candle(t0.addSecs(12600), 107, 109, 102, 103),
                     candle(t0.addSecs(16200), 103, 104, 102, 103), candle(t0.addSecs(19800), 103, 107, 101, 106)};
    input.scrollX = t0;
    input.visibleDomain = 21600;
    input.yLo = 95;
    input.yHi = 110;
    input.timeframe = u"1h"_s;
    input.zone = QTimeZone::utc();
    return input;
}

QImage paint(const CandleCanvasInput &input, qreal ratio, CanvasPaintStats *stats = nullptr, QSizeF size = canvasSize)
{
    return render(size, ratio, [&](QPainter &painter) {
        const CanvasPaintStats drawn = paintCandleCanvas(painter, size, input);
        if (stats)
            *stats = drawn;
    });
}

class CandleCanvasTest : public testing::TestWithParam<int>
{
protected:
    qreal ratio() const { return GetParam(); }
    const QColor green = TickerColors::systemGreen();
    const QColor red = TickerColors::systemRed();
};

TEST_P(CandleCanvasTest, RisingCandlesAreGreenAndFallingOnesRed)
{
    CanvasPaintStats stats;
    const QImage image = paint(sixHours(), ratio(), &stats);
    EXPECT_EQ(stats.candles, 6);
    EXPECT_TRUE(near(at(image, {xOf(0), (yOf(104) + yOf(100)) / 2}), green));
    EXPECT_TRUE(near(at(image, {xOf(1), (yOf(104) + yOf(101)) / 2}), red));
    EXPECT_TRUE(near(at(image, {xOf(2), (yOf(107) + yOf(101)) / 2}), green));
    EXPECT_TRUE(near(at(image, {xOf(3), (yOf(107) + yOf(103)) / 2}), red));
    // A flat candle counts as rising: a green body one point high.
    EXPECT_GT(countNear(image, QRectF(xOf(4) - 3, yOf(103) - 0.5, 6, 2), green), 0);
}

TEST_P(CandleCanvasTest, WicksRunFromHighToLowThroughTheCentre)
{
    const QImage image = paint(sixHours(), ratio());
    // Candle 0: high 106, body 104…100, low 97; bodies are 12 points wide.
    const double above = (yOf(106) + yOf(104)) / 2;
    const double below = (yOf(100) + yOf(97)) / 2;
    EXPECT_GT(countNear(image, QRectF(xOf(0) - 1, above - 1, 2, 2), green), 0);
    EXPECT_GT(countNear(image, QRectF(xOf(0) - 1, below - 1, 2, 2), green), 0);
    // Beside the wick but within the body's width there is nothing.
    EXPECT_EQ(countNear(image, QRectF(xOf(0) + 2.5, above - 1, 3, 2), green), 0);
    EXPECT_EQ(countNear(image, QRectF(xOf(0) - 5.5, below - 1, 3, 2), green), 0);
    // Nor above the high or below the low.
    EXPECT_EQ(countNear(image, QRectF(xOf(0) - 2, yOf(106) - 6, 4, 4), green), 0);
    EXPECT_EQ(countNear(image, QRectF(xOf(0) - 2, yOf(97) + 2, 4, 4), green), 0);
}

TEST_P(CandleCanvasTest, LabelsFillTheGutterAndTheTimeBandButCandlesStayOut)
{
    CandleCanvasInput input = sixHours();
    // The newest candle's centre on the plot's right edge: half its body would reach into the
    // price gutter.
    input.scrollX = origin().addSecs(19800 - 21600);
    const QImage image = paint(input, ratio());
    const QRectF lastBody(plotW - 6, yOf(106), 12, yOf(103) - yOf(106));
    EXPECT_GT(countNear(image, lastBody.intersected(QRectF(0, 0, plotW, plotH)), green), 0);
    EXPECT_EQ(countNear(image, lastBody.intersected(QRectF(plotW + 0.5, 0, 52, plotH)), green), 0);

    EXPECT_GT(countOpaque(image, QRectF(plotW + 2, 0, 50, plotH), 60), 20) << "price labels";
    EXPECT_GT(countOpaque(image, QRectF(0, plotH + 1, plotW, 17), 60), 20) << "time labels";
    // Nothing but labels: no candle colour anywhere in the gutter.
    EXPECT_EQ(countNear(image, QRectF(plotW + 0.5, 0, 52, 200), green), 0);
    EXPECT_EQ(countNear(image, QRectF(plotW + 0.5, 0, 52, 200), red), 0);
}

TEST_P(CandleCanvasTest, VolumeProfileGrowsFromTheLeftEdgeWithGradedOpacity)
{
    CandleCanvasInput input = sixHours();
    VolumeProfileMeta profile;
    profile.buckets = {1, 4, 2};
    profile.priceLow = 95;
    profile.bucketSize = 5;
    profile.pocIndex = 1;
    profile.valueAreaLowIndex = 1;
    profile.valueAreaHighIndex = 2;
    input.volumeProfile = profile;
    const QImage image = paint(input, ratio());

    const QColor indigo = QColor::fromRgb(0x5C, 0x6B, 0xC0);
    const double maxW = plotW * 0.22;
    const QColor poc = at(image, {5, yOf(102.5)});
    const QColor valueArea = at(image, {5, yOf(107.5) + 5});
    const QColor outside = at(image, {5, yOf(97.5)});
    EXPECT_NEAR(poc.alphaF(), 0.55, 0.02);
    EXPECT_NEAR(valueArea.alphaF(), 0.35, 0.02);
    EXPECT_NEAR(outside.alphaF(), 0.18, 0.02);
    EXPECT_NEAR(poc.red(), indigo.red(), 3);
    EXPECT_NEAR(poc.blue(), indigo.blue(), 3);
    // Widths follow the volume: the point of control spans maxW, bucket 2 half of it.
    // (Probed above candle 1's body, which starts at x = 61.)
    EXPECT_GT(at(image, {maxW - 2, yOf(102.5) - 25}).alpha(), 100);
    EXPECT_LT(at(image, {maxW + 2, yOf(102.5) - 25}).alpha(), 20);
    EXPECT_LT(at(image, {maxW / 2 + 2, yOf(107.5) + 5}).alpha(), 20);

    // A profile without volume draws nothing.
    profile.buckets = {0, 0, 0};
    input.volumeProfile = profile;
    EXPECT_LT(at(paint(input, ratio()), {5, yOf(102.5)}).alpha(), 10);
}

TEST_P(CandleCanvasTest, OverlaysAreLinesInTheirHintColour)
{
    CandleCanvasInput input = sixHours();
    input.overlays = {series(u"#4FC3F7"_s, {96.0, 96.0, 96.0, 96.0, 96.0, 96.0})};
    CanvasPaintStats stats;
    const QImage image = paint(input, ratio(), &stats);
    EXPECT_EQ(stats.segments, 5);
    const QColor blue = QColor::fromRgb(0x4F, 0xC3, 0xF7);
    EXPECT_GT(countNear(image, QRectF(xOf(0) + 10, yOf(96) - 1.5, 20, 3), blue), 0);
    // One point beyond the last candle, so the line stops at candle 5.
    EXPECT_EQ(countNear(image, QRectF(xOf(5) + 3, yOf(96) - 1.5, 10, 3), blue), 0);
}

INSTANTIATE_TEST_SUITE_P(Ratios, CandleCanvasTest, testing::Values(1, 2),
                         [](const auto &ratio) { return std::to_string(ratio.param) + "x"; });

TEST(CandleCanvasOverlayTest, GapsLiftThePenAndMismatchedSeriesAreSkipped)
{
    CandleCanvasInput input;
    input.candles = minuteCandles(10);
    input.scrollX = origin();
    input.visibleDomain = 600;
    input.timeframe = u"1m"_s;
    input.yLo = 90;
    input.yHi = 110;
    IndicatorValues values(10, 100.0);
    values[5] = std::nullopt;
    IndicatorValues shorter(9, 100.0);
    input.overlays = {series(u"#FF0000"_s, values), series(u"#00FF00"_s, shorter)};
    CanvasPaintStats stats;
    paint(input, 1, &stats);
    EXPECT_EQ(stats.segments, 4 + 3);
}

TEST(CandleCanvasOverlayTest, ValuesThatAreNotFiniteAreGapsAndHugeOnesAreHeld)
{
    CandleCanvasInput input;
    input.candles = minuteCandles(10);
    input.scrollX = origin();
    input.visibleDomain = 600;
    input.timeframe = u"1m"_s;
    input.yLo = 90;
    input.yHi = 110;
    input.overlays = {series(u"#FF0000"_s, {100.0, 1e300, 101.0, nan, 102.0, inf, 103.0, -1e300, 104.0, -inf})};
    CanvasPaintStats stats;
    paint(input, 2, &stats);
    // Runs 0…2 and 6…8: the huge values are drawn (held off-screen), the rest lift the pen.
    EXPECT_EQ(stats.segments, 2 + 2);
}

TEST(CandleCanvasCullingTest, OnlyTheVisibleCandlesOfALongHistoryAreDrawn)
{
    CandleCanvasInput input;
    input.candles = minuteCandles(100'000);
    input.timeframe = u"1m"_s;
    // 60 candles lie strictly inside an hour starting 30 s before candle 50001.
    input.scrollX = origin().addSecs(50'000 * 60 + 30);
    input.visibleDomain = 3600;
    input.yLo = 90;
    input.yHi = 110;
    input.overlays = {series(u"#4FC3F7"_s, IndicatorValues(100'000, 100.0))};
    CanvasPaintStats stats;
    paint(input, 1, &stats);
    // Bodies are 2.68 points wide: candles within 36 s of either edge count, 50000…50061.
    EXPECT_EQ(stats.candles, 62);
    // The 60 visible points and one beyond each edge.
    EXPECT_EQ(stats.segments, 61);
}

// The plot drawn 20 points below the top of a taller picture, with a price tick (110) on its
// top edge: the tick's label stays inside the canvas.
TEST_P(CandleCanvasTest, ThePriceLabelAtTheTopEdgeStaysWhole)
{
    constexpr double margin = 20;
    const QImage image = render(QSizeF(320, 200 + margin), ratio(), [&](QPainter &painter) {
        painter.translate(0, margin);
        paintCandleCanvas(painter, canvasSize, sixHours());
    });
    EXPECT_EQ(countOpaque(image, QRectF(plotW + 2, 0, 50, margin), 10), 0);
    EXPECT_GT(countOpaque(image, QRectF(plotW + 2, margin, 50, 14), 60), 10) << "110 is still there";
}

// The rightmost point, in points, at which the picture has ink in `rect`; -1 for none.
double inkRight(const QImage &image, const QRectF &rect)
{
    const qreal ratio = image.devicePixelRatio();
    const QRect pixels = QRectF(rect.topLeft() * ratio, rect.size() * ratio).toAlignedRect() & image.rect();
    for (int x = pixels.right(); x >= pixels.left(); --x) {
        for (int y = pixels.top(); y <= pixels.bottom(); ++y) {
            if (image.pixelColor(x, y).alpha() > 60)
                return (x + 1) / ratio;
        }
    }
    return -1;
}

class CandleCanvasDayLabelTest : public testing::TestWithParam<std::tuple<int, double>>
{ };

// Twelve days of hourly candles: each time label is on another day, so each names it; the
// longer label still ends before the next grid line, dropping its time where it must.
TEST_P(CandleCanvasDayLabelTest, LabelsThatCrossADayShowTheDate)
{
    const auto [ratio, width] = GetParam();
    CandleCanvasInput input = sixHours();
    input.candles.clear();
    input.visibleDomain = 12 * 86400;
    const QSizeF size(width, 200);
    const QImage image = paint(input, ratio, nullptr, size);
    const double slot = (width - 52) / 6;
    for (int i = 0; i < 6; ++i) {
        const double right = inkRight(image, QRectF(slot * i + 1, plotH + 1, slot - 1, 17));
        EXPECT_GT(right, slot * i + 45) << "label " << i << ": longer than a time alone";
        EXPECT_LT(right, slot * (i + 1) - 1) << "label " << i << ": clear of the next line";
    }
}

INSTANTIATE_TEST_SUITE_P(Widths, CandleCanvasDayLabelTest,
                         testing::Combine(testing::Values(1, 2), testing::Values(900, 480)), [](const auto &c) {
                             return std::to_string(std::get<0>(c.param)) + "x_" +
                                 std::to_string(int(std::get<1>(c.param))) + "pt";
                         });

TEST(CandleCanvasDegenerateTest, NoCandlesDrawsTheGridAndLabelsOnly)
{
    CandleCanvasInput input = sixHours();
    input.candles.clear();
    input.overlays = {series(u"#4FC3F7"_s, {})};
    CanvasPaintStats stats;
    const QImage image = paint(input, 1, &stats);
    EXPECT_EQ(stats.candles, 0);
    EXPECT_EQ(stats.segments, 0);
    EXPECT_GT(countOpaque(image, QRectF(plotW + 2, 0, 50, plotH), 60), 20);
}

TEST(CandleCanvasDegenerateTest, OneCandleIsDrawn)
{
    CandleCanvasInput input = sixHours();
    input.candles = {input.candles[2]};
    CanvasPaintStats stats;
    const QImage image = paint(input, 2, &stats);
    EXPECT_EQ(stats.candles, 1);
    EXPECT_TRUE(near(at(image, {xOf(2), (yOf(107) + yOf(101)) / 2}), TickerColors::systemGreen()));
}

TEST(CandleCanvasDegenerateTest, FlatPricesSitOnTheBottomEdge)
{
    CandleCanvasInput input = sixHours();
    for (Candle &candle : input.candles)
        candle.o = candle.h = candle.l = candle.c = 100;
    input.yLo = input.yHi = 100;
    CanvasPaintStats stats;
    const QImage image = paint(input, 1, &stats);
    EXPECT_EQ(stats.candles, 6);
    EXPECT_GT(countNear(image, QRectF(xOf(0) - 3, plotH - 0.5, 6, 2), TickerColors::systemGreen()), 0);
    EXPECT_EQ(countNear(image, QRectF(xOf(0) - 3, 0, 6, plotH - 2), TickerColors::systemGreen()), 0);
}

TEST(CandleCanvasDegenerateTest, GapsInTimeLeaveEmptyPlotBetweenCandles)
{
    CandleCanvasInput input = sixHours();
    // Candles 2 and 3 missing: the overlay runs straight from candle 1 to candle 4.
    input.candles.remove(2, 2);
    input.overlays = {series(u"#4FC3F7"_s, {96.0, 96.0, 96.0, 96.0})};
    CanvasPaintStats stats;
    const QImage image = paint(input, 1, &stats);
    EXPECT_EQ(stats.candles, 4);
    EXPECT_EQ(stats.segments, 3);
    EXPECT_EQ(countNear(image, QRectF(xOf(2) - 6, 0, 12, yOf(96) - 3), TickerColors::systemGreen()), 0);
    EXPECT_GT(countNear(image, QRectF(xOf(2) - 6, yOf(96) - 1.5, 12, 3), QColor::fromRgb(0x4F, 0xC3, 0xF7)), 0);
}

TEST(CandleCanvasDegenerateTest, TinyCanvasesAndRangesThatAreNotFiniteStillPaint)
{
    CandleCanvasInput input = sixHours();
    input.overlays = {series(u"#4FC3F7"_s, {1e300, -1e300, nan, inf, 100.0, 101.0})};
    for (const QSizeF size : {QSizeF(40, 10), QSizeF(1, 1), QSizeF(52, 18)})
        paint(input, 2, nullptr, size);

    // A price range widened by a huge plug-in value: short labels, candles squashed but drawn.
    input.yHi = 1e300;
    CanvasPaintStats stats;
    paint(input, 1, &stats);
    EXPECT_EQ(stats.candles, 6);

    // A range that is not a number falls back to the candles' own extent.
    input.yLo = nan;
    input.yHi = inf;
    const QImage image = paint(input, 1, &stats);
    EXPECT_EQ(stats.candles, 6);
    EXPECT_GT(countNear(image, QRectF(0, 0, plotW, plotH), TickerColors::systemGreen()), 20);

    // A span that is not a number or absurdly wide.
    input = sixHours();
    input.visibleDomain = nan;
    paint(input, 1);
    input.visibleDomain = 1e300;
    paint(input, 1);
    input.scrollX = QDateTime();
    paint(input, 1);
}

TEST(CandleCanvasGeometryTest, BodyWidthFollowsTheVisibleCandleCount)
{
    // 652 points wide: a plot of 600.
    EXPECT_DOUBLE_EQ(ChartCanvas::barWidth(u"1m", 3600, 600, 1.5, 12), 6);
    EXPECT_DOUBLE_EQ(ChartCanvas::barWidth(u"1m", 86400, 600, 1.5, 12), 1.5);
    EXPECT_DOUBLE_EQ(ChartCanvas::barWidth(u"1h", 3 * 3600, 1200, 1.5, 12), 12);
    EXPECT_DOUBLE_EQ(ChartCanvas::plotWidth({40, 10}), 1);
    EXPECT_DOUBLE_EQ(ChartCanvas::plotHeight({40, 10}), 1);
}

} // namespace

// Two thousand minutes of a long history in the 268-point plot: far more points than pixels,
// so the overlay is filled as the band it covers instead of stroked segment by segment. The
// candles lie far below the price range and out of sight.
class CandleCanvasDenseTest : public testing::TestWithParam<int>
{
protected:
    static constexpr qsizetype first = 50'000;
    static constexpr qsizetype visible = 2000;
    const QColor colour = QColor(0x4F, 0xC3, 0xF7);

    // A flat overlay at 210, the middle of 200…220, absent over `hole`.
    CandleCanvasInput input(std::pair<qsizetype, qsizetype> hole = {0, 0}) const
    {
        CandleCanvasInput input;
        input.candles = minuteCandles(100'000);
        input.timeframe = u"1m"_s;
        input.scrollX = origin().addSecs(first * 60);
        input.visibleDomain = double(visible) * 60;
        input.yLo = 200;
        input.yHi = 220;
        IndicatorValues values(100'000, 210.0);
        for (qsizetype i = hole.first; i < hole.second; ++i)
            values[i] = std::nullopt;
        input.overlays = {series(u"#4FC3F7"_s, values)};
        return input;
    }

    // The device pixels of one column that show the overlay.
    static int thicknessAt(const QImage &image, double x, const QColor &colour)
    {
        return countNear(image, QRectF(x, 0, 0.1, plotH), colour);
    }
};

TEST_P(CandleCanvasDenseTest, TheLineIsUnbrokenAndAsThickAsThePen)
{
    CanvasPaintStats stats;
    const QImage image = paint(input(), GetParam(), &stats);
    // The 2,001 points from edge to edge and one beyond each, joined.
    EXPECT_EQ(stats.segments, visible + 2);
    for (double x = 1; x < plotW - 1; x += 0.5) {
        const int thickness = thicknessAt(image, x, colour);
        EXPECT_GE(thickness, GetParam()) << "x = " << x;
        EXPECT_LE(thickness, 2 * GetParam()) << "x = " << x;
    }
    EXPECT_EQ(thicknessAt(image, plotW + 4, colour), 0);
}

TEST_P(CandleCanvasDenseTest, AGapLiftsThePen)
{
    // Minutes 50 800 to 51 200 are missing: x from 107.2 to 160.8.
    CanvasPaintStats stats;
    const QImage image = paint(input({first + 800, first + 1200}), GetParam(), &stats);
    EXPECT_EQ(stats.segments, visible + 2 - 401);
    EXPECT_GT(thicknessAt(image, 100, colour), 0);
    EXPECT_EQ(thicknessAt(image, 110, colour), 0);
    EXPECT_EQ(thicknessAt(image, 158, colour), 0);
    EXPECT_GT(thicknessAt(image, 168, colour), 0);
}

INSTANTIATE_TEST_SUITE_P(Ratios, CandleCanvasDenseTest, testing::Values(1, 2));
