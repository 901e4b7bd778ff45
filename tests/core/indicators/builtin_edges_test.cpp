// The built-ins over awkward candle series: none, one, too few, flat, gapped in time.
#include "core/indicators/builtin_indicators.h"

#include "indicator_test_support.h"
#include "qt_printers.h"

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// One built-in and where its output begins. The index of the first value is also the number of
// candles that still give nothing but gaps; a negative one marks the volume profile, which has no
// value per candle.
struct EdgeCase
{
    const char *id;
    qsizetype seriesCount; // over candles it can compute on
    qsizetype firstValue; // index of the first value with default parameters
    friend void PrintTo(const EdgeCase &edge, std::ostream *os) { *os << edge.id; }
};

class BuiltinEdges : public testing::TestWithParam<EdgeCase>
{
protected:
    IndicatorPtr indicator() const { return BuiltinIndicators::make(QString::fromLatin1(GetParam().id), {}); }
    bool isProfile() const { return GetParam().firstValue < 0; }
};

// A wavy series, so that nothing is flat by accident.
std::vector<double> wave(qsizetype count)
{
    std::vector<double> closes;
    for (qsizetype i = 0; i < count; ++i)
        closes.push_back(100 + 7 * std::sin(double(i) * 0.45) + double(i % 4));
    return closes;
}

// Gives the candles a high, a low and a volume that vary by index: a first close of 100 gets high
// 100.5, low 99.25 and volume 100. The profile needs both a price range and volume to return a
// series.
QList<Candle> ranged(const std::vector<double> &closes)
{
    QList<Candle> candles = flatCandles(closes);
    for (qsizetype i = 0; i < candles.size(); ++i) {
        candles[i].h = candles[i].c + 0.5 + double(i % 3) * 0.25;
        candles[i].l = candles[i].c - 0.75;
        candles[i].v = 100 + double(i % 5) * 10;
    }
    return candles;
}

// Empty input still returns the usual number of series, with no values in them; the profile
// returns no series at all.
TEST_P(BuiltinEdges, NoCandlesGiveEmptySeries)
{
    const QList<IndicatorSeries> series = indicator()->compute({});
    if (isProfile()) {
        EXPECT_TRUE(series.isEmpty());
        return;
    }
    ASSERT_EQ(series.size(), GetParam().seriesCount);
    for (const IndicatorSeries &one : series)
        EXPECT_TRUE(one.values.isEmpty());
}

// The braces make a vector of one element. The output keeps one entry per candle, and the profile
// is empty although this candle has both range and volume, because it needs two bars.
TEST_P(BuiltinEdges, OneCandleGivesOneAbsentEntry)
{
    const QList<IndicatorSeries> series = indicator()->compute(ranged({100}));
    if (isProfile()) {
        EXPECT_TRUE(series.isEmpty());
        return;
    }
    ASSERT_EQ(series.size(), GetParam().seriesCount);
    for (const IndicatorSeries &one : series)
        expectValues(one.values, {std::nullopt});
}

TEST_P(BuiltinEdges, FewerCandlesThanTheWarmUpGiveOnlyGaps)
{
    // The marker -1 converted to size_t below would ask for an enormous vector.
    if (isProfile())
        GTEST_SKIP() << "the profile has no warm-up";
    const qsizetype count = GetParam().firstValue;
    const QList<IndicatorSeries> series = indicator()->compute(ranged(wave(count)));
    ASSERT_EQ(series.size(), GetParam().seriesCount);
    for (const IndicatorSeries &one : series)
        expectValues(one.values, Expected(size_t(count), std::nullopt));
    // One more candle brings the first value.
    const QList<IndicatorSeries> more = indicator()->compute(ranged(wave(count + 1)));
    // One series with a value is enough, because they need not start together: at index 25 MACD
    // has its line but not yet its signal, and supertrend fills one of its two lines.
    EXPECT_TRUE(std::any_of(more.cbegin(), more.cend(),
                            [&](const IndicatorSeries &one) { return one.values.at(count).has_value(); }));
}

