// The ticker list's rules: which lines get a row, the number formats beside a chart, the
// candles' range, the row height and the time labels under a chart.
#include "core/panel/ticker_panel_rules.h"

#include "qt_printers.h"

#include <gtest/gtest.h>

#include <limits>

using namespace Qt::StringLiterals;

namespace {

// These serve as inputs only; no table expects one back. NaN compares unequal even to itself, so
// an expected NaN could never match.
constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double inf = std::numeric_limits<double>::infinity();

// Sets the two fields that these tests depend on and leaves the rest of Fields at its defaults.
TickerLine line(const QString &symbol, SlotKind kind)
{
    TickerLine::Fields fields;
    fields.symbol = symbol;
    fields.kind = kind;
    return TickerLine(fields);
}

TEST(TickerPanelChartRows, KeepsOnlyMarketTickersInOrder)
{
    // The kinds are interleaved, so the test catches both a wrong filter and a changed order:
    // positions 0, 2 and 5 must come out as BTC, ETH, SPY.
    const QList<TickerLine> lines{line(u"BTC"_s, SlotKind::Ticker), line(u"Berlin"_s, SlotKind::Weather),
                                  line(u"ETH"_s, SlotKind::Ticker), line(u"octocat"_s, SlotKind::Social),
                                  line(u"SYS"_s, SlotKind::System), line(u"SPY"_s, SlotKind::Ticker)};
    QStringList symbols;
    for (const TickerLine &row : TickerPanelRules::chartRows(lines))
        symbols << row.symbol();
    EXPECT_EQ(symbols, (QStringList{u"BTC"_s, u"ETH"_s, u"SPY"_s}));
}

TEST(TickerPanelChartRows, NoTickerSlotsGiveNoRows)
{
    // An empty list and a list without a single Ticker line must end the same way, as an empty
    // result.
    EXPECT_TRUE(TickerPanelRules::chartRows({}).isEmpty());
    EXPECT_TRUE(
        TickerPanelRules::chartRows({line(u"Oslo"_s, SlotKind::Weather), line(u"NET"_s, SlotKind::System)}).isEmpty());
}

// One input and its exact text, shared by the high/low and the amount suites. The two formats
// differ for the same value: 0 is "0.0000" in the first and "0" in the second.
struct NumberCase
{
    double value;
    const char *text;
};

class TickerPanelHighLowFormat : public testing::TestWithParam<NumberCase>
{ };

TEST_P(TickerPanelHighLowFormat, DecimalsFollowTheMagnitude)
{
    EXPECT_EQ(TickerPanelRules::formatHighLow(GetParam().value), QString::fromUtf8(GetParam().text));
}

// The cases fix three bands: no decimals from 1000 up, two from 1 up to 1000, four below 1. The
// band follows the signed value, not its size, so -2500 lies below 1 and gets four decimals.
// Values are rounded, not cut: 64213.6 becomes 64214.
INSTANTIATE_TEST_SUITE_P(Values, TickerPanelHighLowFormat,
                         testing::Values(NumberCase{1000, "1000"}, NumberCase{64213.6, "64214"},
                                         NumberCase{12.5, "12.50"}, NumberCase{1, "1.00"},
                                         // just under the bound keeps two decimals, though it rounds up
                                         NumberCase{999.999, "1000.00"}, NumberCase{0.5, "0.5000"},
                                         NumberCase{0, "0.0000"}, NumberCase{-3, "-3.0000"},
                                         NumberCase{-2500, "-2500.0000"}, NumberCase{nan, "nan"}));

class TickerPanelAmountFormat : public testing::TestWithParam<NumberCase>
{ };

TEST_P(TickerPanelAmountFormat, WholeAmountsHaveNoDecimals)
{
    EXPECT_EQ(TickerPanelRules::formatAmount(GetParam().value), QString::fromUtf8(GetParam().text));
}

// A whole number loses its decimals only below a bound of 1e9: 999999999 prints bare, while 1e9
// itself already gets four decimals. Fractions get four whatever their sign, and a negative whole
// number such as -5 stays bare.
INSTANTIATE_TEST_SUITE_P(Values, TickerPanelAmountFormat,
                         testing::Values(NumberCase{2, "2"}, NumberCase{0.25, "0.2500"},
                                         NumberCase{2e9, "2000000000.0000"}, NumberCase{999999999, "999999999"},
                                         NumberCase{1e9, "1000000000.0000"}, NumberCase{-5, "-5"},
                                         NumberCase{-1.5, "-1.5000"}, NumberCase{0, "0"}, NumberCase{nan, "nan"}));

using Range = TickerPanelRules::HighLow;

// Each candle is written as open, high, low, close, and the expected Range as high, then low. An
// empty optional means that there is no range at all, which is different from a range of zeros.
struct RangeCase
{
    const char *name;
    QList<CandleRow> candles;
    std::optional<TickerPanelRules::HighLow> expected;
};

class TickerPanelCandleRange : public testing::TestWithParam<RangeCase>
{ };

TEST_P(TickerPanelCandleRange, HighestHighAndLowestLow)
{
    EXPECT_EQ(TickerPanelRules::highLow(GetParam().candles), GetParam().expected);
}

// The high and the low are gathered separately, so a candle with one bad side still gives its
// other one. In "notFinite" the first candle supplies the low 0.5 and the second the high 2; the
// third changes neither. When only one side is ever found, as in "oneSideNotFinite", the other
// reads 0 instead of the whole range being dropped.
INSTANTIATE_TEST_SUITE_P(
    Cases, TickerPanelCandleRange,
    testing::Values(RangeCase{"none", {}, std::nullopt}, RangeCase{"one", {{10, 12, 9, 11}}, Range{12, 9}},
                    RangeCase{"several", {{10, 12, 9, 11}, {11, 15, 10, 14}, {14, 14.5, 7.25, 8}}, Range{15, 7.25}},
                    // opens and closes outside the wicks do not count: only the high and low do
                    RangeCase{"onlyWicks", {{100, 12, 9, 0}}, Range{12, 9}},
                    RangeCase{"negative", {{-1, -0.5, -2, -1}}, Range{-0.5, -2}},
                    RangeCase{"notFinite", {{1, nan, 0.5, 1}, {1, 2, inf, 1}, {1, 1.5, 0.75, 1}}, Range{2, 0.5}},
                    RangeCase{"allNotFinite", {{1, nan, nan, 1}}, std::nullopt},
                    RangeCase{"oneSideNotFinite", {{1, 3, nan, 1}}, Range{3, 0}}),
    [](const auto &testCase) { return std::string(testCase.param.name); });

// Like RangeCase, but for a plain series in which each value is both a candidate high and a
// candidate low.
struct SparkRangeCase
{
    const char *name;
    QList<double> values;
    std::optional<TickerPanelRules::HighLow> expected;
};

class TickerPanelSparkRange : public testing::TestWithParam<SparkRangeCase>
{ };

TEST_P(TickerPanelSparkRange, SpansTheDrawnPoints)
{
    EXPECT_EQ(TickerPanelRules::sparkHighLow(GetParam().values), GetParam().expected);
}

// Two finite values are the least that give a range, because a line needs two points. They need
// not be neighbours: in "gaps" the 4 and the 1 count although an infinity stands between them.
// Equal values give a range of no height, so code that divides by high minus low must handle zero.
INSTANTIATE_TEST_SUITE_P(Cases, TickerPanelSparkRange,
                         testing::Values(SparkRangeCase{"none", {}, std::nullopt},
                                         SparkRangeCase{"onePointDrawsNoLine", {5}, std::nullopt},
                                         SparkRangeCase{"several", {3, 9.5, -1, 4}, Range{9.5, -1}},
                                         SparkRangeCase{"flat", {2, 2}, Range{2, 2}},
                                         // gaps are left out of the line, so out of its range too
                                         SparkRangeCase{"gaps", {nan, 4, inf, 1, -inf}, Range{4, 1}},
                                         SparkRangeCase{"oneFiniteAmongGaps", {nan, 4, inf}, std::nullopt}),
                         [](const auto &testCase) { return std::string(testCase.param.name); });

// Inputs and result of the height rule: the count is held within 1 to 8, the panel height is
// divided by it, and a result under 80 becomes 80.
struct HeightCase
{
    double panelHeight;
    qint64 chartsPerView;
    double expected;
};

class TickerPanelRowHeight : public testing::TestWithParam<HeightCase>
{ };

TEST_P(TickerPanelRowHeight, SharesThePaneButNeverBelowTheMinimum)
{
    EXPECT_DOUBLE_EQ(TickerPanelRules::rowHeight(GetParam().panelHeight, GetParam().chartsPerView),
                     GetParam().expected);
}

// 380 / 2 = 190 is over the minimum and stays. A NaN height must end at 80 as well, which depends
// on how the comparison is written: std::max(80.0, nan) returns 80, but std::max(nan, 80.0)
// returns NaN.
INSTANTIATE_TEST_SUITE_P(Cases, TickerPanelRowHeight,
                         testing::Values(HeightCase{380, 2, 190}, HeightCase{300, 1, 300},
                                         // zero and negative counts are one row per view
                                         HeightCase{300, 0, 300}, HeightCase{300, -4, 300},
                                         // nine or more are eight
                                         HeightCase{960, 9, 120}, HeightCase{960, 1000, 120},
                                         // 300 / 8 = 37.5 is raised to the minimum, so the list scrolls
                                         HeightCase{300, 8, 80}, HeightCase{0, 2, 80}, HeightCase{nan, 2, 80}));

struct TimeframeCase
{
    const char16_t *timeframe;
    int seconds;
};

class TickerPanelCandleSeconds : public testing::TestWithParam<TimeframeCase>
{ };

TEST_P(TickerPanelCandleSeconds, FixedTableWithFiveMinutesForAnythingElse)
{
    EXPECT_EQ(TickerPanelRules::secondsPerCandle(QStringView(GetParam().timeframe)), GetParam().seconds);
}

// Four names are known, and the match is exact: "1H" differs from "1h" only in case and still
// falls back to 300, as the empty name does.
INSTANTIATE_TEST_SUITE_P(Values, TickerPanelCandleSeconds,
                         testing::Values(TimeframeCase{u"1m", 60}, TimeframeCase{u"5m", 300},
                                         TimeframeCase{u"15m", 900}, TimeframeCase{u"1h", 3600},
                                         // not days: the strip's candles are never daily
                                         TimeframeCase{u"1d", 300}, TimeframeCase{u"", 300}, TimeframeCase{u"1H", 300},
                                         TimeframeCase{u"4h", 300}));

// The count and timeframe give the span, the offset gives the zone, and both labels are expected
// as HH:mm.
struct LabelCase
{
    const char *name;
    qsizetype count;
    const char16_t *timeframe;
    int zoneOffsetSeconds;
    const char *start;
    const char *end;
};

class TickerPanelTimeLabels : public testing::TestWithParam<LabelCase>
{ };

TEST_P(TickerPanelTimeLabels, StartIsCountCandlesBeforeNow)
{
    const LabelCase &c = GetParam();
    // The odd 42 seconds show that labels drop the seconds and do not round: 12 candles of 300 s
    // before 09:30:42 is 08:30:42, shown as "08:30".
    const QDateTime now(QDate(2026, 1, 5), QTime(9, 30, 42), QTimeZone::utc());
    // A zone built from a plain offset has no daylight saving, so the expected hours hold on any
    // date.
    const TickerPanelRules::TimeLabels labels =
        TickerPanelRules::timeLabels(c.count, QStringView(c.timeframe), now, QTimeZone(c.zoneOffsetSeconds));
    EXPECT_EQ(labels, (TickerPanelRules::TimeLabels{QString::fromUtf8(c.start), QString::fromUtf8(c.end)}));
}

// "inTheGivenZone" shifts 09:30 UTC by two hours to 11:30, then goes back 6 × 15 = 90 minutes to
// 10:00. "acrossMidnight" starts on the day before, which the label does not say. A negative count
// acts as zero, so the start never lies after the end.
INSTANTIATE_TEST_SUITE_P(Cases, TickerPanelTimeLabels,
                         testing::Values(LabelCase{"noCandles", 0, u"1h", 0, "09:30", "09:30"},
                                         LabelCase{"fiveMinutes", 12, u"5m", 0, "08:30", "09:30"},
                                         LabelCase{"oneMinute", 45, u"1m", 0, "08:45", "09:30"},
                                         LabelCase{"fifteenMinutes", 4, u"15m", 0, "08:30", "09:30"},
                                         // a day of 300 s candles: 10 candles are 50 minutes, not 10 days
                                         LabelCase{"dailyCountsAsFiveMinutes", 10, u"1d", 0, "08:40", "09:30"},
                                         LabelCase{"acrossMidnight", 12, u"1h", 0, "21:30", "09:30"},
                                         LabelCase{"inTheGivenZone", 6, u"15m", 2 * 3600, "10:00", "11:30"},
                                         LabelCase{"negativeCount", -3, u"5m", 0, "09:30", "09:30"}),
                         [](const auto &testCase) { return std::string(testCase.param.name); });

} // namespace
