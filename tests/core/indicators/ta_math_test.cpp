// The arithmetic kernels: seeds, warm-up gaps, the absent/NaN distinction and degenerate input.
#include "core/indicators/ta_math.h"

#include "indicator_test_support.h"

#include <limits>

namespace {

// Absent and NaN are different answers in these tests: none means the kernel has no value at that
// place yet, NaN that it computed one from bad input.
constexpr auto none = std::nullopt;
const double nan = std::numeric_limits<double>::quiet_NaN();

// A period of 2 leaves the first entry absent, and the next is (1 + 2) / 2 = 1.5. The result is as
// long as the input, so entries stay lined up with their candles.
TEST(TAMathSma, CarriesTheSumAcrossWindows)
{
    expectValues(TAMath::sma(std::vector<double>{1, 2, 3, 4}, 2), {none, 1.5, 2.5, 3.5});
}

// The seed is the plain average (1 + 2 + 3) / 3 = 2, placed at the last index of the first window.
// The weight of each later value is 2 / (period + 1), which is 0.5 for a period of 3.
TEST(TAMathEma, SeedsWithTheSimpleAverage)
{
    expectValues(TAMath::ema(std::vector<double>{1, 2, 3}, 3), {none, none, 2});
    // alpha 0.5: 0.5 × 2 + 0.5 × 4.
    expectValues(TAMath::ema(std::vector<double>{1, 2, 3, 4}, 3), {none, none, 2, 3});
}

// For 2 and 4 the mean is 3 and both squares are 1, so dividing by the period gives sqrt(2 / 2) =
// 1. Dividing by one less, as for a sample, would give sqrt(2).
TEST(TAMathRollingStd, DividesByThePeriod)
{
    expectValues(TAMath::rollingStd(std::vector<double>{2, 4}, 2), {none, 1});
    // Windows 2,4,4,4 | 4,4,4,5 | 4,4,5,5: deviations sqrt(0.75), sqrt(0.1875), 0.5.
    expectValues(TAMath::rollingStd(std::vector<double>{2, 4, 4, 4, 5, 5}, 4),
                 {none, none, none, std::sqrt(0.75), std::sqrt(0.1875), 0.5});
}

// The expected values come from two plain loops per window, adding from the oldest value to the
// newest. Floating-point sums depend on their order, so a kernel that carries a sum along or adds
// in another order would differ in the last bits. Values near a million with tiny wiggles make
// such differences show.
TEST(TAMathRollingStd, EachWindowIsSummedAloneToTheBit)
{
    std::vector<double> values;
    for (int i = 0; i < 103; ++i) // not a multiple of anything the kernel might group by
        values.push_back(1e6 + std::sin(i * 1.7) * 1e-3 + i * 0.1);
    // From windows of a single value, whose deviation is 0, to one window that spans all 103
    // values.
    for (qint64 period : {1, 3, 20, 103}) {
        Expected expected(values.size(), none);
        for (size_t last = size_t(period) - 1; last < values.size(); ++last) {
            double sum = 0;
            // One is added before the period is taken away because the index is unsigned: for the
            // first window, last - period would wrap around, while last + 1 - period is 0.
            for (size_t j = last + 1 - size_t(period); j <= last; ++j)
                sum += values[j];
            const double mean = sum / double(period);
            double squares = 0;
            for (size_t j = last + 1 - size_t(period); j <= last; ++j)
                squares += (values[j] - mean) * (values[j] - mean);
            expected[last] = std::sqrt(squares / double(period));
        }
        SCOPED_TRACE(period);
        // The tolerance of 0 is what makes this a comparison to the bit.
        expectValues(TAMath::rollingStd(values, period), expected, 0);
    }
}

// 0.1 has no exact binary form, so sums of it carry rounding errors. A variance worked out as a
// difference of two large sums could come out slightly negative, and its square root would be NaN.
TEST(TAMathRollingStd, FlatWindowsAreZeroNotNaN)
{
    const IndicatorValues deviation = TAMath::rollingStd(std::vector<double>(30, 0.1), 20);
    EXPECT_FALSE(hasNonFinite(deviation));
    // The first full window of 20 ends at index 19; the earlier entries are absent and must not be
    // dereferenced.
    for (qsizetype i = 19; i < 30; ++i)
        EXPECT_NEAR(*deviation.at(i), 0, 1e-15);
}

// RSI works on changes, so a period of 14 needs 15 values and first answers at index 14. With the
// last value removed there are only 13 changes and nothing is present.
TEST(TAMathRsi, RisingSeriesReadsOneHundredFromThePeriodOn)
{
    std::vector<double> rising;
    for (int i = 0; i < 15; ++i)
        rising.push_back(100 + i);
    Expected expected(14, none);
    expected.push_back(100);
    expectValues(TAMath::rsiWilder(rising, 14), expected);
    rising.pop_back();
    expectValues(TAMath::rsiWilder(rising, 14), Expected(14, none));
}

// Without gains or losses the ratio would be 0 / 0. The kernel answers 100 whenever the average
// loss is 0, so a flat series reads like a rising one and not as NaN or 50.
TEST(TAMathRsi, FlatSeriesReadsOneHundred)
{
    expectValues(TAMath::rsiWilder(std::vector<double>(6, 7.5), 3), {none, none, none, 100, 100, 100});
}

// After the seed each average becomes (previous × (period - 1) + new) / period, which for a period
// of 2 is the mean of the old average and the new change.
TEST(TAMathRsi, SmoothsGainsAndLossesTheWilderWay)
{
    // Changes +2, -1, +1: avg gain (2 + 0) / 2 = 1, loss (0 + 1) / 2 = 0.5 → 100 - 100 / 3.
    // Then gain (1 + 1) / 2 = 1, loss (0.5 + 0) / 2 = 0.25 → 100 - 100 / 5 = 80.
    expectValues(TAMath::rsiWilder(std::vector<double>{10, 12, 11, 12}, 2), {none, none, 100 - 100.0 / 3, 80});
}

TEST(TAMathEmaOptional, StartsAtTheFirstPresentEntry)
{
    const IndicatorValues input{none, none, 1, 2, 3};
    expectValues(TAMath::emaOptional(input, 2), {none, none, none, 1.5, 2.5});
}

// Each average is built on the one before it, so the NaN from the gap at index 2 also reaches
// index 3, although the input there is 4. Only the warm-up is absent.
TEST(TAMathEmaOptional, ALaterGapTurnsIntoNaNNotAbsence)
{
    const IndicatorValues input{1, 2, none, 4};
    const IndicatorValues result = TAMath::emaOptional(input, 2);
    ASSERT_EQ(result.size(), 4);
    EXPECT_FALSE(result.at(0).has_value());
    EXPECT_EQ(result.at(1), 1.5);
    ASSERT_TRUE(result.at(2).has_value());
    EXPECT_TRUE(std::isnan(*result.at(2)));
    ASSERT_TRUE(result.at(3).has_value());
    EXPECT_TRUE(std::isnan(*result.at(3)));
}

// A period of 1 needs no warm-up, so the result is absent purely because there is nothing to start
// from.
TEST(TAMathEmaOptional, NothingPresentGivesNothing)
{
    const IndicatorValues input{none, none, none};
    expectValues(TAMath::emaOptional(input, 1), {none, none, none});
}

// The first candle has no previous close, so the seed takes the next two ranges: (2.5 + 2) / 2 =
// 2.25 at index 2. Then (2.25 + 3) / 2 = 2.625.
TEST(TAMathAtr, SeedsWithTheTrueRangesThatHaveAPreviousClose)
{
    // True ranges: 1 (unused), max(2, 2.5, 0.5) = 2.5, max(2, 0, 2) = 2, max(2, 3, 1) = 3.
    const std::vector<double> highs{10, 12, 11, 13};
    const std::vector<double> lows{9, 10, 9, 11};
    const std::vector<double> closes{9.5, 11, 10, 12};
    expectValues(TAMath::atrWilder(highs, lows, closes, 2), {none, none, 2.25, 2.625});
}

// The result still has one absent entry per close, so a caller can line it up with the candles
// even when another column is short.
TEST(TAMathAtr, ColumnsOfUnequalLengthGiveNothing)
{
    const std::vector<double> closes{1, 2, 3, 4};
    expectValues(TAMath::atrWilder(std::vector<double>{1, 2, 3}, closes, closes, 1), Expected(4, none));
    expectValues(TAMath::atrWilder(closes, std::vector<double>{1, 2, 3}, closes, 1), Expected(4, none));
}

// The window ending at index 1 holds the NaN. Its average must be present and NaN, because an
// absent entry would look like warm-up.
TEST(TAMath, NaNInputSpreadsAsNaN)
{
    const IndicatorValues average = TAMath::sma(std::vector<double>{1, nan, 3, 4}, 2);
    ASSERT_TRUE(average.at(1).has_value());
    EXPECT_TRUE(std::isnan(*average.at(1)));
}

// Every kernel under the common rules: empty input, non-positive or oversized periods.
struct KernelCase
{
    const char *name;
    std::function<IndicatorValues(std::span<const double>, qint64)> kernel;
    qint64 needsExtra; // rsi and atr need period + 1 values
    // Lets the test framework print a case by its name; by default it would dump the bytes of the
    // struct.
    friend void PrintTo(const KernelCase &kernel, std::ostream *os) { *os << kernel.name; }
};

class TAMathCommonRules : public testing::TestWithParam<KernelCase>
{ };

TEST_P(TAMathCommonRules, EmptyInputGivesEmptyResult)
{
    EXPECT_TRUE(GetParam().kernel({}, 3).isEmpty());
}

// The smallest 64-bit number is included because taking 1 from it overflows, so the sign of the
// period has to be checked before any arithmetic on it.
TEST_P(TAMathCommonRules, NonPositivePeriodGivesAllAbsent)
{
    const std::vector<double> values{1, 2, 3, 4, 5};
    for (qint64 period : {qint64(0), qint64(-1), std::numeric_limits<qint64>::min()})
        expectValues(GetParam().kernel(values, period), Expected(5, none));
}

TEST_P(TAMathCommonRules, TooFewValuesGiveAllAbsentEvenForHugePeriods)
{
    const std::vector<double> values{1, 2, 3, 4, 5};
    // One more than five values can serve: 6 for most kernels, 5 for those that need an extra
    // value.
    const qint64 tooLong = 6 - GetParam().needsExtra;
    expectValues(GetParam().kernel(values, tooLong), Expected(5, none));
    // Adding 1 to the largest period overflows, so a kernel needing period + 1 values has to
    // compare without forming that sum.
    expectValues(GetParam().kernel(values, std::numeric_limits<qint64>::max()), Expected(5, none));
}

// The counterpart of the test above: the longest period that fits, 5 or 4, gives a single value,
// and it belongs to the last candle.
TEST_P(TAMathCommonRules, JustEnoughValuesGiveOneValue)
{
    const std::vector<double> values{1, 2, 3, 4, 5};
    const IndicatorValues result = GetParam().kernel(values, 5 - GetParam().needsExtra);
    EXPECT_EQ(std::count_if(result.cbegin(), result.cend(), [](const auto &value) { return value.has_value(); }), 1);
    EXPECT_TRUE(result.constLast().has_value());
}

INSTANTIATE_TEST_SUITE_P(Kernels, TAMathCommonRules,
                         testing::Values(KernelCase{"sma", TAMath::sma, 0}, KernelCase{"ema", TAMath::ema, 0},
                                         KernelCase{"rollingStd", TAMath::rollingStd, 0},
                                         KernelCase{"rsiWilder", TAMath::rsiWilder, 1},
                                         KernelCase{"emaOptional",
                                                    [](std::span<const double> values, qint64 period) {
                                                        // Wraps each number as a present entry, so the
                                                        // optional kernel can be held to the same rules as
                                                        // the plain ones.
                                                        const IndicatorValues optional(values.begin(), values.end());
                                                        return TAMath::emaOptional(optional, period);
                                                    },
                                                    0},
                                         KernelCase{"atrWilder",
                                                    [](std::span<const double> values, qint64 period) {
                                                        // One column serves as high, low and close, which
                                                        // keeps the lengths equal; the true range is then
                                                        // just the distance to the previous close.
                                                        return TAMath::atrWilder(values, values, values, period);
                                                    },
                                                    1}),
                         [](const testing::TestParamInfo<KernelCase> &param) { return std::string(param.param.name); });

} // namespace
