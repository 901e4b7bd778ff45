// The plug-in script contract, through the in-process runner: what a script is given, how
// its answer becomes chart series, and what it can reach.
#include "core/indicators/plugins/plugin_execution.h"
#include "core/indicators/plugins/plugin_indicator.h"
#include "core/indicators/plugins/plugin_script.h"

#include "plugin_test_support.h"
#include "qt_printers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace Qt::StringLiterals;

namespace {

// What the chart gets of `script`. The contract is the point here, not the time limit.
QList<IndicatorSeries> runScript(const QString &script, qsizetype candles = 5, IndicatorParams params = {},
                                 PluginManifest manifest = scriptManifest(u"contract"_s))
{
    // The answer is read from PluginIndicator::compute, so tests see series after every fallback
    // and cut, not the raw object a script returned.
    const PluginIndicator plugin(std::move(manifest), script, std::move(params), inProcessRunner(), generousLimit);
    // The candle count matters to every script here: a series survives only with one value per
    // candle, so scripts echo c.closes or build an array of just that length.
    return plugin.compute(pluginCandles(candles));
}

// Builds a column in which every entry is present, so comparing against it also fails when the
// chart got an absent entry where a number belongs.
IndicatorValues present(std::initializer_list<double> values)
{
    IndicatorValues out;
    for (const double v : values)
        out.append(v);
    return out;
}

// Hands each column back as its own series, so the expected lists also show how the test candles
// are made: candle i opens at i + 0.5, has its high at i + 2, its low at i, closes at i + 1 and
// has volume 10 × i. Times rise by 60 per candle, in seconds rather than the milliseconds of a
// JavaScript Date.
TEST(PluginScript, SeesSixCandleColumnsOldestFirst)
{
    const auto series = runScript(u"function compute(c) { return {series: [{values: c.opens}, {values: c.highs},"
                                  "{values: c.lows}, {values: c.closes}, {values: c.volumes}, {values: c.times}]}; }"_s,
                                  3);
    ASSERT_EQ(series.size(), 6);
    EXPECT_EQ(series[0].values, present({0.5, 1.5, 2.5}));
    EXPECT_EQ(series[1].values, present({2, 3, 4}));
    EXPECT_EQ(series[2].values, present({0, 1, 2}));
    EXPECT_EQ(series[3].values, present({1, 2, 3}));
    EXPECT_EQ(series[4].values, present({0, 10, 20}));
    EXPECT_EQ(series[5].values, present({1'700'000'000, 1'700'000'060, 1'700'000'120}));
}

// Array.isArray is false for typed arrays, so handing columns over as Float64Array would fail here
// even though map and length work on them too.
TEST(PluginScript, TheCandleColumnsAreArrays)
{
    // A script can only answer through its series, so the verdict travels as the series name; the
    // closes go along merely to keep the series from being dropped.
    const auto series = runScript(
        u"function compute(c) { var ok = Array.isArray(c.closes) && c.closes.map(function (x) { return x; }).length"
        " === c.closes.length; return {series: [{name: String(ok), values: c.closes}]}; }"_s);
    ASSERT_EQ(series.size(), 1);
    EXPECT_EQ(series[0].name, u"true"_s);
}

// One row of the parameter table: what the user has stored, and the object the script must then
// receive.
struct ParamsCase
{
    const char *name;
    IndicatorParams stored;
    const char16_t *expected; // JSON of the object the script sees
};

class PluginScriptParams : public testing::TestWithParam<ParamsCase>
{ };

// JSON.stringify writes string keys in the order they were added, so each expected text fixes the
// order of the parameters as well as their values.
TEST_P(PluginScriptParams, DefaultsThenStoredValues)
{
    PluginManifest manifest = scriptManifest(u"params"_s);
    // The last member of each entry is its default: 14, none and 2.5. A parameter without one is
    // left out of the object altogether, not passed as null or 0.
    manifest.params = QList<PluginManifest::Param>{
        {u"period"_s, {}, 2.0, 50.0, {}, 14.0}, {u"noDefault"_s, {}, {}, {}, {}, {}}, {u"mult"_s, {}, {}, {}, {}, 2.5}};
    const auto series = runScript(u"function compute(c, p) { return {series: [{name: JSON.stringify(p), "
                                  "values: c.closes}]}; }"_s,
                                  2, GetParam().stored, manifest);
    ASSERT_EQ(series.size(), 1);
    EXPECT_EQ(series[0].name, QString::fromUtf16(GetParam().expected));
}

// Defaults go in first, in declared order, and a stored value for one of them keeps its place.
// Keys new to the object follow after: noDefault lands behind mult although it is declared before
// it, and alpha comes before zeta although the store lists zeta first.
INSTANTIATE_TEST_SUITE_P(
    Table, PluginScriptParams,
    testing::Values(
        ParamsCase{"defaultsOnly", {}, uR"({"period":14,"mult":2.5})"},
        ParamsCase{"storedReplacesInPlace", {{u"period"_s, 20}}, uR"({"period":20,"mult":2.5})"},
        ParamsCase{"undeclaredDefaultSetByStore", {{u"noDefault"_s, 3}}, uR"({"period":14,"mult":2.5,"noDefault":3})"},
        ParamsCase{
            "unknownKeysPassed", {{u"zeta"_s, 1}, {u"alpha"_s, 7}}, uR"({"period":14,"mult":2.5,"alpha":7,"zeta":1})"}),
    [](const testing::TestParamInfo<ParamsCase> &param) { return std::string(param.param.name); });

// JavaScript's own conversion would turn '12' into 12, and true into 1; here anything that is not
// already a finite number becomes an absent entry. The series itself stays, because its ten
// entries still match the ten candles.
TEST(PluginScript, EntriesAreAbsentUnlessFiniteNumbers)
{
    const auto series = runScript(u"function compute(c) { return {series: [{values: "
                                  "[NaN, Infinity, -Infinity, null, '12', true, {}, undefined, 12, -0.5]}]}; }"_s,
                                  10);
    ASSERT_EQ(series.size(), 1);
    // The first eight script entries are the unusable ones, in the order written; only 12 and -0.5
    // follow as numbers.
    IndicatorValues expected(8, std::nullopt);
    expected.append(12);
    expected.append(-0.5);
    EXPECT_EQ(series[0].values, expected);
}

// The cut to eight comes before the length check. S1 has one value for five candles and is
// dropped, yet it has used up a place, so S8 does not move up to fill it. Checking first and
// cutting afterwards would let S8 in.
TEST(PluginScript, OnlyTheFirstEightElementsCountDroppedOnesIncluded)
{
    // Ten series, the second one too short: seven of the first eight remain.
    const auto series =
        runScript(u"function compute(c) { var s = []; for (var i = 0; i < 10; i++)"
                  " s.push({name: 'S' + i, values: i === 1 ? [1] : c.closes}); return {series: s}; }"_s);
    QStringList names;
    for (const auto &one : series)
        names.append(one.name);
    EXPECT_EQ(names, (QStringList{u"S0"_s, u"S2"_s, u"S3"_s, u"S4"_s, u"S5"_s, u"S6"_s, u"S7"_s}));
}

// One row of the fallback table: a fragment of script text and the series attributes it must lead
// to.
struct FallbackCase
{
    const char *name;
    // Spliced in right before the values member, so any text that is not empty must end with a
    // comma or the script will not parse.
    const char16_t *member; // the series object's members besides values
    const char16_t *expectedName;
    const char16_t *expectedColor;
    IndicatorKind expectedKind;
    PlotStyle expectedStyle;
};

class PluginScriptFallbacks : public testing::TestWithParam<FallbackCase>
{ };

// The manifest says subpane, so a kind that falls back shows as Subpane and can be told from the
// overlay that the "given" row asks for.
TEST_P(PluginScriptFallbacks, MissingOrUnusableMembersTakeDefaults)
{
    const QString script = u"function compute(c) { return {series: [{%1 values: c.closes}]}; }"_s.arg(
        QString::fromUtf16(GetParam().member));
    const auto series = runScript(script, 2, {}, scriptManifest(u"fallbacks"_s, u"subpane"_s));
    ASSERT_EQ(series.size(), 1);
    EXPECT_EQ(series[0].name, QString::fromUtf16(GetParam().expectedName));
    EXPECT_EQ(series[0].colorHint, QString::fromUtf16(GetParam().expectedColor));
    EXPECT_EQ(series[0].kind, GetParam().expectedKind);
    EXPECT_EQ(series[0].style, GetParam().expectedStyle);
    // Holds for the row with style 'histogram' too: asking for that style does not fill in
    // histogramMeta.
    EXPECT_FALSE(series[0].histogramMeta);
}

// Kind and style are matched exactly, so 'Overlay' with a capital counts as unknown. Values of
// another type are not turned into text: name 5 gives the default name, not "5". A color is not
// checked for sense, only cut to 16 characters, which leaves "rgba(255, 255, 2" of the long one.
INSTANTIATE_TEST_SUITE_P(
    Table, PluginScriptFallbacks,
    testing::Values(FallbackCase{"nothing", u"", u"Plugin", u"#9E9E9E", IndicatorKind::Subpane, PlotStyle::Line},
                    FallbackCase{"given", u"name: 'Mine', color: 'red', kind: 'overlay', style: 'histogram',", u"Mine",
                                 u"red", IndicatorKind::Overlay, PlotStyle::Histogram},
                    FallbackCase{"unknownTexts", u"kind: 'Overlay', style: 'dots',", u"Plugin", u"#9E9E9E",
                                 IndicatorKind::Subpane, PlotStyle::Line},
                    FallbackCase{"notStrings", u"name: 5, color: {}, kind: 1, style: null,", u"Plugin", u"#9E9E9E",
                                 IndicatorKind::Subpane, PlotStyle::Line},
                    FallbackCase{"longColor", u"color: 'rgba(255, 255, 255, 0.5)',", u"Plugin", u"rgba(255, 255, 2",
                                 IndicatorKind::Subpane, PlotStyle::Line}),
    [](const testing::TestParamInfo<FallbackCase> &param) { return std::string(param.param.name); });

TEST(PluginScript, NamesAreCutToSixtyFourCharactersAsTheUserSeesThem)
{
    // Joining 101 empty slots puts an x between each two, so the script's name is 100 characters
    // long before the cut.
    const auto plain = runScript(u"function compute(c) { return {series: [{name: new Array(101).join('x'),"
                                 " values: c.closes}]}; }"_s);
    ASSERT_EQ(plain.size(), 1);
    EXPECT_EQ(plain[0].name, QString(64, u'x'));

    // A family emoji is one character of seven UTF-16 units; none may be split.
    const QString family = u"\U0001F468\u200D\U0001F469\u200D\U0001F467"_s;
    // 70 copies go in and 64 whole ones must come out. A cut counted in UTF-16 units or code
    // points would keep far fewer and could end inside a family.
    const auto emoji = runScript(u"function compute(c) { var f = '%1'; var s = ''; for (var i = 0; i < 70; i++) s += f;"
                                 " return {series: [{name: s, values: c.closes}]}; }"_s.arg(family));
    ASSERT_EQ(emoji.size(), 1);
    EXPECT_EQ(emoji[0].name, family.repeated(64));
}

// Calls the cutting function directly, with input that is awkward to produce through a script.
TEST(PluginScript, GraphemeCutHandlesTextAlreadyCutMidPair)
{
    EXPECT_EQ(firstGraphemes(u"ab"_s, 64), u"ab"_s);
    // The e and its combining accent are two code points but one visible character, so a limit of
    // 1 keeps both and drops only the x.
    EXPECT_EQ(firstGraphemes(u"e\u0301x"_s, 1), u"e\u0301"_s);
    // A high surrogate with no low one after it is not a character. It is removed although the
    // text is well below the limit of 64, so length alone must not skip the check.
    const QString halfPair = u"a"_s + QChar(0xD83D);
    EXPECT_EQ(firstGraphemes(halfPair, 64), u"a"_s);
}

class PluginScriptGivesNothing : public testing::TestWithParam<const char16_t *>
{ };

// Each failure has to end as an empty list, whether it happens at load, in the call or while the
// answer is read.
TEST_P(PluginScriptGivesNothing, ForThisScript)
{
    EXPECT_TRUE(runScript(QString::fromUtf16(GetParam())).isEmpty());
}

// The rows go from no callable compute, through an error at load, to answers of the wrong shape.
// An object with a length and a 0 key looks like an array but is not taken for one. In the last
// row the array is fine and each of its elements is unusable.
INSTANTIATE_TEST_SUITE_P(
    Table, PluginScriptGivesNothing,
    testing::Values(u"var notCompute = 1;", u"var compute = null;", u"var compute = 5;", u"throw new Error('load');",
                    u"function compute(c) { return {values: c.closes}; }",
                    u"function compute(c) { return {series: 5}; }",
                    u"function compute(c) { return {series: {0: {values: c.closes}, length: 1}}; }",
                    u"function compute(c) { return null; }", u"function compute(c) { return 'series'; }",
                    u"function compute(c) { return {series: [5, null, {values: 5}, {}]}; }"));

// Strict code run through eval keeps its function declarations to itself, so a source evaluated
// that way would leave no global compute. The second script relies on top-level this being the
// global object.
TEST(PluginScript, StrictScriptsStillDefineAGlobalCompute)
{
    EXPECT_EQ(runScript(u"'use strict';\nfunction compute(c) { return {series: [{values: c.closes}]}; }"_s).size(), 1);
    EXPECT_EQ(runScript(u"this.compute = function (c) { return {series: [{values: c.closes}]}; };"_s).size(), 1);
}

// With no candles the answer is empty at once, and nothing is left registered as in flight under
// the plug-in's id.
TEST(PluginScript, NoCandlesMeansNoRun)
{
    const PluginIndicator plugin(scriptManifest(u"empty"_s), u"function compute(c) { return {series: []}; }"_s, {},
                                 inProcessRunner());
    EXPECT_TRUE(plugin.compute({}).isEmpty());
    EXPECT_FALSE(PluginExecution::isInFlight(u"empty"_s));
}

// In a non-strict function called without a receiver, this is the global object, so g[n] looks
// each name up as a global, and a missing one reads as undefined instead of throwing. Names that
// are found are joined into the series name, so a failure lists them.
TEST(PluginScript, ReachesNothingBeyondTheContract)
{
    // Everything a bare engine would offer beyond the language, and host objects generally.
    const auto series = runScript(
        u"function compute(c) { var g = this; var names = ['Qt', 'print', 'console', 'gc', 'qsTr', 'QT_TR_NOOP',"
        " 'XMLHttpRequest', 'require', 'importScripts', 'URL', 'URLSearchParams', 'Atomics', 'SharedArrayBuffer',"
        " 'WebAssembly', 'fetch', 'process', 'load', 'readFile'];"
        " var found = names.filter(function (n) { return typeof g[n] !== 'undefined'; });"
        " return {series: [{name: found.join(',') || 'none', values: c.closes}]}; }"_s);
    ASSERT_EQ(series.size(), 1);
    EXPECT_EQ(series[0].name, u"none"_s);
}

// Declaring a var again keeps the value it already has, so an engine reused for the second run
// would answer "run 2".
TEST(PluginScript, EachRunStartsFromAFreshEngine)
{
    const QString script = u"var runs = (typeof runs === 'number' ? runs : 0) + 1;"
                           " function compute(c) { return {series: [{name: 'run ' + runs, values: c.closes}]}; }"_s;
    for (int i = 0; i < 2; ++i) {
        const auto series = runScript(script);
        ASSERT_EQ(series.size(), 1);
        EXPECT_EQ(series[0].name, u"run 1"_s);
    }
}

TEST(PluginScript, ReportsScriptErrorsWithTheirLine)
{
    // Calls PluginScript::run directly, because the error text is part of its outcome while
    // compute hands back only the series.
    PluginRunRequest request;
    request.scriptName = u"broken.js"_s;
    // One candle is enough; the chained assignment keeps all six columns the same length.
    request.closes = request.opens = request.highs = request.lows = request.volumes = request.times = {1.0};
    // A point in time rather than a duration, so both runs below share the one allowance.
    const auto deadline = PluginClock::now() + generousLimit;

    // Fails while the source is being loaded, before any compute is looked up. Lines count from 1
    // in the plug-in's own text, so code put in front of it would shift the 3.
    request.source = u"var a = 1;\nvar b = 2;\nundefinedThing();\n"_s;
    EXPECT_TRUE(PluginScript::run(request, deadline).error.startsWith(u"broken.js:3: ReferenceError"_s));

    request.source = u"function compute(c) {\n  return c.nothing.here;\n}"_s;
    const PluginRunOutcome outcome = PluginScript::run(request, deadline);
    EXPECT_TRUE(outcome.series.isEmpty());
    EXPECT_TRUE(outcome.error.startsWith(u"broken.js:2: TypeError"_s)) << outcome.error.toStdString();
}

} // namespace
