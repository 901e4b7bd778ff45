// The output values: raw names of kinds and styles, and equality that tells absent from 0.
#include "core/indicators/indicator_types.h"

#include "qt_printers.h"

#include <QSet>

#include <gtest/gtest.h>

#include <limits>

using namespace Qt::StringLiterals;

namespace {

// Raw names are matched exactly: "subPane" differs from "subpane" by one capital and finds no
// kind. Since the names are pinned here as literals, renaming one in the enum's table fails this
// test.
TEST(IndicatorKind, RawValuesAreCaseSensitive)
{
    EXPECT_EQ(Prefs::rawValue(IndicatorKind::Overlay), u"overlay"_s);
    EXPECT_EQ(Prefs::rawValue(IndicatorKind::Subpane), u"subpane"_s);
    EXPECT_EQ(Prefs::rawValue(IndicatorKind::PriceHistogram), u"priceHistogram"_s);
    EXPECT_EQ(Prefs::fromRawValue<IndicatorKind>(u"priceHistogram"), IndicatorKind::PriceHistogram);
    EXPECT_FALSE(Prefs::fromRawValue<IndicatorKind>(u"subPane"));
    EXPECT_FALSE(Prefs::fromRawValue<IndicatorKind>(u""));
}

// Pins names and order together, so inserting or reordering a style fails here until the array
// follows.
TEST(PlotStyle, RawValuesInDeclarationOrder)
{
    const std::array expected{u"line", u"band", u"histogram", u"steppedLine", u"marker"};
    const auto cases = Prefs::allCases<PlotStyle>();
    // Has to stop the test on a mismatch, because the loop indexes the array by the number of
    // cases.
    ASSERT_EQ(cases.size(), expected.size());
    for (size_t i = 0; i < cases.size(); ++i) {
        EXPECT_EQ(Prefs::rawValue(cases[i]), QString::fromUtf16(expected[i]));
        EXPECT_EQ(Prefs::fromRawValue<PlotStyle>(expected[i]), cases[i]);
    }
    EXPECT_FALSE(Prefs::fromRawValue<PlotStyle>(u"dots"));
}

TEST(IndicatorSeries, AbsentIsNeitherZeroNorNaN)
{
    const IndicatorSeries absent{u"SMA 2"_s,   PlotStyle::Line,   IndicatorKind::Overlay,
                                 u"#4FC3F7"_s, {std::nullopt, 1}, {}};
    IndicatorSeries zero = absent;
    // Writing 0 makes the entry present, so the values go from {absent, 1} to {0, 1}; nothing else
    // in the series changes.
    zero.values[0] = 0;
    IndicatorSeries nan = absent;
    nan.values[0] = std::numeric_limits<double>::quiet_NaN();
    EXPECT_NE(absent, zero);
    EXPECT_NE(absent, nan);
    EXPECT_NE(qHash(absent), qHash(zero));
    // The second absent series equals the first and is dropped, which leaves two of the three.
    EXPECT_EQ(QSet<IndicatorSeries>({absent, zero, absent}).size(), 2);
}

TEST(ChartIndicators, EmptyUntilSomethingIsPlaced)
{
    ChartIndicators chart;
    EXPECT_TRUE(chart.isEmpty());
    // A default-constructed meta is enough: being placed depends on presence, not on content.
    chart.volumeProfile = VolumeProfileMeta{};
    EXPECT_FALSE(chart.isEmpty());
    EXPECT_NE(chart, ChartIndicators{});
    EXPECT_NE(qHash(chart), qHash(ChartIndicators{}));
}

} // namespace
