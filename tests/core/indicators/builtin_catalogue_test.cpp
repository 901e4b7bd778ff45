// The catalogue of built-ins: ids, names, kinds, parameter schemas, bar needs and the factory.
#include "core/indicators/builtin_indicators.h"

#include "indicator_test_support.h"
#include "qt_printers.h"

using namespace Qt::StringLiterals;

namespace {

// The expected lists run parallel to the catalogue, so adding, removing or reordering a built-in
// means editing the same position in each of them.
TEST(BuiltinIndicators, AllListsTheSevenInMenuOrderWithDefaults)
{
    const QList<IndicatorPtr> &all = BuiltinIndicators::all();
    // Stops here on a wrong count, since the loop below uses the catalogue's size to index lists
    // of seven.
    ASSERT_EQ(all.size(), 7);
    const QStringList ids{u"sma"_s, u"ema"_s, u"bollinger"_s, u"supertrend"_s, u"rsi"_s, u"macd"_s, u"volprofile"_s};
    const QStringList names{u"SMA"_s, u"EMA"_s,  u"Bollinger Bands"_s, u"Supertrend"_s,
                            u"RSI"_s, u"MACD"_s, u"Volume Profile"_s};
    const QList<IndicatorKind> kinds{IndicatorKind::Overlay,       IndicatorKind::Overlay, IndicatorKind::Overlay,
                                     IndicatorKind::Overlay,       IndicatorKind::Subpane, IndicatorKind::Subpane,
                                     IndicatorKind::PriceHistogram};
    // Bars needed with default parameters: the period itself for the three built-ins over 20, one
    // more for supertrend (10 + 1) and RSI (14 + 1) because both compare with the previous close,
    // and slow plus signal for MACD (26 + 9).
    const QList<qint64> bars{20, 20, 20, 11, 15, 35, 2};
    for (qsizetype i = 0; i < all.size(); ++i) {
        EXPECT_EQ(all.at(i)->id(), ids.at(i));
        EXPECT_EQ(all.at(i)->displayName(), names.at(i));
        EXPECT_EQ(all.at(i)->kind(), kinds.at(i));
        // Catalogue entries carry no explicit parameters, so the bar counts checked next come from
        // the defaults.
        EXPECT_TRUE(all.at(i)->params().isEmpty());
        EXPECT_EQ(all.at(i)->minimumBars(), bars.at(i)) << ids.at(i).toStdString();
    }
    // The list is one shared object: a second call must hand back the same address, not an equal
    // copy.
    EXPECT_EQ(&BuiltinIndicators::all(), &all);
}

TEST(BuiltinIndicators, SchemasAreTheChartControls)
{
    // The result is dereferenced unchecked, so ids passed here must be ones that make() knows. The
    // deduced return type copies the schema out before the temporary indicator goes away.
    const auto schema = [](const char16_t *id) {
        return BuiltinIndicators::make(QString::fromUtf16(id), {})->paramSchema();
    };
    // Fields read as key, label, minimum, maximum, step and default.
    const IndicatorParam period400{u"period"_s, u"Period"_s, 2, 400, 1, 20};
    EXPECT_EQ(schema(u"sma"), QList<IndicatorParam>{period400});
    EXPECT_EQ(schema(u"ema"), QList<IndicatorParam>{period400});
    // The extra parentheses keep the commas inside the braces from being taken as separate macro
    // arguments.
    EXPECT_EQ(
        schema(u"bollinger"),
        (QList<IndicatorParam>{{u"period"_s, u"Period"_s, 2, 200, 1, 20}, {u"mult"_s, u"Std Dev"_s, 0.5, 4, 0.1, 2}}));
    EXPECT_EQ(schema(u"supertrend"),
              (QList<IndicatorParam>{{u"period"_s, u"ATR Period"_s, 2, 100, 1, 10},
                                     {u"mult"_s, u"Multiplier"_s, 1, 10, 0.5, 3}}));
    EXPECT_EQ(schema(u"rsi"), (QList<IndicatorParam>{{u"period"_s, u"Period"_s, 2, 100, 1, 14}}));
    EXPECT_EQ(schema(u"macd"),
              (QList<IndicatorParam>{{u"fast"_s, u"Fast"_s, 2, 100, 1, 12},
                                     {u"slow"_s, u"Slow"_s, 3, 200, 1, 26},
                                     {u"signal"_s, u"Signal"_s, 2, 100, 1, 9}}));
    EXPECT_EQ(schema(u"volprofile"),
              (QList<IndicatorParam>{{u"buckets"_s, u"Buckets"_s, 6, 60, 1, 24},
                                     {u"valuePct"_s, u"Value Area %"_s, 50, 90, 1, 70}}));
}

// An id that differs in case, is unknown or is a null string yields a null pointer, not a fallback
// indicator.
TEST(BuiltinIndicators, MakeComparesIdsExactly)
{
    EXPECT_FALSE(BuiltinIndicators::make(u"SMA"_s, {}));
    EXPECT_FALSE(BuiltinIndicators::make(u"my.plugin"_s, {}));
    EXPECT_FALSE(BuiltinIndicators::make(QString(), {}));
    const IndicatorPtr rsi = BuiltinIndicators::make(u"rsi"_s, {{u"period"_s, 7}});
    ASSERT_TRUE(rsi);
    EXPECT_EQ(rsi->id(), u"rsi"_s);
    EXPECT_EQ(rsi->params(), (IndicatorParams{{u"period"_s, 7}}));
}

TEST(BuiltinIndicators, VolumeProfileDefaultsToTwentyFourBucketsAndSeventyPercent)
{
    // Ten candles spread over 0 … 24 with all volume on one bar: 24 one-unit buckets.
    QList<Candle> candles = flatCandles({0, 24, 1, 2, 3, 4, 5, 6, 7, 8});
    for (Candle &candle : candles)
        candle.v = 0;
    // The nine candles without volume still stretch the price range, so the bucket size is (24 -
    // 0) / 24 = 1.
    candles[5].v = 10;
    const QList<IndicatorSeries> series = BuiltinIndicators::make(u"volprofile"_s, {})->compute(candles);
    ASSERT_EQ(series.size(), 1);
    EXPECT_EQ(series.constFirst().histogramMeta->buckets.size(), 24);
    EXPECT_EQ(series.constFirst().histogramMeta->bucketSize, 1);
}

// A fractional period is cut, not rounded: 5.9 gives 5 in both the bar count and the series name.
// The name is filled in even when there are no candles.
TEST(BuiltinIndicators, PeriodIsTruncatedForNameAndNeed)
{
    const IndicatorPtr sma = BuiltinIndicators::make(u"sma"_s, {{u"period"_s, 5.9}});
    EXPECT_EQ(sma->minimumBars(), 5);
    EXPECT_EQ(sma->compute(flatCandles({1, 2, 3, 4, 5})).constFirst().name, u"SMA 5"_s);
    EXPECT_EQ(BuiltinIndicators::make(u"rsi"_s, {})->compute({}).constFirst().name, u"RSI 14"_s);
    EXPECT_EQ(BuiltinIndicators::make(u"ema"_s, {})->compute({}).constFirst().name, u"EMA 20"_s);
}

// With 12/26/9 the slow average first exists at index 25, and the signal needs nine MACD values,
// so it starts at 25 + 8 = 33. The 35 bars asked for therefore hold two histogram values, at 33
// and 34.
TEST(BuiltinIndicators, MacdNeedsSlowPlusSignalAndStartsAtTheSlowPeriod)
{
    const IndicatorPtr macd = BuiltinIndicators::make(u"macd"_s, {});
    EXPECT_EQ(macd->minimumBars(), 35);
    std::vector<double> closes;
    for (int i = 0; i < 35; ++i)
        closes.push_back(100 + std::sin(i * 0.7) * 5);
    const QList<IndicatorSeries> series = macd->compute(flatCandles(closes));
    ASSERT_EQ(series.size(), 3);
    const auto firstValue = [](const IndicatorValues &values) {
        return std::find_if(values.cbegin(), values.cend(), [](const auto &value) { return value.has_value(); }) -
            values.cbegin();
    };
    EXPECT_EQ(firstValue(series.at(0).values), 25);
    EXPECT_EQ(firstValue(series.at(1).values), 33);
    EXPECT_EQ(firstValue(series.at(2).values), 33);
    EXPECT_TRUE(series.at(2).values.at(34).has_value());
}

// With fast 8 and slow 4 the line waits for the longer average, so its first value is at index 8 -
// 1 = 7, while the bar count stays slow plus signal, 4 + 2 = 6.
TEST(BuiltinIndicators, MacdAcceptsAFastPeriodAboveTheSlowOne)
{
    const IndicatorPtr macd = BuiltinIndicators::make(u"macd"_s, {{u"fast"_s, 8}, {u"slow"_s, 4}, {u"signal"_s, 2}});
    EXPECT_EQ(macd->minimumBars(), 6);
    std::vector<double> closes;
    for (int i = 0; i < 12; ++i)
        closes.push_back(10 + i % 3);
    const IndicatorValues line = macd->compute(flatCandles(closes)).constFirst().values;
    EXPECT_FALSE(line.at(6).has_value());
    EXPECT_TRUE(line.at(7).has_value());
}

TEST(BuiltinIndicators, SupertrendOverOneBarMoreThanItsPeriodHasOneValue)
{
    std::vector<double> closes;
    for (int i = 0; i < 11; ++i)
        closes.push_back(50 + i);
    QList<Candle> candles = flatCandles(closes);
    for (Candle &candle : candles) {
        candle.h = candle.c + 1;
        candle.l = candle.c - 3; // hl2 below the close: an up bar
    }
    const QList<IndicatorSeries> series = BuiltinIndicators::make(u"supertrend"_s, {})->compute(candles);
    // At index 10 the high is 61 and the low 57, so the middle is 59; the default multiplier 3
    // times the average range 4 puts the band at 59 - 12 = 47.
    Expected up(11, std::nullopt);
    up[10] = (candles[10].h + candles[10].l) * 0.5 - 3 * 4.0; // true range 4 on every bar
    expectValues(series.at(0).values, up);
    expectValues(series.at(1).values, Expected(11, std::nullopt));
}

} // namespace
