// The chart view's arithmetic: the price range, following new candles, the pointer.
#include "core/chart/chart_view_rules.h"

#include "qt_printers.h"

#include <gtest/gtest.h>

#include <QTimeZone>

#include <cmath>
#include <limits>

namespace {

// A fixed UTC instant from which all times here are counted, so no result depends on the current
// time or the local zone.
const QDateTime origin = QDateTime::fromSecsSinceEpoch(1'700'000'000, QTimeZone::utc());

// Converts to whole milliseconds and cuts off smaller fractions; the whole seconds used below stay
// exact.
QDateTime at(double seconds)
{
    return origin.addMSecs(qint64(seconds * 1000));
}

// Low and high are each passed twice, so a candle holds no price besides these two.
Candle candle(double seconds, double low, double high)
{
    return Candle{at(seconds), low, high, low, high, 0};
}

// Values belong to candles by position, the first value to the first candle, and a missing one is
// std::nullopt.
IndicatorSeries overlay(IndicatorValues values)
{
    IndicatorSeries series;
    series.values = std::move(values);
    return series;
}

using ChartViewRules::PriceRange;

TEST(ChartViewRules, PriceRangePadsTheVisibleCandles)
{
    // The window covers 100 s from origin, so the candle at 5000 s is left out. The rest span 100
    // to 200, and 6% of that span, 6, is added at each end. With the overlay the range is 100 to
    // 250 and the padding 9; its 5000 belongs to the candle outside the window.
    const QList<Candle> candles{candle(0, 100, 150), candle(60, 120, 200), candle(5000, 1, 1000)};
    EXPECT_EQ(ChartViewRules::priceYDomain(candles, {}, origin, 100), (PriceRange{94, 206}));
    // An overlay value inside the window widens the range before padding.
    EXPECT_EQ(ChartViewRules::priceYDomain(candles, {overlay({250.0, std::nullopt, 5000.0})}, origin, 100),
              (PriceRange{91, 259}));
    EXPECT_EQ(ChartViewRules::priceYDomain(candles, {overlay({250.0})}, origin, 100), (PriceRange{94, 206}))
        << "an overlay of another length is ignored";
}

TEST(ChartViewRules, PriceRangeDegenerateCases)
{
    // With no candles there is still a usable range, not an empty one.
    EXPECT_EQ(ChartViewRules::priceYDomain({}, {}, origin, 100), (PriceRange{0, 1}));
    // A flat range has no span to take 6% of, yet it must not end up with zero height.
    EXPECT_EQ(ChartViewRules::priceYDomain({candle(0, 10, 10)}, {}, origin, 100), (PriceRange{9, 11}));
    // Nothing in the window: every candle counts.
    const PriceRange all = ChartViewRules::priceYDomain({candle(-500, 10, 20), candle(900, 30, 40)}, {}, origin, 100);
    // The padding is 6% of the span from 10 to 40, which is 1.8.
    EXPECT_DOUBLE_EQ(all.lo, 10 - 1.8);
    EXPECT_DOUBLE_EQ(all.hi, 40 + 1.8);
}

TEST(ChartViewRules, PriceRangeStaysFiniteWithHostileValues)
{
    const double inf = std::numeric_limits<double>::infinity();
    const QList<Candle> candles{candle(0, 100, 110), candle(60, std::nan(""), inf)};
    // Both overlays have two values like the candle list, so their length does not get them
    // ignored and the bad values reach the calculation.
    const PriceRange range =
        ChartViewRules::priceYDomain(candles, {overlay({inf, -inf}), overlay({std::nan(""), 1e300})}, origin, 100);
    EXPECT_TRUE(std::isfinite(range.lo));
    EXPECT_TRUE(std::isfinite(range.hi));
    // This comparison also fails if either end is NaN.
    EXPECT_LT(range.lo, range.hi);
    // Both prices are finite, but their difference of 3.4e308 overflows a double, so a plain span
    // would be infinite.
    const PriceRange huge = ChartViewRules::priceYDomain({candle(0, -1.7e308, 1.7e308)}, {}, origin, 100);
    EXPECT_TRUE(std::isfinite(huge.lo) && std::isfinite(huge.hi) && huge.lo < huge.hi);
    // A candle without one usable price gives the same fallback as no candles.
    const PriceRange none = ChartViewRules::priceYDomain({candle(0, std::nan(""), std::nan(""))}, {}, origin, 100);
    EXPECT_EQ(none, (PriceRange{0, 1}));
}

TEST(ChartViewRules, FollowsNewCandlesOnlyNearTheRightEdge)
{
    // A span of 3600 s; the previous newest candle 300 s left of the right edge: follow.
    const QList<Candle> before{candle(3300, 1, 2)};
    const QList<Candle> after{candle(3300, 1, 2), candle(3600, 1, 2)};
    // The result is the new left edge: newest candle at 3600 s minus the span of 3600 s gives 0.
    // That equals the current edge, so only an empty result means "do not follow".
    EXPECT_EQ(ChartViewRules::followedScroll(before, after, origin, 3600), at(0));
    EXPECT_EQ(ChartViewRules::followedScroll({candle(3200, 1, 2)}, after, origin, 3600), std::nullopt)
        << "400 s left of the edge: the view stays put";
    EXPECT_EQ(ChartViewRules::followedScroll({candle(3900, 1, 2)}, after, origin, 3600), at(0))
        << "just beyond the right edge follows";
    EXPECT_EQ(ChartViewRules::followedScroll({candle(9000, 1, 2)}, after, origin, 3600), std::nullopt)
        << "a view scrolled back into history keeps its place";
    // With no previous candles there is no place to keep, so the view goes to the newest one.
    EXPECT_EQ(ChartViewRules::followedScroll({}, after, origin, 3600), at(0));
    EXPECT_EQ(ChartViewRules::followedScroll(before, {}, origin, 3600), std::nullopt);
    EXPECT_EQ(ChartViewRules::latestScroll({}, 3600), std::nullopt);
}

TEST(ChartViewRules, PointerIsHeldToThePlot)
{
    EXPECT_DOUBLE_EQ(ChartViewRules::hoverFraction(200, 800), 0.25);
    EXPECT_DOUBLE_EQ(ChartViewRules::hoverFraction(-5, 800), 0);
    EXPECT_DOUBLE_EQ(ChartViewRules::hoverFraction(900, 800), 1);
    // 10 / 0 is infinity, which the upper limit turns into 1; 0 / 0 is NaN and needs its own
    // answer.
    EXPECT_DOUBLE_EQ(ChartViewRules::hoverFraction(10, 0), 1);
    EXPECT_DOUBLE_EQ(ChartViewRules::hoverFraction(0, 0), 0) << "not a number";
    // The pointer's y grows downwards: 50 of 200 is a quarter below the top, so the price is 200 -
    // 0.25 * 100 = 175.
    EXPECT_DOUBLE_EQ(ChartViewRules::priceAt(50, 200, 100, 200), 175);
    EXPECT_DOUBLE_EQ(ChartViewRules::priceAt(-10, 200, 100, 200), 200);
    EXPECT_DOUBLE_EQ(ChartViewRules::priceAt(300, 200, 100, 200), 100);
}

} // namespace
