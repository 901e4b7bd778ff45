// Each built-in over one 20-bar series, against values worked out apart from the code by
// reference/builtin_reference.py (its output is pasted below).
#include "core/indicators/builtin_indicators.h"

#include "indicator_test_support.h"
#include "qt_printers.h"

using namespace Qt::StringLiterals;

namespace {

// Marks a bar without a value, so that the tables below keep one entry per candle and stay aligned
// with the closes.
constexpr auto none = std::nullopt;

// The five lists are opens, highs, lows, closes and volumes, 20 entries each, matched index for
// index. The expected tables in this file are worked from them, so a number changed here means
// recomputing the tables that depend on it.
QList<Candle> referenceCandles()
{
    // The lowest low, 9.4 at index 0, and the highest high, 16.5 at index 13, set the price range
    // of the volume profile.
    return candlesFrom({9.8,  10.0, 11.0, 12.0, 11.5, 13.0, 14.0, 13.2, 12.8, 14.5,
                        15.0, 14.2, 13.9, 15.3, 16.0, 15.1, 14.4, 13.7, 12.9, 13.5},
                       {10.3,
                        11.5,
                        12.2,
                        12.4,
                        13.6,
                        14.1,
                        14.3,
                        13.7,
                        14.7,
                        15.4,
                        15.6,
                        14.299999999999999,
                        15.600000000000001,
                        16.5,
                        16.2,
                        15.5,
                        15.0,
                        13.799999999999999,
                        13.8,
                        14.0},
                       {9.4,
                        9.8,
                        10.4,
                        11.4,
                        11.2,
                        12.5,
                        13.0,
                        12.4,
                        12.200000000000001,
                        14.4,
                        13.899999999999999,
                        13.4,
                        13.700000000000001,
                        14.9,
                        14.5,
                        14.3,
                        13.399999999999999,
                        12.4,
                        12.700000000000001,
                        11.799999999999999},
                       {10.0, 11.0, 12.0, 11.5, 13.0, 14.0, 13.2, 12.8, 14.5, 15.0,
                        14.2, 13.9, 15.3, 16.0, 15.1, 14.4, 13.7, 12.9, 13.5, 12.2},
                       {100.0, 150.0, 120.0, 90.0,  200.0, 180.0, 160.0, 140.0, 210.0, 190.0,
                        170.0, 130.0, 220.0, 250.0, 160.0, 150.0, 140.0, 130.0, 120.0, 110.0});
}

// What one output line must look like. Name, style, kind and colour are compared exactly along
// with the values, so a changed label or colour fails here too.
struct ExpectedSeries
{
    QString name;
    PlotStyle style;
    IndicatorKind kind;
    QString color;
    // One entry per candle, gaps included. Supertrend's gaps tell the trend: from index 3 on,
    // exactly one of its two lines has a value. With period 3 the true ranges 1.7, 1.8 and 1.0
    // average 1.5; the middle at index 3 is 11.9, above the close of 11.5, so the falling line
    // starts at 11.9 + 2 * 1.5 = 14.9. It holds there, although index 4 alone would give 16.0,
    // until the close of 15.0 at index 9 crosses it and the other line takes over.
    Expected values;
    // 0 where the reference follows the same steps, so the result must match bit for bit.
    double tolerance = 1e-9;
};

// One built-in with its parameters and the series it must return. The label just names the test
// and its failures, while the id is what make() looks up.
struct ReferenceCase
{
    const char *label;
    QString id;
    IndicatorParams params;
    // Listed in the order compute() returns them. For MACD (3, 6, 4) that is line, signal and
    // histogram. The line starts at index 5 with 13.0625 - 11.9166… = 1.1458…; the signal starts
    // at index 8 with the mean of the first four line values, 0.8097…; the histogram there is
    // 0.7107… - 0.8097… = -0.0990….
    std::vector<ExpectedSeries> series;
    // Lets googletest print the label in place of the raw bytes of the struct.
    friend void PrintTo(const ReferenceCase &reference, std::ostream *os) { *os << reference.label; }
};

// Empty because the cases share no setup: the test body builds its indicator and candles afresh on
// each run.
class BuiltinReference : public testing::TestWithParam<ReferenceCase>
{ };

// Runs once per case and walks actual and expected series by position, so a correct series
// returned in the wrong place fails as well.
TEST_P(BuiltinReference, MatchesTheIndependentValues)
{
    const ReferenceCase &reference = GetParam();
    const IndicatorPtr indicator = BuiltinIndicators::make(reference.id, reference.params);
    // make() gives a null pointer for an id it does not know, and the next statement would
    // dereference it.
    ASSERT_TRUE(indicator);
    const QList<IndicatorSeries> series = indicator->compute(referenceCandles());
    // Has to end the test on a mismatch, since the loop indexes the actual list by the expected
    // count. The cast makes Qt's signed size comparable with the vector's size_t.
    ASSERT_EQ(size_t(series.size()), reference.series.size());
    for (size_t s = 0; s < reference.series.size(); ++s) {
        const IndicatorSeries &actual = series.at(qsizetype(s));
        const ExpectedSeries &expected = reference.series[s];
        // Adds the series name to failures in the rest of this pass, which tells the lines of a
        // multi-line indicator apart.
        SCOPED_TRACE(expected.name.toStdString());
        EXPECT_EQ(actual.name, expected.name);
        EXPECT_EQ(actual.style, expected.style);
        EXPECT_EQ(actual.kind, expected.kind);
        EXPECT_EQ(actual.colorHint, expected.color);
        // Price buckets belong to the volume profile; the six indicators run through this test
        // return plain values per bar.
        EXPECT_FALSE(actual.histogramMeta.has_value());
        // Gaps are matched as well as numbers, so a warm-up that ends one bar early or late fails
        // even if the later values agree.
        expectValues(actual.values, expected.values, expected.tolerance);
    }
}

// Mean of the last five closes. Index 4 is (10 + 11 + 12 + 11.5 + 13) / 5 = 11.5; at index 5 the
// 10 leaves and 14 enters, giving 61.5 / 5 = 12.3. The table also serves as the middle Bollinger
// band, so that case must keep the same period of 5.
const Expected sma5{none,
                    none,
                    none,
                    none,
                    11.5,
                    12.3,
                    12.74,
                    12.9,
                    13.5,
                    13.9,
                    13.940000000000001,
                    14.080000000000002,
                    14.580000000000002,
                    14.88,
                    14.9,
                    14.940000000000001,
                    14.9,
                    14.420000000000002,
                    13.919999999999998,
                    13.34};

// EMA 5 is seeded with the simple mean 11.5 at index 4, then moves a third of the way to the next
// close: 11.5 + (14 - 11.5) / 3 = 12.333…. Bollinger divides the squared deviations by the full
// period: at index 4 they sum to 5, so the deviation is 1 and the bands are 11.5 ± 2. RSI 5 starts
// at index 5 with gains of 4.5 against losses of 0.5, hence 90; the next fall of 0.8 makes the
// average loss (0.1 * 4 + 0.8) / 5 = 0.24 against a gain of 0.72, hence 75.
INSTANTIATE_TEST_SUITE_P(
    Indicators, BuiltinReference,
    testing::Values(ReferenceCase{"sma",
                                  u"sma"_s,
                                  {{u"period"_s, 5}},
                                  {{u"SMA 5"_s, PlotStyle::Line, IndicatorKind::Overlay, u"#4FC3F7"_s, sma5}}},
                    ReferenceCase{"ema",
                                  u"ema"_s,
                                  {{u"period"_s, 5}},
                                  {{u"EMA 5"_s,
                                    PlotStyle::Line,
                                    IndicatorKind::Overlay,
                                    u"#FFB74D"_s,
                                    {none,
                                     none,
                                     none,
                                     none,
                                     11.5,
                                     12.333333333333334,
                                     12.622222222222224,
                                     12.681481481481484,
                                     13.287654320987656,
                                     13.858436213991771,
                                     13.972290809327848,
                                     13.948193872885232,
                                     14.398795915256823,
                                     14.932530610171217,
                                     14.988353740114146,
                                     14.792235826742765,
                                     14.428157217828511,
                                     13.91877147855234,
                                     13.779180985701561,
                                     13.252787323801043},
                                    0}}},
                    ReferenceCase{"bollinger",
                                  u"bollinger"_s,
                                  {{u"period"_s, 5}, {u"mult"_s, 2}},
                                  {{u"BB Upper"_s,
                                    PlotStyle::Band,
                                    IndicatorKind::Overlay,
                                    u"#546E7A"_s,
                                    {none,
                                     none,
                                     none,
                                     none,
                                     13.5,
                                     14.454065922853802,
                                     14.51808886167143,
                                     14.519876538505327,
                                     14.789961239727768,
                                     15.519876538505327,
                                     15.5775591592367,
                                     15.551869559437929,
                                     15.602936948203556,
                                     16.39472769830092,
                                     16.42315462117278,
                                     16.39657131648265,
                                     16.474801574802363,
                                     16.571836425010044,
                                     15.439999999999998,
                                     14.829160837518902}},
                                   {u"BB Mid"_s, PlotStyle::Line, IndicatorKind::Overlay, u"#90A4AE"_s, sma5},
                                   {u"BB Lower"_s,
                                    PlotStyle::Band,
                                    IndicatorKind::Overlay,
                                    u"#546E7A"_s,
                                    {none,
                                     none,
                                     none,
                                     none,
                                     9.5,
                                     10.1459340771462,
                                     10.96191113832857,
                                     11.280123461494673,
                                     12.210038760272232,
                                     12.280123461494673,
                                     12.302440840763303,
                                     12.608130440562075,
                                     13.557063051796447,
                                     13.36527230169908,
                                     13.376845378827218,
                                     13.483428683517351,
                                     13.325198425197637,
                                     12.26816357498996,
                                     12.399999999999999,
                                     11.850839162481098}}}},
                    ReferenceCase{"supertrend",
                                  u"supertrend"_s,
                                  {{u"period"_s, 3}, {u"mult"_s, 2}},
                                  {{u"Supertrend \u25B2"_s,
                                    PlotStyle::SteppedLine,
                                    IndicatorKind::Overlay,
                                    u"#26A69A"_s,
                                    {none,
                                     none,
                                     none,
                                     none,
                                     none,
                                     none,
                                     none,
                                     none,
                                     none,
                                     11.795473251028808,
                                     11.795473251028808,
                                     11.795473251028808,
                                     11.795473251028808,
                                     12.573179901437788,
                                     12.573179901437788,
                                     12.573179901437788,
                                     12.573179901437788,
                                     12.573179901437788,
                                     12.573179901437788,
                                     none}},
                                   {u"Supertrend \u25BC"_s,
                                    PlotStyle::SteppedLine,
                                    IndicatorKind::Overlay,
                                    u"#EF5350"_s,
                                    {none,
                                     none,
                                     none,
                                     14.899999999999999,
                                     14.899999999999999,
                                     14.899999999999999,
                                     14.899999999999999,
                                     14.899999999999999,
                                     14.899999999999999,
                                     none,
                                     none,
                                     none,
                                     none,
                                     none,
                                     none,
                                     none,
                                     none,
                                     none,
                                     none,
                                     15.952297296930004}}}},
                    ReferenceCase{"rsi",
                                  u"rsi"_s,
                                  {{u"period"_s, 5}},
                                  {{u"RSI 5"_s,
                                    PlotStyle::Line,
                                    IndicatorKind::Subpane,
                                    u"#BA68C8"_s,
                                    {none,
                                     none,
                                     none,
                                     none,
                                     none,
                                     90.0,
                                     74.99999999999999,
                                     67.92452830188681,
                                     78.63315003927731,
                                     80.9690397061396,
                                     66.44179704320366,
                                     61.28741300983889,
                                     73.34825917412248,
                                     77.69201952538381,
                                     61.565749460083225,
                                     51.22791166679707,
                                     42.34081728135458,
                                     33.93154002239652,
                                     44.302247457563666,
                                     31.086576638479954}}}},
                    ReferenceCase{"macd",
                                  u"macd"_s,
                                  {{u"fast"_s, 3}, {u"slow"_s, 6}, {u"signal"_s, 4}},
                                  {{u"MACD"_s,
                                    PlotStyle::Line,
                                    IndicatorKind::Subpane,
                                    u"#4FC3F7"_s,
                                    {none,
                                     none,
                                     none,
                                     none,
                                     none,
                                     1.145833333333334,
                                     0.8479166666666682,
                                     0.5346726190476208,
                                     0.7107036564625862,
                                     0.7791856474732768,
                                     0.5209026946237678,
                                     0.2899583979455471,
                                     0.4660556637111064,
                                     0.6123681638115048,
                                     0.3842843190171479,
                                     0.09792804315957149,
                                     -0.16833177581236036,
                                     -0.41080574318628393,
                                     -0.31014562536464396,
                                     -0.5084604939476822}},
                                   {u"Signal"_s,
                                    PlotStyle::Line,
                                    IndicatorKind::Subpane,
                                    u"#FF7043"_s,
                                    {none,
                                     none,
                                     none,
                                     none,
                                     none,
                                     none,
                                     none,
                                     none,
                                     0.8097815688775523,
                                     0.797543200315842,
                                     0.6868869980390123,
                                     0.5281155580016262,
                                     0.5032916002854183,
                                     0.5469222256958529,
                                     0.4818670630243709,
                                     0.32829145507845114,
                                     0.12964216272212653,
                                     -0.08653699964123766,
                                     -0.1759804499306002,
                                     -0.308972467537433}},
                                   {u"Histogram"_s,
                                    PlotStyle::Histogram,
                                    IndicatorKind::Subpane,
                                    u"#78909C"_s,
                                    {none,
                                     none,
                                     none,
                                     none,
                                     none,
                                     none,
                                     none,
                                     none,
                                     -0.09907791241496611,
                                     -0.01835755284256524,
                                     -0.1659843034152445,
                                     -0.23815716005607912,
                                     -0.0372359365743119,
                                     0.06544593811565191,
                                     -0.097582744007223,
                                     -0.23036341191887966,
                                     -0.2979739385344869,
                                     -0.32426874354504626,
                                     -0.13416517543404377,
                                     -0.1994880264102492}}}}),
    [](const testing::TestParamInfo<ReferenceCase> &param) { return std::string(param.param.label); });

// Kept apart from the cases above because the profile gives buckets over price, not one value per
// bar. A candle's whole volume goes to the bucket of its typical price, (high + low + close) / 3:
// for index 0 that is 29.7 / 3 = 9.9, which is 0.5 above the range's low, so its 100 lands in
// bucket 0.
TEST(VolumeProfileReference, MatchesTheIndependentHistogram)
{
    const IndicatorPtr profile = BuiltinIndicators::make(u"volprofile"_s, {{u"buckets"_s, 6}, {u"valuePct"_s, 70}});
    const QList<IndicatorSeries> series = profile->compute(referenceCandles());
    ASSERT_EQ(series.size(), 1);
    const IndicatorSeries &only = series.constFirst();
    EXPECT_EQ(only.name, u"Volume Profile"_s);
    EXPECT_EQ(only.style, PlotStyle::Histogram);
    EXPECT_EQ(only.kind, IndicatorKind::PriceHistogram);
    EXPECT_EQ(only.colorHint, u"#5C6BC0"_s);
    // The data sits in histogramMeta, so the per-bar list must be empty, not filled with gaps.
    EXPECT_TRUE(only.values.isEmpty());
    // Ends the test before an empty optional could be dereferenced below.
    ASSERT_TRUE(only.histogramMeta.has_value());
    const VolumeProfileMeta &meta = *only.histogramMeta;
    // Sums of whole-number volumes are exact in a double, so plain equality works. Bucket 1 is 150
    // + 120 + 90. The last of these candles, index 3, has a typical price of 35.3 / 3, which on
    // paper is exactly the edge between buckets 1 and 2; rounding puts it in the lower one.
    // Reordering the arithmetic for the price or the index could move those 90 to bucket 2 and
    // fail this line.
    EXPECT_EQ(meta.buckets, (QList<double>{100.0, 360.0, 310.0, 1210.0, 890.0, 250.0}));
    EXPECT_NEAR(meta.priceLow, 9.4, 1e-9);
    // This is (16.5 - 9.4) / 6, the highest high less the lowest low, over the bucket count.
    EXPECT_NEAR(meta.bucketSize, 1.1833333333333333, 1e-9);
    EXPECT_EQ(meta.pocIndex, 3);
    // The total is 3120 and 70 % of it 2184. From the peak's 1210 the area first takes the upper
    // neighbour, 890 against 310, for 2100; then the lower one, 310 against 250, for 2410, which
    // is enough. Both bounds are inclusive bucket indices.
    EXPECT_EQ(meta.valueAreaLowIndex, 2);
    EXPECT_EQ(meta.valueAreaHighIndex, 4);
}

} // namespace