// Equal closes bring divisors to zero: no losses for RSI, no price range for the profile. Sixty
// candles exceed the longest need, MACD's 35, so at least one series must end in a value.
TEST_P(BuiltinEdges, FlatPricesGiveFiniteValuesOnly)
{
    const QList<Candle> candles = flatCandles(std::vector<double>(60, 42.5));
    const QList<IndicatorSeries> series = indicator()->compute(candles);
    if (isProfile()) {
        EXPECT_TRUE(series.isEmpty()) << "no price range, no profile";
        return;
    }
    ASSERT_EQ(series.size(), GetParam().seriesCount);
    for (const IndicatorSeries &one : series)
        EXPECT_FALSE(hasNonFinite(one.values)) << one.name.toStdString();
    EXPECT_TRUE(std::any_of(series.cbegin(), series.cend(),
                            [](const IndicatorSeries &one) { return one.values.constLast().has_value(); }));
}

// The two inputs differ in nothing but their times, which are i * i days after the first (0, 1, 4,
// 9 …), so the results must compare equal.
TEST_P(BuiltinEdges, CandleTimesAreNeverRead)
{
    const QList<Candle> regular = ranged(wave(60));
    QList<Candle> gapped = regular;
    for (qsizetype i = 0; i < gapped.size(); ++i)
        gapped[i].t = regular.constFirst().t.addDays(i * i); // weekends, holidays, outages
    EXPECT_EQ(indicator()->compute(gapped), indicator()->compute(regular));
}

// The first values follow from the default parameters: 20 - 1 for the averages and bands, 10 for
// supertrend and 14 for RSI, which also need a previous close, and 26 - 1 for MACD. The ids become
// part of the test names, so they must stay alphanumeric.
INSTANTIATE_TEST_SUITE_P(Builtins, BuiltinEdges,
                         testing::Values(EdgeCase{"sma", 1, 19}, EdgeCase{"ema", 1, 19}, EdgeCase{"bollinger", 3, 19},
                                         EdgeCase{"supertrend", 2, 10}, EdgeCase{"rsi", 1, 14}, EdgeCase{"macd", 3, 25},
                                         EdgeCase{"volprofile", 1, -1}),
                         [](const testing::TestParamInfo<EdgeCase> &param) { return std::string(param.param.id); });

TEST(FlatPrices, ReadAsTheTextbookSays)
{
    const QList<Candle> candles = flatCandles(std::vector<double>(60, 42.5));
    // Dereferences the last entry unchecked, so it may be asked just for a series that ends in a
    // value; of supertrend's two lines that is the first here.
    const auto last = [&](const char16_t *id, qsizetype series) {
        return *BuiltinIndicators::make(QString::fromUtf16(id), {})->compute(candles).at(series).values.constLast();
    };
    EXPECT_NEAR(last(u"sma", 0), 42.5, 1e-12);
    EXPECT_NEAR(last(u"ema", 0), 42.5, 1e-12);
    EXPECT_NEAR(last(u"bollinger", 0), 42.5, 1e-12);
    EXPECT_NEAR(last(u"bollinger", 2), 42.5, 1e-12);
    // With no losses the index is pinned at 100, not at the neutral 50.
    EXPECT_EQ(last(u"rsi", 0), 100);
    EXPECT_NEAR(last(u"macd", 0), 0, 1e-12);
    EXPECT_NEAR(last(u"macd", 2), 0, 1e-12);
    EXPECT_EQ(last(u"supertrend", 0), 42.5); // no range: the band sits on the price, trend up
}

TEST(BollingerBands, FewerCandlesThanThePeriodGiveThreeEmptyBands)
{
    const QList<IndicatorSeries> series = BuiltinIndicators::make(u"bollinger"_s, {})->compute(ranged(wave(19)));
    ASSERT_EQ(series.size(), 3);
    for (const IndicatorSeries &band : series)
        expectValues(band.values, Expected(19, std::nullopt));
}

// The volume profile's own edges.
QList<IndicatorSeries> profile(const QList<Candle> &candles, IndicatorParams params = {{u"buckets"_s, 6}})
{
    // The passed parameters replace the default argument as a whole; a value percentage left out
    // falls back to 70.
    return BuiltinIndicators::make(u"volprofile"_s, params)->compute(candles);
}

// Each case takes away one ingredient: the first two keep the range but have zero or negative
// volume, the last keeps its volume while high, low and close are all 3.
TEST(VolumeProfileEdges, NoVolumeOrNoRangeGivesNoSeries)
{
    QList<Candle> quiet = ranged(wave(10));
    for (Candle &candle : quiet)
        candle.v = 0;
    EXPECT_TRUE(profile(quiet).isEmpty());
    QList<Candle> negative = ranged(wave(10));
    for (Candle &candle : negative)
        candle.v = -5;
    EXPECT_TRUE(profile(negative).isEmpty());
    QList<Candle> pinned = ranged(wave(10));
    for (Candle &candle : pinned)
        candle.h = candle.l = candle.c = 3;
    EXPECT_TRUE(profile(pinned).isEmpty());
}

