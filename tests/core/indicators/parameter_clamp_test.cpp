// Stored parameters come from a settings file anyone can edit. Whatever is stored, a built-in
// works inside its schema's range: no gigabyte histogram, no overflowing bar count.
#include "core/indicators/builtin_indicator.h"
#include "core/indicators/builtin_indicators.h"

#include "indicator_test_support.h"
#include "qt_printers.h"

#include <limits>

using namespace Qt::StringLiterals;

namespace {

constexpr double inf = std::numeric_limits<double>::infinity();
const double nan = std::numeric_limits<double>::quiet_NaN();

// One row of the table: `stored` goes into make(), `effective` is what params() must give back,
// and `minimumBars` must follow from the effective values rather than the stored ones.
struct ClampCase
{
    const char *label;
    const char *id;
    IndicatorParams stored;
    // Holds just the keys that were stored, since clamping does not fill in missing ones:
    // bollinger with only "mult" stored gives back only "mult", while its 20 bars come from the
    // default period.
    IndicatorParams effective;
    qint64 minimumBars;
    // GoogleTest finds this by argument-dependent lookup and prints the label in place of the
    // struct's raw bytes.
    friend void PrintTo(const ClampCase &clamp, std::ostream *os) { *os << clamp.label; }
};

// The table's tests are registered as Table/ParameterClamp, so the plain TESTs below can use the
// same suite name without sharing this fixture.
class ParameterClamp : public testing::TestWithParam<ClampCase>
{ };

TEST_P(ParameterClamp, IsAppliedWhenTheIndicatorIsMade)
{
    const IndicatorPtr indicator = BuiltinIndicators::make(QString::fromLatin1(GetParam().id), GetParam().stored);
    ASSERT_TRUE(indicator);
    // Exact equality works even for the NaN row, because the NaN has been replaced by the default
    // 14 before the comparison.
    EXPECT_EQ(indicator->params(), GetParam().effective);
    EXPECT_EQ(indicator->minimumBars(), GetParam().minimumBars);
}

INSTANTIATE_TEST_SUITE_P(
    Table, ParameterClamp,
    testing::Values(ClampCase{"inRangeKept", "sma", {{u"period"_s, 5.9}}, {{u"period"_s, 5.9}}, 5},
                    ClampCase{"hugePeriod", "sma", {{u"period"_s, 1e300}}, {{u"period"_s, 400}}, 400},
                    ClampCase{"negativePeriod", "ema", {{u"period"_s, -7}}, {{u"period"_s, 2}}, 2},
                    ClampCase{"infinitePeriod", "bollinger", {{u"period"_s, inf}}, {{u"period"_s, 200}}, 200},
                    ClampCase{"minusInfinity", "bollinger", {{u"mult"_s, -inf}}, {{u"mult"_s, 0.5}}, 20},
                    ClampCase{"nanTakesDefault", "rsi", {{u"period"_s, nan}}, {{u"period"_s, 14}}, 15},
                    ClampCase{"periodNearInt64Max", "rsi", {{u"period"_s, 9.2e18}}, {{u"period"_s, 100}}, 101},
                    ClampCase{"supertrendPlusOne",
                              "supertrend",
                              {{u"period"_s, 9.3e18}, {u"mult"_s, 0}},
                              {{u"period"_s, 100}, {u"mult"_s, 1}},
                              101},
                    ClampCase{"macdSum",
                              "macd",
                              {{u"slow"_s, 1e19}, {u"signal"_s, 1e19}, {u"fast"_s, 1}},
                              {{u"slow"_s, 200}, {u"signal"_s, 100}, {u"fast"_s, 2}},
                              300},
                    ClampCase{"bucketsHuge",
                              "volprofile",
                              {{u"buckets"_s, 1e9}, {u"valuePct"_s, 150}},
                              {{u"buckets"_s, 60}, {u"valuePct"_s, 90}},
                              2},
                    ClampCase{"bucketsOne", "volprofile", {{u"buckets"_s, 1}}, {{u"buckets"_s, 6}}, 2},
                    ClampCase{"unknownKeysKept", "sma", {{u"colour"_s, 1e300}}, {{u"colour"_s, 1e300}}, 20}),
    [](const testing::TestParamInfo<ClampCase> &param) { return std::string(param.param.label); });

TEST(ParameterClamp, ABillionBucketsBecomeSixty)
{
    std::vector<double> closes;
    for (int i = 0; i < 100; ++i)
        closes.push_back(i);
    // The clamp takes effect in make(), so compute() already sees 60 buckets and never sizes
    // anything from the stored 1e9.
    const QList<IndicatorSeries> series =
        BuiltinIndicators::make(u"volprofile"_s, {{u"buckets"_s, 1e9}})->compute(flatCandles(closes));
    ASSERT_EQ(series.size(), 1);
    EXPECT_EQ(series.constFirst().histogramMeta->buckets.size(), 60);
}

TEST(ParameterClamp, AHugeStoredPeriodStillComputes)
{
    const IndicatorPtr rsi = BuiltinIndicators::make(u"rsi"_s, {{u"period"_s, 1e300}});
    // The period is clamped to 100, which needs 101 bars. Index 100 is therefore the earliest that
    // can hold a value, and 102 candles reach it. The closes are all equal, so a value must come
    // out even with no gains or losses.
    const QList<IndicatorSeries> series = rsi->compute(flatCandles(std::vector<double>(102, 1)));
    EXPECT_EQ(series.constFirst().name, u"RSI 100"_s);
    EXPECT_TRUE(series.constFirst().values.at(100).has_value());
}

// The accessors themselves, on an indicator that keeps whatever it is given.
TEST(IndicatorAccessors, PIntTruncatesTowardZeroAndNeverOverflows)
{
    ScriptedIndicator indicator;
    // With nothing stored, both accessors return the caller's fallback.
    EXPECT_EQ(indicator.pInt(u"period"_s, 20), 20);
    EXPECT_EQ(indicator.p(u"period"_s, 2.5), 2.5);
    // The "edge" value is 2^63, one more than the largest qint64. It is the smallest positive
    // double that does not fit, and casting it straight to qint64 would be undefined, so the upper
    // bound check has to include it.
    indicator.stored = {{u"period"_s, 14.7},  {u"neg"_s, -1.5}, {u"big"_s, 1e300},
                        {u"small"_s, -1e300}, {u"nan"_s, nan},  {u"edge"_s, 9223372036854775808.0}};
    EXPECT_EQ(indicator.pInt(u"period"_s, 20), 14);
    // p() hands back the stored double untouched; only pInt() truncates.
    EXPECT_EQ(indicator.p(u"period"_s, 20), 14.7);
    // Toward zero means -1; rounding down would give -2.
    EXPECT_EQ(indicator.pInt(u"neg"_s, 0), -1);
    EXPECT_EQ(indicator.pInt(u"big"_s, 0), std::numeric_limits<qint64>::max());
    EXPECT_EQ(indicator.pInt(u"edge"_s, 0), std::numeric_limits<qint64>::max());
    EXPECT_EQ(indicator.pInt(u"small"_s, 0), std::numeric_limits<qint64>::min());
    // NaN has no nearest integer to saturate to, so it counts as not stored and the fallback 9 is
    // returned.
    EXPECT_EQ(indicator.pInt(u"nan"_s, 9), 9);
}

// Signed overflow is undefined in C++, so a sum that would pass either end of qint64 must stop at
// that end, while ordinary sums stay exact.
TEST(IndicatorAccessors, BarCountsAddWithoutOverflow)
{
    constexpr qint64 max = std::numeric_limits<qint64>::max();
    constexpr qint64 min = std::numeric_limits<qint64>::min();
    EXPECT_EQ(BuiltinMath::saturatingAdd(max, 1), max);
    EXPECT_EQ(BuiltinMath::saturatingAdd(max, max), max);
    EXPECT_EQ(BuiltinMath::saturatingAdd(min, -1), min);
    EXPECT_EQ(BuiltinMath::saturatingAdd(26, 9), 35);
}

// An entry that gives no usable range is passed over, so 50 comes back as stored instead of being
// forced onto a bound.
TEST(IndicatorAccessors, ClampingLeavesASchemaWithoutARangeAlone)
{
    const QList<IndicatorParam> schema{{u"odd"_s, u"Odd"_s, 10, 1, 1, 5}};
    EXPECT_EQ(clampedToSchema({{u"odd"_s, 50}}, schema), (IndicatorParams{{u"odd"_s, 50}}));
}

} // namespace
