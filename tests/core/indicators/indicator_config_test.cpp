// The persisted indicator choice: its defaults and its strict stored form.
#include "core/indicators/indicator_config.h"

#include "core/prefs/key.h"

#include "qt_printers.h"
#include "temp_suite.h"

#include <QSet>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Builds indicator configurations by hand and checks them as values, as JSON text and as entries
// of a preferences list. The JSON cases go through the Prefs encoder and decoder, first as a round
// trip and then with malformed text that must decode to nothing. The last case writes raw strings
// into a temporary suite and reads them back through a typed key, so it covers how the list treats
// a bad element.
TEST(DefaultChartIndicators, EmaAndRsiOnTheRestOff)
{
    const QList<IndicatorConfig> expected{
        {u"sma"_s, false, {}}, {u"ema"_s, true, {}},   {u"bollinger"_s, false, {}},  {u"supertrend"_s, false, {}},
        {u"rsi"_s, true, {}},  {u"macd"_s, false, {}}, {u"volprofile"_s, false, {}},
    };
    EXPECT_EQ(DEFAULT_CHART_INDICATORS(), expected);
    // Comparing addresses pins that repeated calls hand out one shared object, not a fresh list
    // per call.
    EXPECT_EQ(&DEFAULT_CHART_INDICATORS(), &DEFAULT_CHART_INDICATORS());
}

TEST(IndicatorConfig, EqualityAndHashingTakeEveryField)
{
    const IndicatorConfig a{u"ema"_s, true, {{u"length"_s, 20}}};
    IndicatorConfig b = a;
    EXPECT_EQ(qHash(a), qHash(b));
    b.params[u"length"_s] = 21;
    EXPECT_NE(a, b);
    // With length 20 in a and 21 in b, the repeated a collapses and two elements remain.
    EXPECT_EQ(QSet<IndicatorConfig>({a, b, a}).size(), 2);
}

TEST(IndicatorConfigJson, WritesAllThreeKeysSorted)
{
    EXPECT_EQ(Prefs::Json::encodeText(IndicatorConfig{u"ema"_s, true, {}}),
              uR"({"enabled":true,"id":"ema","params":{}})"_s);
    // The parameters are given as stddev then length, yet the text must list length first. 20 is
    // written without a decimal point and 2.5 keeps its fraction.
    const IndicatorConfig tuned{u"bollinger"_s, false, {{u"stddev"_s, 2.5}, {u"length"_s, 20}}};
    EXPECT_EQ(Prefs::Json::encodeText(tuned),
              uR"({"enabled":false,"id":"bollinger","params":{"length":20,"stddev":2.5}})"_s);
    EXPECT_EQ(Prefs::Json::decodeText<IndicatorConfig>(*Prefs::Json::encodeText(tuned)), tuned);
}

class IndicatorConfigUnreadable : public testing::TestWithParam<const char16_t *>
{ };

TEST_P(IndicatorConfigUnreadable, GivesNothing)
{
    EXPECT_FALSE(Prefs::Json::decodeText<IndicatorConfig>(QString::fromUtf16(GetParam())));
}

// Each row departs from the accepted form: a missing key, a null, a string where a boolean or a
// number belongs, an array in place of the parameter object, a numeric id, or an array at the top.
// None may be repaired with a default.
INSTANTIATE_TEST_SUITE_P(Table, IndicatorConfigUnreadable,
                         testing::Values(uR"({"id":"ema","enabled":true})", uR"({"id":"ema","params":{}})",
                                         uR"({"enabled":true,"params":{}})",
                                         uR"({"id":"ema","enabled":true,"params":null})",
                                         uR"({"id":"ema","enabled":"true","params":{}})",
                                         uR"({"id":"ema","enabled":true,"params":{"length":"20"}})",
                                         uR"({"id":"ema","enabled":true,"params":[20]})",
                                         uR"({"id":7,"enabled":true,"params":{}})", uR"(["ema",true,{}])"));

TEST(IndicatorConfigStore, ElementMissingParamsIsDroppedTheRestSurvive)
{
    TempSuite temp;
    const Prefs::Key<QList<IndicatorConfig>> key(u"fennerwhiskIndicatorsGlobal"_s, DEFAULT_CHART_INDICATORS(),
                                                 temp.suite());
    temp.suite().set(QVariantList{uR"({"enabled":true,"id":"rsi","params":{"length":7}})"_s,
                                  uR"({"enabled":true,"id":"ema"})"_s,
                                  uR"({"enabled":false,"id":"my.plugin","params":{}})"_s},
                     u"fennerwhiskIndicatorsGlobal"_s);
    // The unknown id my.plugin is kept, since decoding checks the form of an entry and not whether
    // an indicator of that id exists.
    const QList<IndicatorConfig> expected{{u"rsi"_s, true, {{u"length"_s, 7}}}, {u"my.plugin"_s, false, {}}};
    EXPECT_EQ(Prefs::value(temp.reopen(), key), expected);
}

} // namespace
