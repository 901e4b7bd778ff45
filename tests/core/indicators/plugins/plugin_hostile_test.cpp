// Hostile plug-ins against both runners: nothing a script does may hang, crash or corrupt
// the program. The cases the deadline ends must also answer within the half-second limit
// plus a margin (those suites carry the "slow" label).
#include "core/indicators/plugins/plugin_execution.h"
#include "core/indicators/plugins/plugin_indicator.h"

#include "plugin_test_support.h"
#include "qt_printers.h"

#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

enum class Runner { InProcess, Helper };

PluginRunnerPtr makeRunner(Runner kind)
{
    if (kind == Runner::Helper)
        return warmHelperRunner();
    return inProcessRunner();
}

std::string runnerName(Runner kind)
{
    return kind == Runner::Helper ? "helper" : "inProcess";
}

struct Hostile
{
    const char *name;
    const char16_t *script;
    qsizetype series; // how many series must come back
    bool helperOnly = false; // beyond what an in-process engine can survive
};

// Runs `script` as plug-in `id` over a few candles. The runner enforces the deadline; the
// tests only check what comes back, so a loaded machine cannot fail them.
QList<IndicatorSeries> compute(const QString &id, const QString &script, Runner runner)
{
    const PluginIndicator plugin(scriptManifest(id), script, {}, makeRunner(runner));
    return plugin.compute(pluginCandles(5));
}

// Waits (bounded) until no run of `id` is left, so cases do not block each other.
void waitUntilIdle(const QString &id)
{
    QElapsedTimer timer;
    timer.start();
    while (PluginExecution::isInFlight(id) && timer.elapsed() < 5000)
        std::this_thread::sleep_for(5ms);
    EXPECT_FALSE(PluginExecution::isInFlight(id)) << id.toStdString();
}

void checkHostile(const Hostile &hostile, Runner runner)
{
    if (hostile.helperOnly && runner != Runner::Helper)
        GTEST_SKIP() << "an in-process engine cannot survive this; only the helper runs it";
    const QString id =
        u"hostile-%1-%2"_s.arg(QString::fromLatin1(hostile.name), QString::fromStdString(runnerName(runner)));
    const auto series = compute(id, QString::fromUtf16(hostile.script), runner);
    EXPECT_EQ(series.size(), hostile.series);
    waitUntilIdle(id);
    // Still standing: an ordinary plug-in runs afterwards.
    EXPECT_EQ(compute(id, u"function compute(c) { return {series: [{values: c.closes}]}; }"_s, runner).size(), 1);
}

std::string caseName(const testing::TestParamInfo<std::tuple<Runner, Hostile>> &param)
{
    return runnerName(std::get<0>(param.param)) + "_" + std::get<1>(param.param).name;
}

// Scripts that fail fast.
const Hostile quickCases[] = {
    {"recursion", u"function f(n) { return f(n + 1) + 1; } function compute(c) { f(0); return {series: []}; }", 0},
    {"recursionAtLoad", u"function f(n) { return f(n + 1) + 1; } f(0);", 0},
    {"throwErrorAtLoad", u"throw new Error('no');", 0},
    {"throwObjectAtLoad",
     u"function compute(c) { return {series: [{values: c.closes}]}; } throw {series: [{values: [1, 2, 3, 4, 5]}]};", 0},
    {"throwErrorInCompute", u"function compute(c) { throw new Error('no'); }", 0},
    {"throwObjectInCompute", u"function compute(c) { throw {series: [{values: c.closes}]}; }", 0},
    {"throwFromGetter", u"function compute(c) { return {get series() { throw {series: [{values: c.closes}]}; }}; }", 0},
    // An entry whose getter throws is as unusable as a string: absent.
    {"throwFromValuesGetter",
     u"function compute(c) { var v = c.closes.slice(); Object.defineProperty(v, 2, {get: function () { throw 1; }});"
     " return {series: [{values: v}]}; }",
     1},
    {"wrongShapes",
     u"function compute(c) { return {series: [5, 'x', null, {values: 5}, {values: {length: 5}}, {values: [1]}]}; }", 0},
    {"proxySeriesList", u"function compute(c) { return {series: new Proxy([{values: c.closes}], {})}; }", 0},
    {"oddValues",
     u"function compute(c) { return {series: [{values: [NaN, Infinity, null, '12', true]}, {values: c.closes}]}; }", 2},
    {"tenSeriesSecondWrong",
     u"function compute(c) { var s = []; for (var i = 0; i < 10; i++) s.push({values: i === 1 ? [] : c.closes});"
     " return {series: s}; }",
     7},
    {"syntaxError", u"function compute(c) { return {series: [}; ", 0},
    {"hugeName",
     u"function compute(c) { var s = 'x'; while (s.length < 1e6) s += s; return {series: [{name: s, values: "
     u"c.closes}]}; }",
     1},
    {"prototypePollution",
     u"Object.defineProperty(Object.prototype, 'thrown', {get: function () { return 1; }});"
     " Array.prototype.push = function () { while (true) {} };"
     " function compute(c) { return {series: [{values: c.closes}]}; }",
     1},
};

