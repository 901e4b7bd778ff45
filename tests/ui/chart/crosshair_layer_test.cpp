// The crosshair painted offscreen, and laid over the cached candle plot by the canvas widget
// without drawing the candles again.
#include "ui/chart/candle_canvas_widget.h"
#include "ui/chart/crosshair_layer.h"

#include "ui/components/ticker_colors.h"

#include "canvas_test_support.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

#include <limits>

using namespace CanvasTest;
using namespace Qt::StringLiterals;

namespace {

constexpr double nan = std::numeric_limits<double>::quiet_NaN();

// 320 × 200 points: a plot of 268 × 182.
constexpr QSizeF layerSize(320, 200);
// The 52 points to the right of the plot are the gutter for the price box, and the 18 below it lie
// off the plot, so a crosshair at y = 183 draws no horizontal line.
constexpr double plotW = 268;
constexpr double plotH = 182;

// The size and all the probes below stay in points; ratio only sets how many pixels a point
// covers, so one set of coordinates serves both 1x and 2x pictures.
QImage paint(const CrosshairInput &input, qreal ratio, QSizeF size = layerSize)
{
    return render(size, ratio, [&](QPainter &painter) { paintCrosshair(painter, size, input); });
}

// x alone decides whether the vertical line is expected and y alone the horizontal one, so a
// position can leave the plot on one side and still show the other line.
struct LineCase
{
    const char *name;
    double x, y;
    bool vertical, horizontal;
};

class CrosshairLinesTest : public testing::TestWithParam<std::tuple<LineCase, int>>
{ };

TEST_P(CrosshairLinesTest, EachLineShowsOnlyWhileOnThePlot)
{
    const auto &[c, ratio] = GetParam();
    CrosshairInput input;
    input.x = c.x;
    input.y = c.y;
    input.price = 123.45;
    input.color = Qt::white;
    const QImage image = paint(input, ratio);

    // The share of a strip's pixels that is inked: about half along a dashed line.
    const auto inked = [&](const QRectF &strip) {
        // Rounds the strip outward to whole pixels and clips it to the picture, so the share
        // counts only pixels that exist. At y = 0 and ratio 1 the strip covers rows -1 and 0, and
        // just row 0 is left.
        const QRect pixels = QRectF(strip.topLeft() * ratio, strip.size() * ratio).toAlignedRect() & image.rect();
        return double(countOpaque(image, strip, 60)) / double(pixels.width() * pixels.height());
    };
    // The vertical line, probed away from the horizontal one.
    const double columnX = std::isfinite(c.x) ? std::clamp(c.x, 0.0, plotW + 10) : 100;
    const int column = countOpaque(image, QRectF(columnX - 0.5, 20, 1, 60), 60);
    if (c.vertical) {
        const double share = inked(QRectF(columnX - 0.5, 20, 1, 60));
        // The two bounds rule out a missing line as well as a strip inked throughout.
        EXPECT_GT(share, 0.3);
        EXPECT_LT(share, 0.7);
    } else {
        EXPECT_EQ(column, 0);
    }
    // Keeps the probe inside the picture when the line is off the plot: y = -1 is probed at 0. A
    // NaN would pass through clamp unchanged, so it is probed at 100 instead.
    const double rowY = std::isfinite(c.y) ? std::clamp(c.y, 0.0, plotH + 10) : 100;
    const int row = countOpaque(image, QRectF(150, rowY - 0.5, 60, 1), 60);
    // The price box in the gutter: grey 0.18 behind white text.
    const int box = countNear(image, QRectF(plotW + 1, rowY - 6, 50, 12), QColor::fromRgbF(0.18f, 0.18f, 0.18f), 4);
    const int text = countNear(image, QRectF(plotW + 1, rowY - 6, 50, 12), Qt::white, 30);
    if (c.horizontal) {
        const double share = inked(QRectF(150, rowY - 0.5, 60, 1));
        EXPECT_GT(share, 0.3);
        EXPECT_LT(share, 0.7);
        // The threshold is an area in points turned into pixels: 100 at 1x, 400 at 2x, out of a
        // strip of 50 × 12 points.
        EXPECT_GT(box, 100 * ratio * ratio);
        EXPECT_GT(text, 5);
    } else {
        EXPECT_EQ(row, 0);
        EXPECT_EQ(box, 0);
    }
}

// The edges count as on the plot: x = 268 still draws the vertical line, x = 268.5 does not. Seven
// positions at two ratios give 14 cases, named like rightEdge_2x.
INSTANTIATE_TEST_SUITE_P(Positions, CrosshairLinesTest,
                         testing::Combine(testing::Values(LineCase{"inside", 100, 100, true, true},
                                                          LineCase{"rightEdge", plotW, 100, true, true},
                                                          LineCase{"pastRightEdge", plotW + 0.5, 100, false, true},
                                                          LineCase{"topEdge", 100, 0, true, true},
                                                          LineCase{"belowPlot", 100, plotH + 1, true, false},
                                                          LineCase{"leftOfAndAbove", -1, -1, false, false},
                                                          LineCase{"notANumber", nan, nan, false, false}),
                                          testing::Values(1, 2)),
                         [](const auto &c) {
                             return std::string(std::get<0>(c.param).name) + "_" +
                                 std::to_string(std::get<1>(c.param)) + "x";
                         });

// Prices that are not finite must still leave white text in the gutter. The small sizes have only
// to paint without a crash; an empty size becomes 1 × 1, because a picture without pixels cannot
// be painted on.
TEST(CrosshairLayerTest, AnyPriceGivesALabelAndTinyLayersPaint)
{
    for (const double price : {nan, 1e300, -1e300, std::numeric_limits<double>::infinity(), 0.0}) {
        CrosshairInput input;
        input.x = 10;
        input.y = 10;
        input.price = price;
        const QImage image = paint(input, 2);
        EXPECT_GT(countNear(image, QRectF(plotW + 1, 4, 50, 12), Qt::white, 30), 5) << price;
    }
    // At 52 × 18 points and below the plot is one point square.
    for (const QSizeF size : {QSizeF(52, 18), QSizeF(10, 10), QSizeF(0, 0)})
        paint(CrosshairInput{}, 1, size.isEmpty() ? QSizeF(1, 1) : size);
}

// Builds an equal input at each call, which the check that an equal input keeps the cache depends
// on. One hour of the candles is in view.
CandleCanvasInput plot()
{
    CandleCanvasInput input;
    input.candles = minuteCandles(120);
    input.scrollX = origin();
    input.visibleDomain = 3600;
    input.timeframe = u"1m"_s;
    input.yLo = 90;
    input.yHi = 110;
    input.zone = QTimeZone::utc();
    return input;
}

// A new QImage holds undefined pixels, so it is cleared first; otherwise two grabs could differ
// where the widget paints nothing.
QImage grab(CandleCanvasWidget &widget, qreal ratio = 1)
{
    QImage image(widget.size() * ratio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    widget.render(&image);
    return image;
}

TEST(CandleCanvasWidgetTest, MovingTheCrosshairDoesNotRenderTheCandlesAgain)
{
    CandleCanvasWidget widget;
    widget.resize(320, 200);
    widget.setInput(plot());
    // Setting the input renders nothing yet; the first grab does.
    EXPECT_EQ(widget.plotRenderCount(), 0);
    const QImage bare = grab(widget);
    EXPECT_EQ(widget.plotRenderCount(), 1);
    EXPECT_GT(countNear(bare, QRectF(0, 0, plotW, plotH), TickerColors::systemGreen()), 50);

    for (int step = 0; step < 20; ++step) {
        widget.setCrosshair(CrosshairInput{10.0 + step * 10, 20.0 + step * 5, 100, Qt::white});
        const QImage withCrosshair = grab(widget);
        // The price box has to follow the pointer: at step 4 the crosshair is at y = 40 and the
        // strip runs from 34 to 46.
        EXPECT_GT(countOpaque(withCrosshair, QRectF(plotW + 1, 20 + step * 5 - 6, 50, 12), 200), 100);
    }
    EXPECT_EQ(widget.plotRenderCount(), 1);

    // Hiding it shows the plot as before, still from the cache.
    widget.setCrosshair(std::nullopt);
    EXPECT_EQ(grab(widget), bare);
    EXPECT_EQ(widget.plotRenderCount(), 1);

    // An equal input keeps the cache; a changed input, size or pixel ratio renders again.
    widget.setInput(plot());
    grab(widget);
    EXPECT_EQ(widget.plotRenderCount(), 1);
    CandleCanvasInput moved = plot();
    moved.scrollX = moved.scrollX.addSecs(60);
    widget.setInput(moved);
    grab(widget);
    EXPECT_EQ(widget.plotRenderCount(), 2);
    widget.resize(400, 200);
    grab(widget);
    EXPECT_EQ(widget.plotRenderCount(), 3);
    const QImage sharp = grab(widget, 2);
    EXPECT_EQ(widget.plotRenderCount(), 4);
    // A repeat at the same ratio must come from the cache, so the count stays at 4.
    grab(widget, 2);
    EXPECT_EQ(widget.plotRenderCount(), 4);
    EXPECT_EQ(sharp.size(), QSize(800, 400));
}

} // namespace
