// The engine: who runs over how many candles, and where each indicator's output goes.
#include "core/indicators/indicator_engine.h"

#include "core/indicators/builtin_indicators.h"

#include "indicator_test_support.h"
#include "qt_printers.h"

using namespace Qt::StringLiterals;

namespace {

// Feeds the engine scripted and built-in indicators over synthetic candles and checks which part
// of the resulting chart receives each output. A scripted indicator returns a fixed list of series
// whatever the candles are, so a case controls its kind, its output and its reported problem
// separately. The engine runs synchronously on the calling thread here, and its result is split
// into overlays, panes, overlay problems and one optional volume profile. Series names and the
// profile's low price serve as markers that show whose output ended up where.
std::shared_ptr<ScriptedIndicator> scripted(const QString &id, IndicatorKind kind, QList<IndicatorSeries> series,
                                            qint64 bars = 1)
{
    auto indicator = std::make_shared<ScriptedIndicator>();
    indicator->identifier = id;
    indicator->name = id.toUpper();
    indicator->indicatorKind = kind;
    indicator->bars = bars;
    indicator->body = [series](const QList<Candle> &) { return series; };
    return indicator;
}

// The caller's low comes back as priceLow in the computed chart, which lets a test tell one
// profile from another.
IndicatorSeries profileSeries(double low)
{
    IndicatorSeries series = namedSeries(u"Volume Profile"_s, IndicatorKind::PriceHistogram);
    series.histogramMeta = VolumeProfileMeta{{1, 2}, low, 1, 1, 0, 1};
    return series;
}

TEST(IndicatorEngine, NoCandlesRunNothing)
{
    // Built-ins and a scripted indicator that would return a series regardless are both included,
    // so an empty chart cannot come from the built-ins' own needs alone.
    QList<IndicatorPtr> everything = BuiltinIndicators::all();
    everything.append(scripted(u"plugin"_s, IndicatorKind::Overlay, {namedSeries(u"P"_s)}));
    EXPECT_TRUE(IndicatorEngine::compute(everything, {}).isEmpty());
}

TEST(IndicatorEngine, ANeedEqualToTheCandleCountRuns)
{
    const QList<IndicatorPtr> rsi{BuiltinIndicators::make(u"rsi"_s, {})};
    std::vector<double> closes;
    // RSI 14 compares neighbouring closes, so its 14 changes take 15 candles. The closes cycle
    // through 10, 11, 12 and 13, which gives both rises and falls.
    for (int i = 0; i < 15; ++i)
        closes.push_back(10 + i % 4);
    const ChartIndicators ran = IndicatorEngine::compute(rsi, flatCandles(closes));
    ASSERT_EQ(ran.panes.size(), 1);
    EXPECT_EQ(ran.panes.constFirst().id, u"rsi"_s);
    EXPECT_EQ(ran.panes.constFirst().title, u"RSI"_s);
    EXPECT_EQ(ran.panes.constFirst().series.constFirst().name, u"RSI 14"_s);
    // One candle fewer, 14 in total, and the indicator is left out without an error.
    closes.pop_back();
    EXPECT_TRUE(IndicatorEngine::compute(rsi, flatCandles(closes)).isEmpty());
}

TEST(IndicatorEngine, SortsByTheIndicatorsKindInSelectionOrder)
{
    // The series claim other kinds; only the indicator's own kind counts.
    const QList<IndicatorPtr> indicators{
        scripted(u"a"_s, IndicatorKind::Overlay, {namedSeries(u"A1"_s, IndicatorKind::Subpane), namedSeries(u"A2"_s)}),
        scripted(u"p"_s, IndicatorKind::Subpane, {namedSeries(u"P1"_s, IndicatorKind::Overlay)}),
        scripted(u"empty"_s, IndicatorKind::Overlay, {}),
        nullptr,
        scripted(u"b"_s, IndicatorKind::Overlay, {namedSeries(u"B1"_s)}),
        scripted(u"q"_s, IndicatorKind::Subpane, {namedSeries(u"Q1"_s), namedSeries(u"Q2"_s)}),
    };
    const ChartIndicators chart = IndicatorEngine::compute(indicators, flatCandles({1, 2}));
    QStringList overlayNames;
    for (const IndicatorSeries &series : chart.overlays)
        overlayNames.append(series.name);
    // A1 claims to be a subpane series but comes from an overlay indicator, so it stays here, and
    // B1 follows although a subpane indicator sits between them in the selection.
    EXPECT_EQ(overlayNames, (QStringList{u"A1"_s, u"A2"_s, u"B1"_s}));
    ASSERT_EQ(chart.panes.size(), 2);
    // The pane takes its id and title from the indicator, and the series keeps the kind it
    // claimed: routing does not rewrite it.
    EXPECT_EQ(chart.panes.at(0), (IndicatorPane{u"p"_s, u"P"_s, {namedSeries(u"P1"_s, IndicatorKind::Overlay)}, {}}));
    EXPECT_EQ(chart.panes.at(1).id, u"q"_s);
    EXPECT_EQ(chart.panes.at(1).series.size(), 2);
    EXPECT_FALSE(chart.volumeProfile);
}

TEST(IndicatorEngine, ASubpaneIndicatorWithoutSeriesGetsNoPane)
{
    // This indicator reports no problem either, which is what separates it from the next test,
    // where an empty result with a reason does get a pane.
    const ChartIndicators chart =
        IndicatorEngine::compute({scripted(u"quiet"_s, IndicatorKind::Subpane, {})}, flatCandles({1, 2, 3}));
    EXPECT_TRUE(chart.panes.isEmpty());
}

TEST(IndicatorEngine, AnIndicatorWithoutSeriesTellsWhyWhereItWouldHaveDrawn)
{
    // Makes an indicator that always carries a reason, with or without series, so both
    // combinations can be compared. The series list is captured by value because the body runs
    // after the helper has returned.
    const auto failing = [](const QString &id, IndicatorKind kind, QList<IndicatorSeries> series) {
        auto indicator = std::make_shared<ScriptedIndicator>();
        indicator->identifier = id;
        indicator->name = id.toUpper();
        indicator->indicatorKind = kind;
        indicator->body = [series](const QList<Candle> &) { return series; };
        indicator->problem = id + u".js: compute returned no series"_s;
        return indicator;
    };
    const ChartIndicators chart = IndicatorEngine::compute(
        {failing(u"pane"_s, IndicatorKind::Subpane, {}), failing(u"over"_s, IndicatorKind::Overlay, {}),
         // a reason beside series is not shown: the series are
         failing(u"drawn"_s, IndicatorKind::Subpane, {namedSeries(u"D"_s)}),
         failing(u"line"_s, IndicatorKind::Overlay, {namedSeries(u"L"_s)})},
        flatCandles({1, 2, 3}));
    ASSERT_EQ(chart.panes.size(), 2);
    // A failed subpane indicator still gets its pane, with an empty series list and the bare
    // reason, since the pane title already names it.
    EXPECT_EQ(chart.panes.at(0), (IndicatorPane{u"pane"_s, u"PANE"_s, {}, u"pane.js: compute returned no series"_s}));
    EXPECT_TRUE(chart.panes.at(1).problem.isEmpty());
    // Overlays share the price area, so here the indicator's name is put in front of the reason.
    // The overlay that drew L adds no entry.
    EXPECT_EQ(chart.overlayProblems, QStringList{u"OVER: over.js: compute returned no series"_s});
    EXPECT_EQ(chart.overlays.size(), 1);
    EXPECT_FALSE(chart.isEmpty());
}

TEST(IndicatorEngine, TheLastProfileWithAHistogramWins)
{
    const auto first = scripted(u"vp1"_s, IndicatorKind::PriceHistogram, {profileSeries(1)});
    const auto second = scripted(u"vp2"_s, IndicatorKind::PriceHistogram, {profileSeries(2)});
    const auto bare = scripted(u"plugin"_s, IndicatorKind::PriceHistogram, {namedSeries(u"no meta"_s)});
    const QList<Candle> candles = flatCandles({1, 2});
    // Both profiles carry a histogram, so the later one's low of 2 is kept. In the next check the
    // later indicator has no histogram and must not clear the earlier low of 1.
    EXPECT_EQ(IndicatorEngine::compute({first, second}, candles).volumeProfile->priceLow, 2);
    EXPECT_EQ(IndicatorEngine::compute({first, bare}, candles).volumeProfile->priceLow, 1);
    EXPECT_FALSE(IndicatorEngine::compute({bare}, candles).volumeProfile);
}

TEST(IndicatorEngine, DefaultSelectionOverAChartOfCandles)
{
    std::vector<double> closes;
    // 300 closes swing between 90 and 110, long enough for the built-ins to produce output.
    for (int i = 0; i < 300; ++i)
        closes.push_back(100 + std::sin(i * 0.1) * 10);
    QList<Candle> candles = flatCandles(closes);
    // Moving high and low outward by 1 gives each candle a range around its close.
    for (Candle &candle : candles) {
        candle.h += 1;
        candle.l -= 1;
    }
    const ChartIndicators chart = IndicatorEngine::compute(BuiltinIndicators::all(), candles);
    // The volume profile is counted neither here nor among the two panes: it has a field of its
    // own.
    EXPECT_EQ(chart.overlays.size(), 1 + 1 + 3 + 2);
    ASSERT_EQ(chart.panes.size(), 2);
    EXPECT_EQ(chart.panes.at(0).id, u"rsi"_s);
    EXPECT_EQ(chart.panes.at(1).id, u"macd"_s);
    ASSERT_TRUE(chart.volumeProfile);
    EXPECT_EQ(chart.volumeProfile->buckets.size(), 24);
}

} // namespace
