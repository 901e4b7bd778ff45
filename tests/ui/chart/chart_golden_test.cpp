// The candle plot and an indicator pane compared with reviewed pictures at 1× and 2×. Fonts
// are those the install script provides; a picture may differ from its reference only in a
// few antialiased pixels.
//
// FENNERWHISK_UPDATE_GOLDENS=1 writes the pictures instead of comparing (review them before
// committing).
#include "ui/chart/candle_canvas.h"
#include "ui/chart/crosshair_layer.h"
#include "ui/chart/sub_pane_canvas.h"

#include "canvas_test_support.h"

#include "golden_image.h"

#include <gtest/gtest.h>

#include <QDir>

using namespace CanvasTest;
using namespace Qt::StringLiterals;

namespace {

// The chart card's fill, so the pictures show what a user sees.
const QColor card = QColor::fromRgbF(0.07f, 0.07f, 0.07f);

// Both scenes build on these 24 candles, which are fixed numbers so that each run paints the same
// picture. The loop bound must match the length of the closes.
QList<Candle> hourly()
{
    const double closes[] = {101, 103.5, 102, 104,   106.5, 105, 103, 104.5, 107, 108.5, 107.5, 106,
                             108, 110,   109, 111.5, 110.5, 109, 110, 112,   111, 113,   112.5, 114};
    QList<Candle> candles;
    double open = 100;
    for (int i = 0; i < 24; ++i) {
        const double close = closes[i];
        // Each candle opens at the previous close, with wicks one point beyond the body: candle 0
        // runs from 100 to 101 with high 102 and low 99. Over the day prices span 99 to 115.
        candles.append(
            candle(origin().addSecs(3600 * i), open, std::max(open, close) + 1, std::min(open, close) - 1, close));
        open = close;
    }
    return candles;
}

IndicatorValues movingAverage(const QList<Candle> &candles, int period)
{
    IndicatorValues values;
    for (qsizetype i = 0; i < candles.size(); ++i) {
        // Too few closes yet. A gap is stored rather than nothing, so values stay index for index
        // with the candles; an overlay of another length would be skipped. With period 5 the first
        // four are gaps and the fifth is 517 / 5 = 103.4.
        if (i + 1 < period) {
            values.append(std::nullopt);
            continue;
        }
        double sum = 0;
        for (qsizetype j = i + 1 - period; j <= i; ++j)
            sum += candles[j].c;
        values.append(sum / period);
    }
    return values;
}

QImage candleScene(qreal ratio)
{
    CandleCanvasInput input;
    input.candles = hourly();
    // Starting half an hour early puts each candle in the middle of its hour's slot, so the first
    // and last bodies are not cut at the plot's edges.
    input.scrollX = origin().addSecs(-1800);
    input.visibleDomain = 24 * 3600;
    input.yLo = 97;
    input.yHi = 117;
    input.timeframe = u"1h"_s;
    input.zone = QTimeZone::utc();
    input.overlays = {series(u"#4FC3F7"_s, movingAverage(input.candles, 5)),
                      series(u"#FFB74D"_s, movingAverage(input.candles, 10))};
    VolumeProfileMeta profile;
    // Ten buckets of 1.6 from 99 end at 115, exactly the candles' extent. Bucket 3 holds the
    // largest volume, and buckets 2 to 5 hold 41 of 58, about 70 %.
    profile.buckets = {2, 5, 9, 14, 11, 7, 4, 3, 1, 2};
    profile.priceLow = 99;
    profile.bucketSize = 1.6;
    profile.pocIndex = 3;
    profile.valueAreaLowIndex = 2;
    profile.valueAreaHighIndex = 5;
    input.volumeProfile = profile;
    return render(
        QSizeF(320, 200), ratio,
        [&](QPainter &painter) {
            paintCandleCanvas(painter, QSizeF(320, 200), input);
            // Painted after the candles so that it lies on top of them.
            paintCrosshair(painter, QSizeF(320, 200), CrosshairInput{150, 70, 110.25});
        },
        card);
}

QImage paneScene(qreal ratio)
{
    SubPaneCanvasInput input;
    input.candles = hourly();
    input.pane.id = u"macd"_s;
    input.pane.title = u"MACD"_s;
    IndicatorValues histogram;
    IndicatorValues line;
    for (int i = 0; i < 24; ++i) {
        histogram.append(std::sin(i / 3.0) * 1.5);
        // Three leading gaps test a line that starts later than its histogram. The empty optional
        // is spelled out because both branches need a common type.
        line.append(i < 3 ? std::optional<double>() : std::sin(i / 3.0 - 0.6) * 2);
    }
    input.pane.series = {series(u"#26A69A"_s, histogram, PlotStyle::Histogram), series(u"#FF6D00"_s, line)};
    input.scrollX = origin().addSecs(-1800);
    input.visibleDomain = 24 * 3600;
    input.timeframe = u"1h"_s;
    return render(
        QSizeF(320, 96), ratio, [&](QPainter &painter) { paintSubPaneCanvas(painter, QSizeF(320, 96), input); }, card);
}

class ChartGoldenTest : public testing::TestWithParam<std::tuple<const char *, int>>
{ };

TEST_P(ChartGoldenTest, MatchesTheReviewedPicture)
{
    const auto [scene, ratio] = GetParam();
    // The string view compares text, not pointers. Every name other than "candles" paints the
    // pane, so a new scene needs its own branch here.
    const QImage image = std::string_view(scene) == "candles" ? candleScene(ratio) : paneScene(ratio);
    const QString name = u"%1-%2x.png"_s.arg(QString::fromLatin1(scene)).arg(ratio);
    EXPECT_NO_FATAL_FAILURE(GoldenImage::expectMatches(image, u"chart"_s, name));
}

INSTANTIATE_TEST_SUITE_P(Scenes, ChartGoldenTest,
                         testing::Combine(testing::Values("candles", "pane"), testing::Values(1, 2)),
                         [](const auto &scene) {
                             // Test names allow no hyphen, hence candles_1x here but
                             // candles-1x.png for the picture.
                             return std::string(std::get<0>(scene.param)) + "_" +
                                 std::to_string(std::get<1>(scene.param)) + "x";
                         });

} // namespace
