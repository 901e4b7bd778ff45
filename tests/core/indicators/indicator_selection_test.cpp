// The stored selection: reading, writing, and the edits the chart and the importer make.
#include "core/indicators/indicator_selection.h"

#include "qt_printers.h"
#include "temp_suite.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Covers loading and storing the selection in a temporary preferences suite, and then the edits,
// which take a list and return a changed copy without touching storage. A caller therefore has to
// store the result of an edit itself. Reads are forgiving at two levels: a bad element is dropped
// from the list, while a value that is no list at all gives way to the defaults.
TEST(IndicatorSelection, NothingStoredReadsAsTheDefaults)
{
    TempSuite temp;
    EXPECT_EQ(IndicatorSelection::load(temp.suite()), DEFAULT_CHART_INDICATORS());
}

TEST(IndicatorSelection, WritesAndReadsTheWholeList)
{
    TempSuite temp;
    const QList<IndicatorConfig> configs{{u"macd"_s, true, {{u"fast"_s, 5}}}, {u"my.plugin"_s, false, {}}};
    IndicatorSelection::store(configs, temp.suite());
    // Reads through a reopened suite, so the comparison does not rest on the object that was
    // written to.
    EXPECT_EQ(IndicatorSelection::load(temp.reopen()), configs);
}

TEST(IndicatorSelection, AnUndecodableEntryIsDroppedAndTheOthersKeepTheirOrder)
{
    TempSuite temp;
    // Two of the four elements fail in different ways: ema lacks its params, and 17 is not text at
    // all.
    temp.suite().set(QVariantList{uR"({"enabled":true,"id":"rsi","params":{"period":7}})"_s,
                                  uR"({"enabled":true,"id":"ema"})"_s, 17,
                                  uR"({"enabled":false,"id":"sma","params":{}})"_s},
                     u"fennerwhiskIndicatorsGlobal"_s);
    const QList<IndicatorConfig> expected{{u"rsi"_s, true, {{u"period"_s, 7}}}, {u"sma"_s, false, {}}};
    EXPECT_EQ(IndicatorSelection::load(temp.reopen()), expected);
}

TEST(IndicatorSelection, GarbageStoredReadsAsTheDefaultsAndIsLeftAlone)
{
    TempSuite temp;
    temp.suite().set(u"not a list"_s, u"fennerwhiskIndicatorsGlobal"_s);
    EXPECT_EQ(IndicatorSelection::load(temp.suite()), DEFAULT_CHART_INDICATORS());
    // Loading only falls back in memory; the stored string must survive it.
    EXPECT_EQ(temp.reopen().object(u"fennerwhiskIndicatorsGlobal"_s), QVariant(u"not a list"_s));
}

TEST(IndicatorSelection, ToggleFlipsTheFirstEntryOrAppendsAnEnabledOne)
{
    // Two entries share the id rsi. Only the first may flip, and its period of 7 has to stay.
    const QList<IndicatorConfig> configs{{u"rsi"_s, false, {{u"period"_s, 7}}}, {u"rsi"_s, false, {}}};
    const QList<IndicatorConfig> flipped = IndicatorSelection::toggled(configs, u"rsi"_s);
    EXPECT_EQ(flipped, (QList<IndicatorConfig>{{u"rsi"_s, true, {{u"period"_s, 7}}}, {u"rsi"_s, false, {}}}));
    EXPECT_TRUE(IndicatorSelection::isEnabled(flipped, u"rsi"_s));
    // A second toggle restores the original list, so the operation undoes itself for an id already
    // present.
    EXPECT_EQ(IndicatorSelection::toggled(flipped, u"rsi"_s), configs);
    const QList<IndicatorConfig> added = IndicatorSelection::toggled(configs, u"x"_s);
    EXPECT_EQ(added.constLast(), (IndicatorConfig{u"x"_s, true, {}}));
    // An id that is not in the list counts as disabled.
    EXPECT_FALSE(IndicatorSelection::isEnabled(configs, u"x"_s));
}

TEST(IndicatorSelection, EnablingKeepsParametersAndAddsNoSecondEntry)
{
    const QList<IndicatorConfig> configs{{u"my.plugin"_s, false, {{u"len"_s, 3}}}};
    const QList<IndicatorConfig> once = IndicatorSelection::enabling(configs, u"my.plugin"_s);
    EXPECT_EQ(once, (QList<IndicatorConfig>{{u"my.plugin"_s, true, {{u"len"_s, 3}}}}));
    // Enabling twice equals enabling once, unlike toggling, which would switch the entry off
    // again.
    EXPECT_EQ(IndicatorSelection::enabling(once, u"my.plugin"_s), once);
    EXPECT_EQ(IndicatorSelection::enabling({}, u"new"_s), (QList<IndicatorConfig>{{u"new"_s, true, {}}}));
}

} // namespace
