// List operations on the selection: which list applies, which built-ins it makes, and how
// discovered plug-ins join it.
#include "core/indicators/indicator_resolver.h"

#include "qt_printers.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Checks the resolver as plain functions from lists to lists, with no storage and no engine
// involved. One step picks the list that applies to a symbol, another turns its enabled entries
// into indicator objects, and a third adds newly found plug-in ids. Order and duplicates in the
// input are carried through to the output.
TEST(IndicatorResolver, ASymbolsOwnListWinsOverTheGlobalOne)
{
    const QList<IndicatorConfig> global{{u"ema"_s, true, {}}};
    const QList<IndicatorConfig> btc{{u"rsi"_s, true, {{u"period"_s, 7}}}};
    const QHash<QString, QList<IndicatorConfig>> perSymbol{{u"BTC"_s, btc}};
    EXPECT_EQ(IndicatorResolver::resolved(global, perSymbol, u"BTC"_s), btc);
    // Symbols match by exact case, so btc misses the BTC entry and falls back to the global list.
    EXPECT_EQ(IndicatorResolver::resolved(global, perSymbol, u"btc"_s), global);
    EXPECT_EQ(IndicatorResolver::resolved(global, {}, u"BTC"_s), global);
}

TEST(IndicatorResolver, InstantiatesEnabledBuiltinsInOrderAndSkipsTheRest)
{
    // Three entries are skipped: sma is disabled, my.plugin is not a built-in, and EMA differs
    // from ema in case. The second rsi is not merged with the first, which leaves three objects.
    const QList<IndicatorConfig> configs{
        {u"rsi"_s, true, {{u"period"_s, 7}}},
        {u"sma"_s, false, {}},
        {u"my.plugin"_s, true, {}},
        {u"EMA"_s, true, {}},
        {u"ema"_s, true, {}},
        {u"rsi"_s, true, {}},
    };
    const QList<IndicatorPtr> made = IndicatorResolver::instantiateBuiltins(configs);
    ASSERT_EQ(made.size(), 3);
    EXPECT_EQ(made.at(0)->id(), u"rsi"_s);
    EXPECT_EQ(made.at(0)->pInt(u"period"_s, 14), 7);
    EXPECT_EQ(made.at(1)->id(), u"ema"_s);
    EXPECT_EQ(made.at(2)->id(), u"rsi"_s);
    // No period is stored for this one, so pInt returns the fallback 14; the first rsi's 7 does
    // not leak into it.
    EXPECT_EQ(made.at(2)->pInt(u"period"_s, 14), 14);
}

TEST(IndicatorResolver, MergingAppendsNewPluginsDisabled)
{
    const QList<IndicatorConfig> configs{{u"ema"_s, true, {}}, {u"known"_s, true, {{u"k"_s, 1}}}};
    // An id already listed changes nothing, neither its enabled state nor its parameters.
    EXPECT_EQ(IndicatorResolver::merging(configs, {u"known"_s}), configs);
    // Checked against the incoming list only, so a repeated new id is appended twice.
    const QList<IndicatorConfig> expected{configs.at(0), configs.at(1), {u"new"_s, false, {}}, {u"new"_s, false, {}}};
    EXPECT_EQ(IndicatorResolver::merging(configs, {u"new"_s, u"known"_s, u"new"_s}), expected);
}

} // namespace
