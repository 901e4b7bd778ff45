// Indicator panes painted offscreen: the value range (fixed for RSI, fitted to what is in view
// otherwise), grid and zero line, histogram bars and lines, culling over a long history and
// values that are not numbers.
#include "ui/chart/sub_pane_canvas.h"

#include "canvas_test_support.h"

#include <gtest/gtest.h>

#include <limits>

using namespace CanvasTest;
using namespace Qt::StringLiterals;

namespace {

constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double inf = std::numeric_limits<double>::infinity();

// 320 × 96 points: a plot 268 wide over the full height, six hourly candles at
// x = 22.3 + 44.7 k.
constexpr QSizeF paneSize(320, 96);
constexpr double plotW = 268;
constexpr double paneH = 96;

double xOf(int k)
{
    return plotW * (1800 + 3600 * k) / 21600.0;
}

SubPaneCanvasInput pane(const QString &id, QList<IndicatorSeries> series)
{
    SubPaneCanvasInput input;
    input.pane.id = id;
    input.pane.title = id.toUpper();
    input.pane.series = std::move(series);
    for (int k = 0; k < 6; ++k)
        input.candles.append(candle(origin().addSecs(1800 + 3600 * k), 100, 101, 99, 100));
    input.scrollX = origin();
    input.visibleDomain = 21600;
    input.timeframe = u"1h"_s;
    return input;
}

SubPaneCanvasInput macd()
{
    return pane(u"macd"_s,
                {series(u"#26A69A"_s, {-2.0, 3.0, 1.0, -1.0, 0.5, 2.0}, PlotStyle::Histogram),
                 series(u"#FF6D00"_s, {-1.0, 2.0, 1.5, 0.0, 1.0, 2.5})});
}

QImage paint(const SubPaneCanvasInput &input, qreal ratio, CanvasPaintStats *stats = nullptr, QSizeF size = paneSize)
{
    return render(size, ratio, [&](QPainter &painter) {
        const CanvasPaintStats drawn = paintSubPaneCanvas(painter, size, input);
        if (stats)
            *stats = drawn;
    });
}

struct RangeCase
{
    const char *name;
    SubPaneCanvasInput input;
    SubPaneRange expected;
};

class SubPaneRangeTest : public testing::TestWithParam<RangeCase>
{ };

TEST_P(SubPaneRangeTest, FitsTheValuesInView)
{
    const SubPaneRange range = subPaneRange(GetParam().input);
    EXPECT_NEAR(range.lo, GetParam().expected.lo, 1e-9);
    EXPECT_NEAR(range.hi, GetParam().expected.hi, 1e-9);
}

SubPaneCanvasInput scrolledAway(SubPaneCanvasInput input)
{
    input.scrollX = origin().addDays(30);
    return input;
}

SubPaneCanvasInput firstThreeHours(SubPaneCanvasInput input)
{
    input.visibleDomain = 3 * 3600;
    return input;
}

INSTANTIATE_TEST_SUITE_P(
    Panes, SubPaneRangeTest,
    testing::Values(
        // RSI ignores its values.
        RangeCase{"rsi", pane(u"rsi"_s, {series(u"#7E57C2"_s, {250.0, 80.0, 60.0, 40.0, 20.0, -5.0})}), {0, 100}},
        // MACD between −2 and 3 with its histogram: padded by 8 % of 5.
        RangeCase{"macd", macd(), {-2.4, 3.4}},
        // Positive lines without a histogram are not stretched to 0.
        RangeCase{"lines", pane(u"obv"_s, {series(u"#FFFFFF"_s, {5.0, 6.0, 7.0, 8.0, 9.0, 10.0})}), {4.6, 10.4}},
        RangeCase{"flat", pane(u"obv"_s, {series(u"#FFFFFF"_s, {7.0, 7.0, 7.0, 7.0, 7.0, 7.0})}), {6, 8}},
        RangeCase{"nothingInView", scrolledAway(macd()), {0, 1}},
        RangeCase{"windowOnly",
                  firstThreeHours(pane(u"obv"_s, {series(u"#FFFFFF"_s, {1.0, 2.0, 3.0, 1e6, 1e6, 1e6})})),
                  {0.84, 3.16}},
        // Values that are not finite are left out; a series of the wrong length is skipped.
        RangeCase{"notFinite", pane(u"x"_s, {series(u"#FFFFFF"_s, {nan, 2.0, inf, -inf, 4.0, nan})}), {1.84, 4.16}},
        RangeCase{
            "wrongLength",
            pane(u"x"_s, {series(u"#FFFFFF"_s, {1.0, 2.0}), series(u"#FFFFFF"_s, {nan, nan, nan, nan, nan, nan})}),
            {0, 1}}),
    [](const auto &c) { return std::string(c.param.name); });

class SubPaneCanvasTest : public testing::TestWithParam<int>
{
protected:
    qreal ratio() const { return GetParam(); }
};

TEST_P(SubPaneCanvasTest, RsiGridMarksThirtyAndSeventyBrighter)
{
    const QImage image = paint(pane(u"rsi"_s, {series(u"#7E57C2"_s, IndicatorValues(6, 100.0))}), ratio());
    // An RSI of 100 runs along the top edge.
    EXPECT_GT(countNear(image, QRectF(0, 0, plotW, 1.5), QColor::fromRgb(0x7E, 0x57, 0xC2), 60), 0);
    const auto line = [&](double value) {
        return alphaSum(image, QRectF(150, paneH * (1 - value / 100) - 1.5, 10, 3));
    };
    EXPECT_GT(line(30), line(50) * 2);
    EXPECT_GT(line(70), line(50) * 2);
    EXPECT_GT(line(50), 0);
    // Value labels in the gutter.
    EXPECT_GT(countOpaque(image, QRectF(plotW + 2, 0, 50, paneH), 60), 20);
}

TEST_P(SubPaneCanvasTest, HistogramBarsGrowFromZeroUnderTheLines)
{
    CanvasPaintStats stats;
    const QImage image = paint(macd(), ratio(), &stats);
    EXPECT_EQ(stats.candles, 6);
    EXPECT_EQ(stats.segments, 5);
    const auto yOf = [](double v) { return paneH * (1 - (v + 2.4) / 5.8); };
    const QColor teal = QColor::fromRgb(0x26, 0xA6, 0x9A);
    // Bar 1 (3) above zero and bar 0 (−2) below it, at 80 % opacity, 10 points wide at most.
    const QColor up = at(image, {xOf(1), (yOf(3) + yOf(0)) / 2 - 10});
    EXPECT_NEAR(up.alphaF(), 0.8, 0.03);
    EXPECT_NEAR(up.green(), teal.green(), 4);
    EXPECT_NEAR(at(image, {xOf(0), yOf(-1.8)}).alphaF(), 0.8, 0.03);
    EXPECT_LT(at(image, {xOf(1) + 6, yOf(2.5)}).alpha(), 20);
    EXPECT_LT(at(image, {xOf(1), yOf(3) - 2}).alpha(), 20);
    // The zero line shows between the bars, brighter than the grid alone.
    int brightest = 0;
    for (double y = yOf(0) - 1; y <= yOf(0) + 1; y += 0.5)
        brightest = std::max(brightest, at(image, {258, y}).alpha());
    EXPECT_GE(brightest, 26); // the grid alone would give 13
    // The line in its own colour.
    EXPECT_GT(countNear(image, QRectF(xOf(5) - 3, yOf(2.5) - 2, 3, 4), QColor::fromRgb(0xFF, 0x6D, 0x00), 60), 0);
}

INSTANTIATE_TEST_SUITE_P(Ratios, SubPaneCanvasTest, testing::Values(1, 2),
                         [](const auto &ratio) { return std::to_string(ratio.param) + "x"; });

// A pane drawn 20 points below the top of a taller picture: whatever it paints above or below
// itself would be cut off by the pane's own edges on screen.
class SubPaneLabelEdgeTest : public testing::TestWithParam<std::tuple<int, double>>
{ };

TEST_P(SubPaneLabelEdgeTest, EdgeLabelsStayWholeInsideThePane)
{
    const auto [ratio, height] = GetParam();
    constexpr double margin = 20;
    const QImage image = render(QSizeF(320, height + 2 * margin), ratio, [&](QPainter &painter) {
        painter.translate(0, margin);
        paintSubPaneCanvas(painter, QSizeF(320, height),
                           pane(u"rsi"_s, {series(u"#7E57C2"_s, IndicatorValues(6, 50.0))}));
    });
    const QRectF gutter(plotW + 2, 0, 50, height + 2 * margin);
    EXPECT_EQ(countOpaque(image, gutter.intersected(QRectF(0, 0, 320, margin)), 10), 0) << "above the pane";
    EXPECT_EQ(countOpaque(image, gutter.intersected(QRectF(0, margin + height, 320, margin)), 10), 0)
        << "below the pane";
    // "100" and "0.00" are still there, each in the pane's outer fifth.
    EXPECT_GT(countOpaque(image, QRectF(plotW + 2, margin, 50, height / 5), 60), 10);
    EXPECT_GT(countOpaque(image, QRectF(plotW + 2, margin + height * 0.8, 50, height / 5), 60), 10);
}

INSTANTIATE_TEST_SUITE_P(Heights, SubPaneLabelEdgeTest,
                         testing::Combine(testing::Values(1, 2), testing::Values(96, 64, 48)), [](const auto &c) {
                             return std::to_string(std::get<0>(c.param)) + "x_" +
                                 std::to_string(int(std::get<1>(c.param))) + "pt";
                         });

TEST(SubPaneCanvasCullingTest, OnlyTheVisiblePartOfALongHistoryIsDrawn)
{
    SubPaneCanvasInput input;
    input.pane.id = u"macd"_s;
    input.pane.series = {series(u"#26A69A"_s, IndicatorValues(100'000, 1.0), PlotStyle::Histogram),
                         series(u"#FF6D00"_s, IndicatorValues(100'000, 0.5))};
    input.candles = minuteCandles(100'000);
    input.timeframe = u"1m"_s;
    input.scrollX = origin().addSecs(50'000 * 60 + 30);
    input.visibleDomain = 3600;
    CanvasPaintStats stats;
    paint(input, 1, &stats);
    EXPECT_EQ(stats.candles, 62);
    EXPECT_EQ(stats.segments, 61);
}

TEST(SubPaneCanvasDegenerateTest, EmptyHugeAndUndefinedValuesPaintWithoutHarm)
{
    SubPaneCanvasInput input = pane(u"x"_s,
                                    {series(u"#FFFFFF"_s, {1e300, nan, inf, -inf, 1.0, 2.0}),
                                     series(u"#FF0000"_s, {-1e300, 1.0, nan, 2.0, 1e300, 0.0}, PlotStyle::Histogram)});
    const SubPaneRange range = subPaneRange(input);
    EXPECT_TRUE(std::isfinite(range.lo) && std::isfinite(range.hi) && range.lo < range.hi);
    CanvasPaintStats stats;
    paint(input, 2, &stats);
    EXPECT_EQ(stats.segments, 1); // 1e300 stands alone between gaps; 1 → 2 is one segment
    EXPECT_EQ(stats.candles, 5);

    // The largest doubles overflow the padding: the pane falls back to 0…1.
    input.pane.series = {series(
        u"#FFFFFF"_s, {std::numeric_limits<double>::max(), -std::numeric_limits<double>::max(), 0.0, 0.0, 0.0, 0.0})};
    EXPECT_EQ(subPaneRange(input), (SubPaneRange{0, 1}));
    paint(input, 1);

    input.candles.clear();
    paint(input, 1, &stats);
    EXPECT_EQ(stats.candles + stats.segments, 0);
    input = macd();
    input.visibleDomain = nan;
    paint(input, 1, nullptr, QSizeF(10, 2));
}

} // namespace