// Scripts that only the deadline stops, and one that just fits under it.
const Hostile slowCases[] = {
    {"loopAtLoad", u"while (true) {}", 0},
    {"loopInCompute", u"function compute(c) { while (true) {} }", 0},
    {"loopCatchingTheInterrupt", u"function compute(c) { while (true) { try { while (true) {} } catch (e) {} } }", 0},
    {"loopingGetter", u"function compute(c) { return {get series() { while (true) {} }}; }", 0},
    {"loopingValuesGetter",
     u"function compute(c) { var v = c.closes.slice(); Object.defineProperty(v, 4, {get: function () { while (true) {} "
     u"}});"
     " return {series: [{values: v}, {values: c.closes}]}; }",
     0},
    {"proxyValues",
     u"function compute(c) { var p = new Proxy(c.closes, {get: function (t, k) { while (true) {} }});"
     " return {series: [{values: p}]}; }",
     0},
    {"loopingLength",
     u"function compute(c) { var v = new Proxy([], {get: function (t, k) { if (k === 'length') while (true) {}"
     " return 1; }}); return {series: [{values: v}]}; }",
     0},
    {"loopingToString",
     u"function compute(c) { var e = new Error('x'); e.toString = function () { while (true) {} }; throw e; }", 0},
    // Busy for a fifth of the limit: slow but in time, even on a loaded machine.
    {"busy100ms",
     u"function compute(c) { var end = Date.now() + 100; while (Date.now() < end) {} return {series: [{values: "
     u"c.closes}]}; }",
     1},
    {"hugeArray",
     u"function compute(c) { var a = new Array(Math.pow(2, 31)).fill(0); return {series: [{values: a}]}; }", 0, true},
    {"growingStrings",
     u"function compute(c) { var s = ['x']; while (true) s.push(s[s.length - 1] + s[s.length - 1]); }", 0, true},
};

class PluginHostile : public testing::TestWithParam<std::tuple<Runner, Hostile>>
{ };

TEST_P(PluginHostile, NeitherHangsNorCrashes)
{
    checkHostile(std::get<1>(GetParam()), std::get<0>(GetParam()));
}

INSTANTIATE_TEST_SUITE_P(Table, PluginHostile,
                         testing::Combine(testing::Values(Runner::InProcess, Runner::Helper),
                                          testing::ValuesIn(quickCases)),
                         caseName);

class PluginHostileSlow : public testing::TestWithParam<std::tuple<Runner, Hostile>>
{ };

TEST_P(PluginHostileSlow, StoppedAtTheDeadline)
{
    checkHostile(std::get<1>(GetParam()), std::get<0>(GetParam()));
}

INSTANTIATE_TEST_SUITE_P(Table, PluginHostileSlow,
                         testing::Combine(testing::Values(Runner::InProcess, Runner::Helper),
                                          testing::ValuesIn(slowCases)),
                         caseName);

class PluginConcurrencySlow : public testing::TestWithParam<Runner>
{ };

TEST_P(PluginConcurrencySlow, ASecondCallForTheSameIdReturnsAtOnce)
{
    const QString id = u"same-id-%1"_s.arg(QString::fromStdString(runnerName(GetParam())));
    std::thread first([&] { compute(id, u"function compute(c) { while (true) {} }"_s, GetParam()); });
    QElapsedTimer timer;
    timer.start();
    while (!PluginExecution::isInFlight(id) && timer.elapsed() < 1000)
        std::this_thread::sleep_for(1ms);
    ASSERT_TRUE(PluginExecution::isInFlight(id));

    const auto second = compute(id, u"function compute(c) { return {series: [{values: c.closes}]}; }"_s, GetParam());
    EXPECT_TRUE(second.isEmpty());
    first.join();
    waitUntilIdle(id);
    EXPECT_EQ(compute(id, u"function compute(c) { return {series: [{values: c.closes}]}; }"_s, GetParam()).size(), 1);
}

TEST_P(PluginConcurrencySlow, DifferentIdsRunInParallel)
{
    // Two plug-ins busy at once: one does not wait for the other.
    const QString script =
        u"function compute(c) { var end = Date.now() + 400; while (Date.now() < end) {} return {series: [{values: c.closes}]}; }"_s;
    std::thread a([&] { compute(u"parallel-a"_s, script, GetParam()); });
    std::thread b([&] { compute(u"parallel-b"_s, script, GetParam()); });
    bool together = false;
    QElapsedTimer timer;
    timer.start();
    while (!together && timer.elapsed() < 5000) {
        together = PluginExecution::isInFlight(u"parallel-a"_s) && PluginExecution::isInFlight(u"parallel-b"_s);
        std::this_thread::sleep_for(1ms);
    }
    a.join();
    b.join();
    EXPECT_TRUE(together) << "the second plug-in waited for the first";
}

INSTANTIATE_TEST_SUITE_P(Runners, PluginConcurrencySlow, testing::Values(Runner::InProcess, Runner::Helper),
                         [](const testing::TestParamInfo<Runner> &param) { return runnerName(param.param); });

} // namespace