TEST(VolumeProfileEdges, ATypicalPriceOnTheHighGoesInTheTopBucket)
{
    // Range 0 … 6 in six buckets; the second candle's typical price is exactly 6.
    const QList<Candle> candles = candlesFrom({0, 6}, {1, 6}, {0, 6}, {0, 6}, {1, 5});
    const VolumeProfileMeta meta = *profile(candles).constFirst().histogramMeta;
    // The index (6 - 0) / 1 = 6 lies one past the last bucket, so it has to be held at 5. The
    // first candle's typical price is (1 + 0 + 0) / 3, in bucket 0.
    EXPECT_EQ(meta.buckets, (QList<double>{1, 0, 0, 0, 0, 5}));
    EXPECT_EQ(meta.pocIndex, 5);
}

TEST(VolumeProfileEdges, PointOfControlTiesKeepTheLowestBucketAndTheAreaGrowsUpOnTies)
{
    // Buckets 0 … 5 get 2, 5, 1, 5, 1, 0: the POC is bucket 1, not the equal bucket 3.
    const QList<Candle> candles =
        candlesFrom({0.5, 1.5, 2.5, 3.5, 4.5, 0, 6}, {0.5, 1.5, 2.5, 3.5, 4.5, 0, 6}, {0.5, 1.5, 2.5, 3.5, 4.5, 0, 6},
                    {0.5, 1.5, 2.5, 3.5, 4.5, 0, 6}, {2, 5, 1, 5, 1, 0, 0});
    const VolumeProfileMeta meta = *profile(candles).constFirst().histogramMeta;
    // The candles at 0 and 6 have no volume; they fix the range so that a bucket is one unit wide.
    EXPECT_EQ(meta.buckets, (QList<double>{2, 5, 1, 5, 1, 0}));
    EXPECT_EQ(meta.pocIndex, 1);
    // 70 % of 14 is 9.8. From 5: below 2 beats above 1 (7); then only above is left: 8, 13.
    EXPECT_EQ(meta.valueAreaLowIndex, 0);
    EXPECT_EQ(meta.valueAreaHighIndex, 3);
}

TEST(VolumeProfileEdges, EqualNeighboursGrowTheAreaUpward)
{
    const QList<Candle> candles = candlesFrom({0, 2.5, 3.5, 4.5, 6}, {0, 2.5, 3.5, 4.5, 6}, {0, 2.5, 3.5, 4.5, 6},
                                              {0, 2.5, 3.5, 4.5, 6}, {0, 3, 10, 3, 0});
    const VolumeProfileMeta meta =
        *profile(candles, {{u"buckets"_s, 6}, {u"valuePct"_s, 80}}).constFirst().histogramMeta;
    // The total is 16 and 80 % of it 12.8. The peak holds 10, its neighbours tie at 3, and taking
    // the upper one gives 13, enough to stop.
    EXPECT_EQ(meta.pocIndex, 3);
    EXPECT_EQ(meta.valueAreaLowIndex, 3);
    EXPECT_EQ(meta.valueAreaHighIndex, 4);
}

TEST(VolumeProfileEdges, ACandleWithANaNPriceIsLeftOut)
{
    QList<Candle> candles = ranged(wave(10));
    QList<Candle> withHole = candles;
    Candle broken = candles.at(3);
    broken.c = std::numeric_limits<double>::quiet_NaN();
    // Large enough to show in the buckets if the candle were counted. Its high and low repeat
    // candle 3, so the range stays the same either way.
    broken.v = 1000;
    withHole.insert(3, broken);
    const VolumeProfileMeta clean = *profile(candles).constFirst().histogramMeta;
    const VolumeProfileMeta holed = *profile(withHole).constFirst().histogramMeta;
    EXPECT_EQ(holed.buckets, clean.buckets);
}

// The middle is low + (index + 0.5) * size: 100 + 0.5 * 2 = 101 and 100 + 3.5 * 2 = 107. The
// bucket list is empty here, so the result must not depend on it.
TEST(VolumeProfileMeta, PriceMidIsTheMiddleOfTheBucket)
{
    const VolumeProfileMeta meta{{}, 100, 2, 0, 0, 0};
    EXPECT_EQ(meta.priceMid(0), 101);
    EXPECT_EQ(meta.priceMid(3), 107);
}

} // namespace
