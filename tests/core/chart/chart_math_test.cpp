// The chart's arithmetic: plot coordinates, zoom limits, default spans, slices, y-ranges,
// ticks, labels and the nearest candle.
#include "core/chart/chart_math.h"

#include "qt_printers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace Qt::StringLiterals;
namespace Math = FullscreenChartMath;

namespace {

const QDateTime origin = QDateTime::fromSecsSinceEpoch(1'700'000'000, QTimeZone::utc());

QDateTime at(double seconds)
{
    return origin.addMSecs(qint64(seconds * 1000));
}

Candle candle(double seconds, double close = 1)
{
    return Candle{at(seconds), close, close, close, close, 0};
}

TEST(ChartMath, PlotXIsLinearInTimeAndUnclamped)
{
    EXPECT_DOUBLE_EQ(Math::plotX(at(30), origin, 60, 600), 300);
    EXPECT_DOUBLE_EQ(Math::plotX(at(-30), origin, 60, 600), -300);
    EXPECT_DOUBLE_EQ(Math::plotX(at(120), origin, 60, 600), 1200);
    EXPECT_DOUBLE_EQ(Math::plotX(at(0.5), origin, 0, 100), 50) << "a span below 1 s divides by 1";
}

TEST(ChartMath, PlotYPutsHighAtTheTop)
{
    EXPECT_DOUBLE_EQ(Math::plotY(110, 100, 110, 200), 0);
    EXPECT_DOUBLE_EQ(Math::plotY(100, 100, 110, 200), 200);
    EXPECT_DOUBLE_EQ(Math::plotY(105, 100, 110, 200), 100);
    EXPECT_DOUBLE_EQ(Math::plotY(7, 7, 7, 200), 200) << "a flat range puts its value on the bottom edge";
}

struct ZoomCase
{
    const char *name;
    double base;
    double amount;
    bool isStep;
    double expected;
};

void PrintTo(const ZoomCase &c, std::ostream *os)
{
    *os << c.name;
}

class ChartZoomTest : public testing::TestWithParam<ZoomCase>
{ };

TEST_P(ChartZoomTest, StaysWithinTheLimits)
{
    const ZoomCase c = GetParam();
    const double result = c.isStep ? Math::step(c.base, c.amount, Math::minDomainSeconds, Math::maxDomainSeconds)
                                   : Math::zoom(c.base, c.amount, Math::minDomainSeconds, Math::maxDomainSeconds);
    EXPECT_DOUBLE_EQ(result, c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Table, ChartZoomTest,
    testing::Values(ZoomCase{"PinchIn", 3600, 2, false, 1800}, ZoomCase{"NoMagnification", 3600, 0, false, 3600},
                    ZoomCase{"NegativeMagnification", 3600, -2, false, 3600},
                    ZoomCase{"RaisedToTheMinimum", 3600, 100, false, 180},
                    ZoomCase{"LoweredToTheMaximum", 40'000'000, 0.5, false, 43'200'000},
                    ZoomCase{"ZeroBase", 0, 2, false, 0}, ZoomCase{"StepOut", 3600, 1.25, true, 4500},
                    ZoomCase{"StepToTheMinimum", 200, 0.5, true, 180}, ZoomCase{"StepZeroFactor", 3600, 0, true, 3600},
                    ZoomCase{"StepNaNFactor", 3600, std::nan(""), true, 3600}));

TEST(ChartMath, ZoomMaximumWinsOverAMinimumAboveIt)
{
    EXPECT_DOUBLE_EQ(Math::zoom(100, 1, 500, 300), 300);
}

TEST(ChartMath, QuantizedSwallowsSmallChanges)
{
    EXPECT_DOUBLE_EQ(Math::quantized(100.5, 100, 0.01), 100);
    EXPECT_DOUBLE_EQ(Math::quantized(101.5, 100, 0.01), 101.5);
    EXPECT_DOUBLE_EQ(Math::quantized(101, 100, 0.01), 100) << "exactly the threshold is swallowed";
    EXPECT_DOUBLE_EQ(Math::quantized(5, 0, 0.01), 5);
}

TEST(ChartMath, DefaultDomainByTimeframe)
{
    EXPECT_DOUBLE_EQ(Math::defaultDomain(u"1h", 80), 288'000);
    EXPECT_DOUBLE_EQ(Math::defaultDomain(u"1m", 10), 600);
    EXPECT_DOUBLE_EQ(Math::defaultDomain(u"1d", 2), 172'800);
    EXPECT_DOUBLE_EQ(Math::defaultDomain(u"4h", 0), 300);
}

TEST(ChartMath, VisibleSliceKeepsTheWindowAndItsMargins)
{
    const QList<Candle> candles{candle(300), candle(-100), candle(0), candle(50), candle(100), candle(111)};
    const QList<Candle> slice = Math::visibleSlice(candles, origin, 100, 0.1);
    ASSERT_EQ(slice.size(), 3 + 0);
    EXPECT_EQ(slice[0].t, at(0));
    EXPECT_EQ(slice[1].t, at(50));
    EXPECT_EQ(slice[2].t, at(100));
    EXPECT_EQ(Math::visibleSlice(candles, origin, 100, 0.11).size(), 4) << "110 s is inside, both ends count";
    EXPECT_EQ(Math::visibleSlice(candles, origin, 0, 0.1), candles);
    EXPECT_TRUE(Math::visibleSlice({}, origin, 100, 0.1).isEmpty());
}

TEST(ChartMath, ZoomAnchoredKeepsTheInstantUnderThePointer)
{
    const auto zoomed = Math::zoomAnchored(1000, 0.5, 0.4, origin, 180, 43'200'000);
    EXPECT_DOUBLE_EQ(zoomed.domain, 500);
    EXPECT_EQ(zoomed.scrollX, at(200)); // anchor 400 s stays at 40 %
    const auto right = Math::zoomAnchored(1000, 2, 1.7, origin, 180, 43'200'000);
    EXPECT_EQ(right.scrollX, at(-1000)) << "a fraction beyond 1 keeps the right edge";
    const auto left = Math::zoomAnchored(1000, 2, -3, origin, 180, 43'200'000);
    EXPECT_EQ(left.scrollX, origin);
    EXPECT_EQ(Math::zoomAnchored(1000, 0, 0.5, origin, 180, 43'200'000), (Math::AnchoredZoom{1000, origin}));
    EXPECT_EQ(Math::zoomAnchored(1000, 0.01, 0.5, origin, 180, 43'200'000).domain, 180);
}

TEST(ChartMath, MomentumStepDecays)
{
    const auto stepped = Math::momentumStep(1000, 0.5, 0.05);
    EXPECT_DOUBLE_EQ(stepped.velocity, 1000 * std::pow(0.05, 0.5));
    EXPECT_DOUBLE_EQ(stepped.deltaSeconds, 500);
    EXPECT_EQ(Math::momentumStep(1000, 0.5, 1.0), Math::MomentumStep{});
    EXPECT_EQ(Math::momentumStep(1000, 0, 0.05), Math::MomentumStep{});
    EXPECT_EQ(Math::momentumStep(1000, 0.5, 0), Math::MomentumStep{});
}

IndicatorSeries series(IndicatorValues values)
{
    IndicatorSeries one;
    one.values = std::move(values);
    return one;
}

TEST(ChartMath, SeriesYRangeCountsFiniteValuesInTheWindow)
{
    const QList<QDateTime> times{at(0), at(60), at(120), at(500)};
    const double inf = std::numeric_limits<double>::infinity();
    const IndicatorSeries a = series({2.0, std::nullopt, 6.0, 1000.0}); // 1000 lies outside the window
    const IndicatorSeries b = series({inf, std::nan(""), -inf, 4.0});
    const IndicatorSeries wrongLength = series({-50.0});
    const auto range = Math::seriesYRange({a, b, wrongLength}, times, origin, 200, false, 0.1);
    ASSERT_TRUE(range);
    EXPECT_DOUBLE_EQ(range->lo, 2 - 0.4);
    EXPECT_DOUBLE_EQ(range->hi, 6 + 0.4);

    const auto withZero = Math::seriesYRange({a}, times, origin, 200, true, 0.1);
    ASSERT_TRUE(withZero);
    EXPECT_DOUBLE_EQ(withZero->lo, -0.6);
    EXPECT_DOUBLE_EQ(withZero->hi, 6.6);

    const IndicatorSeries flat = series({7.0, 7.0, 7.0, 7.0});
    EXPECT_EQ(Math::seriesYRange({flat}, times, origin, 200, false, 0.1), (Math::YRange{6, 8}));
    EXPECT_FALSE(Math::seriesYRange({b}, times, origin, 100, false, 0.1)) << "nothing finite in the window";
    EXPECT_FALSE(Math::seriesYRange({}, times, origin, 200, false, 0.1));
    EXPECT_FALSE(Math::seriesYRange({a}, times, origin, 0, false, 0.1));
}

struct TickCase
{
    const char *name;
    double lo;
    double hi;
    int target;
    QList<double> ticks;
};

void PrintTo(const TickCase &c, std::ostream *os)
{
    *os << c.name;
}

class NiceTicksTest : public testing::TestWithParam<TickCase>
{ };

TEST_P(NiceTicksTest, FallOnRoundSteps)
{
    const TickCase c = GetParam();
    const QList<double> ticks = Math::niceTicks(c.lo, c.hi, c.target);
    ASSERT_EQ(ticks.size(), c.ticks.size());
    for (qsizetype i = 0; i < ticks.size(); ++i)
        EXPECT_NEAR(ticks[i], c.ticks[i], 1e-9) << i;
}

INSTANTIATE_TEST_SUITE_P(
    Table, NiceTicksTest,
    testing::Values(TickCase{"ZeroToTen", 0, 10, 5, {0, 2, 4, 6, 8, 10}}, TickCase{"Flat", 5, 5, 5, {}},
                    TickCase{"Reversed", 10, 0, 5, {}}, TickCase{"NoTarget", 0, 10, 0, {}},
                    TickCase{"NaN", std::nan(""), 10, 5, {}}, TickCase{"StepOfOne", 0.3, 4.2, 4, {1, 2, 3, 4}},
                    TickCase{"StepOfFive", 101, 129, 5, {105, 110, 115, 120, 125}},
                    TickCase{"StepOfTen", 0, 80, 10, {0, 10, 20, 30, 40, 50, 60, 70, 80}},
                    TickCase{"Prices", 97'000, 97'400, 4, {97'000, 97'100, 97'200, 97'300, 97'400}},
                    TickCase{"Small", 0.0012, 0.0019, 3, {0.0012, 0.0014, 0.0016, 0.0018}},
                    TickCase{"Infinite", 0, std::numeric_limits<double>::infinity(), 5, {}}));

TEST(ChartMath, NiceTicksStopAtAThousand)
{
    EXPECT_EQ(Math::niceTicks(-1e300, 1e300, 1).size(), 1);
    EXPECT_LE(Math::niceTicks(0, 1e6, 1'000'000).size(), 1000);
}

TEST(ChartMath, LabelsInThePinnedZone)
{
    const QTimeZone zone("Europe/London");
    const QDateTime instant(QDate(2025, 3, 5), QTime(14, 7), zone);
    EXPECT_EQ(Math::axisLabel(instant, u"5m", zone), u"14:07"_s);
    EXPECT_EQ(Math::axisLabel(instant, u"1d", zone), u"05-03-2025"_s);
    EXPECT_EQ(Math::crosshairLabel(instant, zone), u"05-03-2025 14:07"_s);
    const QTimeZone tokyo("Asia/Tokyo");
    EXPECT_EQ(Math::axisLabel(instant, u"1h", tokyo), u"23:07"_s);
    EXPECT_EQ(Math::crosshairLabel(instant, tokyo), u"05-03-2025 23:07"_s);
}

TEST(ChartMath, NearestIndex)
{
    const QList<Candle> candles{candle(0), candle(60), candle(120)};
    EXPECT_EQ(Math::nearestIndex(at(90), candles), 1) << "a tie goes to the earlier";
    EXPECT_EQ(Math::nearestIndex(at(91), candles), 2);
    EXPECT_EQ(Math::nearestIndex(at(-5), candles), 0);
    EXPECT_EQ(Math::nearestIndex(at(500), candles), 2);
    EXPECT_EQ(Math::nearestIndex(at(29), candles), 0);
    EXPECT_EQ(Math::nearestIndex(at(10), {candle(0), candle(60)}), 0);
    EXPECT_FALSE(Math::nearestIndex(at(10), {}));
    QList<Candle> many;
    for (int i = 0; i < 1000; ++i)
        many.append(candle(i * 60));
    EXPECT_EQ(Math::nearestIndex(at(600 * 60 + 31), many), 601);
}

} // namespace
