// The chart's arithmetic: plot coordinates, zoom limits, default spans, slices, y-ranges,
// ticks, labels and the nearest candle.
#include "core/chart/chart_math.h"

#include "qt_printers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

using namespace Qt::StringLiterals;
namespace Math = FullscreenChartMath;

namespace {

// The zero point of the tests' time scale; at() and candle() count seconds from here.
const QDateTime origin = QDateTime::fromSecsSinceEpoch(1'700'000'000, QTimeZone::utc());

// Takes fractions and negative offsets; the result is cut to whole milliseconds, so 0.5 gives 500
// ms after the origin.
QDateTime at(double seconds)
{
    return origin.addMSecs(qint64(seconds * 1000));
}

// One value stands in for all four prices, since the tests that use these candles look only at
// their times.
Candle candle(double seconds, double close = 1)
{
    return Candle{at(seconds), close, close, close, close, 0};
}

// The position is offset / span × width: 30 s of a 60 s span on 600 is 300. Times outside the span
// land outside the plot, as 120 s does at 1200, so callers must expect values beyond either edge.
TEST(ChartMath, PlotXIsLinearInTimeAndUnclamped)
{
    EXPECT_DOUBLE_EQ(Math::plotX(at(30), origin, 60, 600), 300);
    EXPECT_DOUBLE_EQ(Math::plotX(at(-30), origin, 60, 600), -300);
    EXPECT_DOUBLE_EQ(Math::plotX(at(120), origin, 60, 600), 1200);
    EXPECT_DOUBLE_EQ(Math::plotX(at(0.5), origin, 0, 100), 50) << "a span below 1 s divides by 1";
}

// Values grow upwards while y grows downwards, so the low end maps to the full height. 105 is
// halfway from 100 to 110 and lands at 100 of 200. A flat range has no height to divide by and
// needs its own answer.
TEST(ChartMath, PlotYPutsHighAtTheTop)
{
    EXPECT_DOUBLE_EQ(Math::plotY(110, 100, 110, 200), 0);
    EXPECT_DOUBLE_EQ(Math::plotY(100, 100, 110, 200), 200);
    EXPECT_DOUBLE_EQ(Math::plotY(105, 100, 110, 200), 100);
    EXPECT_DOUBLE_EQ(Math::plotY(7, 7, 7, 200), 200) << "a flat range puts its value on the bottom edge";
}

// One table serves two functions: isStep picks step(), where amount multiplies the span, over
// zoom(), where amount divides it.
struct ZoomCase
{
    const char *name;
    double base;
    double amount;
    bool isStep;
    double expected;
};

// gtest finds this by argument-dependent lookup and prints the case name when a test fails, in
// place of the raw bytes of the struct.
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

// The limits are 180 s and 43'200'000 s, which is 500 days. 3600 / 100 = 36 is raised to 180, and
// 40'000'000 / 0.5 = 80'000'000 is lowered to the maximum. An amount of zero, below zero or NaN
// returns the base unchanged, and a base of 0 stays 0 instead of rising to the minimum.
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
    // 100 / 1 is 100; the minimum alone would make it 500, but the maximum has the last word and
    // gives 300.
    EXPECT_DOUBLE_EQ(Math::zoom(100, 1, 500, 300), 300);
}

// The arguments are the new value, the old one and a relative threshold. With 1 % of 100, a change
// of 0.5 keeps the old value and a change of 1.5 passes whole, not rounded to a step. From an old
// value of 0 the change to 5 goes through.
TEST(ChartMath, QuantizedSwallowsSmallChanges)
{
    EXPECT_DOUBLE_EQ(Math::quantized(100.5, 100, 0.01), 100);
    EXPECT_DOUBLE_EQ(Math::quantized(101.5, 100, 0.01), 101.5);
    EXPECT_DOUBLE_EQ(Math::quantized(101, 100, 0.01), 100) << "exactly the threshold is swallowed";
    EXPECT_DOUBLE_EQ(Math::quantized(5, 0, 0.01), 5);
}

// The span is the candle length times the count: 80 × 3600 s = 288'000 s. A count of 0 would give
// an empty span, so 300 s is expected instead.
TEST(ChartMath, DefaultDomainByTimeframe)
{
    EXPECT_DOUBLE_EQ(Math::defaultDomain(u"1h", 80), 288'000);
    EXPECT_DOUBLE_EQ(Math::defaultDomain(u"1m", 10), 600);
    EXPECT_DOUBLE_EQ(Math::defaultDomain(u"1d", 2), 172'800);
    EXPECT_DOUBLE_EQ(Math::defaultDomain(u"4h", 0), 300);
}

// A margin of 0.1 widens the 100 s window by 10 s on each side, to -10 s up to 110 s. The candle
// at 300 s comes first in the list on purpose: the input is out of order, and what remains keeps
// its order.
TEST(ChartMath, VisibleSliceKeepsTheWindowAndItsMargins)
{
    const QList<Candle> candles{candle(300), candle(-100), candle(0), candle(50), candle(100), candle(111)};
    const QList<Candle> slice = Math::visibleSlice(candles, origin, 100, 0.1);
    // Asserts rather than expects, because the lines below index into the slice.
    ASSERT_EQ(slice.size(), 3 + 0);
    EXPECT_EQ(slice[0].t, at(0));
    EXPECT_EQ(slice[1].t, at(50));
    EXPECT_EQ(slice[2].t, at(100));
    // A margin of 0.11 moves the right end to 111 s, exactly where the last candle stands.
    EXPECT_EQ(Math::visibleSlice(candles, origin, 100, 0.11).size(), 4) << "110 s is inside, both ends count";
    // A span of 0 turns the filter off and gives back the whole list.
    EXPECT_EQ(Math::visibleSlice(candles, origin, 0, 0.1), candles);
    EXPECT_TRUE(Math::visibleSlice({}, origin, 100, 0.1).isEmpty());
}

// Here the factor multiplies the span, unlike in zoom(). The instant at 0.4 of 1000 s is 400 s;
// with the new span of 500 s the left edge must be 400 - 0.4 × 500 = 200 s for it to stay put.
TEST(ChartMath, ZoomAnchoredKeepsTheInstantUnderThePointer)
{
    const auto zoomed = Math::zoomAnchored(1000, 0.5, 0.4, origin, 180, 43'200'000);
    EXPECT_DOUBLE_EQ(zoomed.domain, 500);
    EXPECT_EQ(zoomed.scrollX, at(200)); // anchor 400 s stays at 40 %
    // The fraction 1.7 counts as 1, so the right edge at 1000 s is held and the doubled span
    // starts at 1000 - 2000 = -1000 s. Below, -3 counts as 0 and holds the left edge.
    const auto right = Math::zoomAnchored(1000, 2, 1.7, origin, 180, 43'200'000);
    EXPECT_EQ(right.scrollX, at(-1000)) << "a fraction beyond 1 keeps the right edge";
    const auto left = Math::zoomAnchored(1000, 2, -3, origin, 180, 43'200'000);
    EXPECT_EQ(left.scrollX, origin);
    EXPECT_EQ(Math::zoomAnchored(1000, 0, 0.5, origin, 180, 43'200'000), (Math::AnchoredZoom{1000, origin}));
    EXPECT_EQ(Math::zoomAnchored(1000, 0.01, 0.5, origin, 180, 43'200'000).domain, 180);
}

// The decay is the share of velocity left after one second, so half a second leaves 0.05^0.5 of
// it. The distance uses the velocity before the decay: 1000 × 0.5 = 500. A decay of 0 or 1, or no
// elapsed time, gives the empty step.
TEST(ChartMath, MomentumStepDecays)
{
    const auto stepped = Math::momentumStep(1000, 0.5, 0.05);
    EXPECT_DOUBLE_EQ(stepped.velocity, 1000 * std::pow(0.05, 0.5));
    EXPECT_DOUBLE_EQ(stepped.deltaSeconds, 500);
    EXPECT_EQ(Math::momentumStep(1000, 0.5, 1.0), Math::MomentumStep{});
    EXPECT_EQ(Math::momentumStep(1000, 0, 0.05), Math::MomentumStep{});
    EXPECT_EQ(Math::momentumStep(1000, 0.5, 0), Math::MomentumStep{});
}

// Sets the values alone and leaves every other field at its default; the y-range tests need no
// more.
IndicatorSeries series(IndicatorValues values)
{
    IndicatorSeries one;
    one.values = std::move(values);
    return one;
}

// Values pair with times by index. The window of 200 s holds the first three, so a gives 2 and 6,
// and 10 % of their distance of 4 pads each side by 0.4.
TEST(ChartMath, SeriesYRangeCountsFiniteValuesInTheWindow)
{
    const QList<QDateTime> times{at(0), at(60), at(120), at(500)};
    const double inf = std::numeric_limits<double>::infinity();
    const IndicatorSeries a = series({2.0, std::nullopt, 6.0, 1000.0}); // 1000 lies outside the window
    // Its three values inside the window are not finite, and its 4.0 belongs to 500 s, so this
    // series adds nothing.
    const IndicatorSeries b = series({inf, std::nan(""), -inf, 4.0});
    // One value for four times cannot be paired, so the series is left out; otherwise -50 would
    // become the low end.
    const IndicatorSeries wrongLength = series({-50.0});
    const auto range = Math::seriesYRange({a, b, wrongLength}, times, origin, 200, false, 0.1);
    ASSERT_TRUE(range);
    EXPECT_DOUBLE_EQ(range->lo, 2 - 0.4);
    EXPECT_DOUBLE_EQ(range->hi, 6 + 0.4);

    // With zero included the range is 0 to 6 before padding, so the padding grows to 0.6.
    const auto withZero = Math::seriesYRange({a}, times, origin, 200, true, 0.1);
    ASSERT_TRUE(withZero);
    EXPECT_DOUBLE_EQ(withZero->lo, -0.6);
    EXPECT_DOUBLE_EQ(withZero->hi, 6.6);

    // A flat series has no distance to take 10 % of; it gets 1 on each side, so 7 gives 6 to 8.
    const IndicatorSeries flat = series({7.0, 7.0, 7.0, 7.0});
    EXPECT_EQ(Math::seriesYRange({flat}, times, origin, 200, false, 0.1), (Math::YRange{6, 8}));
    EXPECT_FALSE(Math::seriesYRange({b}, times, origin, 100, false, 0.1)) << "nothing finite in the window";
    EXPECT_FALSE(Math::seriesYRange({}, times, origin, 200, false, 0.1));
    EXPECT_FALSE(Math::seriesYRange({a}, times, origin, 0, false, 0.1));
}

// An empty ticks list means that the input must yield no ticks at all.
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

// The size is asserted first because the loop indexes both lists. Ticks are compared with a
// tolerance since steps such as 0.0002 have no exact binary form.
TEST_P(NiceTicksTest, FallOnRoundSteps)
{
    const TickCase c = GetParam();
    const QList<double> ticks = Math::niceTicks(c.lo, c.hi, c.target);
    ASSERT_EQ(ticks.size(), c.ticks.size());
    for (qsizetype i = 0; i < ticks.size(); ++i)
        EXPECT_NEAR(ticks[i], c.ticks[i], 1e-9) << i;
}

// Steps are 1, 2 or 5 times a power of ten, near (hi - lo) / target: 28 / 5 = 5.6 gives 5, and 80
// / 10 = 8 gives 10. Ticks are multiples of the step inside the range, so 101 to 129 begins at
// 105. The target is a guide, not a count: 0 to 10 with target 5 has six ticks. Flat, reversed and
// non-finite ranges and a target of 0 give none.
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

// In the first range the step is so large that 0 is its only multiple inside. The second would
// need about a million ticks at a step of 1, so the cap has to act.
TEST(ChartMath, NiceTicksStopAtAThousand)
{
    EXPECT_EQ(Math::niceTicks(-1e300, 1e300, 1).size(), 1);
    EXPECT_LE(Math::niceTicks(0, 1e6, 1'000'000).size(), 1000);
}

// London is on UTC in early March and Tokyo nine hours ahead, so 14:07 reads 23:07 there on the
// same date. The zone passed in decides the text, not the one the instant carries.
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

// The zone is the one labels are shown in; the instants themselves are built from UTC.
struct TimeLabelCase
{
    const char *name;
    QDateTime first; // the leftmost label's instant
    qint64 stepSeconds; // between labels
    const char *timeframe;
    const char *zone;
    Math::DayNaming naming;
    std::vector<const char *> expected;
};

class TimeAxisLabelsTest : public testing::TestWithParam<TimeLabelCase>
{ };

// Builds six instants from the first and the step, so each row of the table must list six labels.
TEST_P(TimeAxisLabelsTest, NameTheDayWhereItChanges)
{
    const TimeLabelCase &c = GetParam();
    QList<QDateTime> instants;
    for (int i = 0; i < 6; ++i)
        instants.append(c.first.addSecs(c.stepSeconds * i));
    QStringList expected;
    for (const char *label : c.expected)
        expected.append(QString::fromLatin1(label));
    EXPECT_EQ(Math::timeAxisLabels(instants, QString::fromLatin1(c.timeframe), QTimeZone(c.zone), c.naming), expected);
}

// Five hours before midnight in UTC, and in London too in December, but already 04:00 on the next
// day in Tokyo. One instant can thus fall on either side of a day change.
const QDateTime evening(QDate(2026, 12, 1), QTime(19, 0), QTimeZone::utc());

// The first label carries its date only when the row spans more than one day; later ones do where
// the day differs from the label before. In TwelveDaysHourly the step is two days and 13 minutes,
// so each label changes the day and the time moves on by 13 minutes. DateOnly replaces the time
// with the date at those places, and a "1d" timeframe shows dates throughout.
INSTANTIATE_TEST_SUITE_P(
    ChartMath, TimeAxisLabelsTest,
    testing::Values(
        // Six hours of one day keep the plain times.
        TimeLabelCase{"OneDay",
                      evening.addSecs(-9 * 3600),
                      3600,
                      "5m",
                      "UTC",
                      Math::DayNaming::DateAndTime,
                      {"10:00", "11:00", "12:00", "13:00", "14:00", "15:00"}},
        // Twelve days of hourly candles: every label is on another day than the one before.
        TimeLabelCase{"TwelveDaysHourly",
                      evening,
                      2 * 86400 + 13 * 60,
                      "1h",
                      "UTC",
                      Math::DayNaming::DateAndTime,
                      {"01-12-2026 19:00", "03-12-2026 19:13", "05-12-2026 19:26", "07-12-2026 19:39",
                       "09-12-2026 19:52", "11-12-2026 20:05"}},
        // Midnight between the third and the fourth label: the first names the day it starts on.
        TimeLabelCase{"AcrossMidnight",
                      evening,
                      2 * 3600,
                      "15m",
                      "UTC",
                      Math::DayNaming::DateAndTime,
                      {"01-12-2026 19:00", "21:00", "23:00", "02-12-2026 01:00", "03:00", "05:00"}},
        TimeLabelCase{"DateOnly",
                      evening,
                      2 * 3600,
                      "15m",
                      "UTC",
                      Math::DayNaming::DateOnly,
                      {"01-12-2026", "21:00", "23:00", "02-12-2026", "03:00", "05:00"}},
        // Days change where the user lives: 19:00 to midnight UTC crosses a day in London but
        // is one morning in Tokyo.
        TimeLabelCase{"ToMidnightInLondon",
                      evening,
                      3600,
                      "1h",
                      "Europe/London",
                      Math::DayNaming::DateAndTime,
                      {"01-12-2026 19:00", "20:00", "21:00", "22:00", "23:00", "02-12-2026 00:00"}},
        TimeLabelCase{"OneMorningInTokyo",
                      evening,
                      3600,
                      "1h",
                      "Asia/Tokyo",
                      Math::DayNaming::DateAndTime,
                      {"04:00", "05:00", "06:00", "07:00", "08:00", "09:00"}},
        TimeLabelCase{"InTheZoneAcrossMidnight",
                      evening.addSecs(-7 * 3600),
                      3600,
                      "1h",
                      "Asia/Tokyo",
                      Math::DayNaming::DateAndTime,
                      {"01-12-2026 21:00", "22:00", "23:00", "02-12-2026 00:00", "01:00", "02:00"}},
        // Daily labels are dates already.
        TimeLabelCase{"Daily",
                      evening,
                      86400,
                      "1d",
                      "UTC",
                      Math::DayNaming::DateAndTime,
                      {"01-12-2026", "02-12-2026", "03-12-2026", "04-12-2026", "05-12-2026", "06-12-2026"}}),
    [](const auto &c) { return std::string(c.param.name); });

// With no instants there is no first label to give a date to, and the result must stay empty.
TEST(ChartMath, TimeAxisLabelsOfNothing)
{
    EXPECT_TRUE(Math::timeAxisLabels({}, u"1h", QTimeZone::utc(), Math::DayNaming::DateAndTime).isEmpty());
}

struct FittedLabelCase
{
    const char *name;
    double room; // in characters of one unit each
    std::vector<const char *> expected;
};

class FittedTimeAxisLabelsTest : public testing::TestWithParam<FittedLabelCase>
{ };

// A label names its day with as much as fits before the next grid line, every label alike.
TEST_P(FittedTimeAxisLabelsTest, SayAsMuchAsFits)
{
    const FittedLabelCase &c = GetParam();
    QList<QDateTime> instants;
    for (int i = 0; i < 6; ++i)
        instants.append(evening.addSecs(2 * 3600 * i));
    QStringList expected;
    for (const char *label : c.expected)
        expected.append(QString::fromLatin1(label));
    // Measuring is left to the caller's function. Counting characters keeps the test free of fonts
    // and makes room a number of characters.
    const auto width = [](const QString &label) { return double(label.size()); };
    EXPECT_EQ(Math::fittedTimeAxisLabels(instants, u"15m", QTimeZone::utc(), width, c.room), expected);
}

// A date with time takes 16 characters and a date alone 10. Room 16 still fits the long form, so
// the limit itself counts as fitting; 15 drops to dates, and 9 to plain times. The choice holds
// for the whole row, never for one label.
INSTANTIATE_TEST_SUITE_P(
    ChartMath, FittedTimeAxisLabelsTest,
    testing::Values(
        FittedLabelCase{"Wide", 40, {"01-12-2026 19:00", "21:00", "23:00", "02-12-2026 01:00", "03:00", "05:00"}},
        FittedLabelCase{
            "JustWideEnough", 16, {"01-12-2026 19:00", "21:00", "23:00", "02-12-2026 01:00", "03:00", "05:00"}},
        FittedLabelCase{"NoRoomForTheTime", 15, {"01-12-2026", "21:00", "23:00", "02-12-2026", "03:00", "05:00"}},
        // Too narrow even for a date: the plain times, as on a single day.
        FittedLabelCase{"NoRoomForADate", 9, {"19:00", "21:00", "23:00", "01:00", "03:00", "05:00"}},
        FittedLabelCase{"NoRoomAtAll", 0, {"19:00", "21:00", "23:00", "01:00", "03:00", "05:00"}}),
    [](const auto &c) { return std::string(c.param.name); });

// y is where the label's centre would like to be and may lie outside the pane; expected is where
// it ends up.
struct LabelPlaceCase
{
    const char *name;
    double y;
    double labelHeight;
    double paneHeight;
    double expected;
};

class LabelCentreInsideTest : public testing::TestWithParam<LabelPlaceCase>
{ };

TEST_P(LabelCentreInsideTest, KeepsTheWholeLabelInThePane)
{
    const LabelPlaceCase &c = GetParam();
    const double centre = Math::labelCentreInside(c.y, c.labelHeight, c.paneHeight);
    EXPECT_DOUBLE_EQ(centre, c.expected);
    // The edges can be checked only if the pane is at least as high as the label.
    if (c.paneHeight >= c.labelHeight) {
        EXPECT_GE(centre - c.labelHeight / 2, 0);
        EXPECT_LE(centre + c.labelHeight / 2, c.paneHeight);
    }
}

// The centre stays at least half a label, here 6, from both edges: 96 becomes 96 - 6 = 90, and 2
// becomes 6. Places already inside are not moved. When pane and label are both 12 high, 6 is the
// only place left, and a pane of 8 gives its middle, 4.
INSTANTIATE_TEST_SUITE_P(
    ChartMath, LabelCentreInsideTest,
    testing::Values(
        // The RSI pane, 96 high, labels 12 high: "100" at the top, "0.00" at the bottom.
        LabelPlaceCase{"TopEdge", 0, 12, 96, 6}, LabelPlaceCase{"BottomEdge", 96, 12, 96, 90},
        LabelPlaceCase{"Inside", 28.8, 12, 96, 28.8}, LabelPlaceCase{"JustInside", 6, 12, 96, 6},
        LabelPlaceCase{"NearTheTop", 2, 12, 96, 6}, LabelPlaceCase{"HalfAPointAbove", -0.5, 12, 96, 6},
        LabelPlaceCase{"LowPaneTop", 0, 12, 40, 6}, LabelPlaceCase{"LowPaneBottom", 40, 12, 40, 34},
        LabelPlaceCase{"LowPaneMiddle", 20, 12, 40, 20}, LabelPlaceCase{"TallPaneBottom", 300, 12, 300, 294},
        LabelPlaceCase{"LabelFillsThePane", 0, 12, 12, 6},
        // A pane lower than a label cannot hold it whole: the label is centred.
        LabelPlaceCase{"PaneBelowALabel", 0, 12, 8, 4}, LabelPlaceCase{"NoPane", 5, 12, 0, 0}),
    [](const auto &c) { return std::string(c.param.name); });

// The candles stand in time order. 91 s is 31 s from the candle at 60 s but 29 s from the one at
// 120 s, so the later wins. Instants before the first or after the last candle take that end, and
// an empty list gives no index.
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
    // A long list puts the answer far from both ends: 31 s after candle 600 is 29 s before candle
    // 601.
    EXPECT_EQ(Math::nearestIndex(at(600 * 60 + 31), many), 601);
}

} // namespace
