// Hostile plug-ins against both runners: nothing a script does may hang, crash or corrupt
// the program. The cases the deadline ends must also answer within the half-second limit
// plus a margin (those suites carry the "slow" label).
#include "core/indicators/plugins/plugin_execution.h"
#include "core/indicators/plugins/plugin_indicator.h"

#include "plugin_test_support.h"
#include "qt_printers.h"

#include <QElapsedTimer>
#include <QScopeGuard>

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <future>
#include <mutex>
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

// Runs `script` as plug-in `id` over a few candles, with the time limit `limit`. The runner
// enforces the deadline; the tests only check what comes back, so a loaded machine cannot fail
// them.
QList<IndicatorSeries> compute(const QString &id, const QString &script, PluginRunnerPtr runner,
                               std::chrono::milliseconds limit = generousLimit)
{
    const PluginIndicator plugin(scriptManifest(id), script, {}, std::move(runner), limit);
    return plugin.compute(pluginCandles(5));
}

QList<IndicatorSeries> compute(const QString &id, const QString &script, Runner runner,
                               std::chrono::milliseconds limit = generousLimit)
{
    return compute(id, script, makeRunner(runner), limit);
}

const QString ordinary = u"function compute(c) { return {series: [{values: c.closes}]}; }"_s;

// Waits (bounded) until no run of `id` is left, so cases do not block each other.
void waitUntilIdle(const QString &id)
{
    QElapsedTimer timer;
    timer.start();
    while (PluginExecution::isInFlight(id) && timer.elapsed() < 5000)
        std::this_thread::sleep_for(5ms);
    EXPECT_FALSE(PluginExecution::isInFlight(id)) << id.toStdString();
}

// Runs the hostile script with the time limit `limit`, then an ordinary one, which must work.
void checkHostile(const Hostile &hostile, Runner runner, std::chrono::milliseconds limit)
{
    if (hostile.helperOnly && runner != Runner::Helper)
        GTEST_SKIP() << "an in-process engine cannot survive this; only the helper runs it";
    const QString id =
        u"hostile-%1-%2"_s.arg(QString::fromLatin1(hostile.name), QString::fromStdString(runnerName(runner)));
    const auto series = compute(id, QString::fromUtf16(hostile.script), runner, limit);
    EXPECT_EQ(series.size(), hostile.series);
    waitUntilIdle(id);
    // Still standing: an ordinary plug-in runs afterwards.
    EXPECT_EQ(compute(id, ordinary, runner).size(), 1);
}

std::string caseName(const testing::TestParamInfo<std::tuple<Runner, Hostile>> &param)
{
    return runnerName(std::get<0>(param.param)) + "_" + std::get<1>(param.param).name;
}

// Scripts that end by themselves, most of them failing: they run with a limit no loaded machine
// reaches, so that what comes back is what the script gave.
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
    // Busy for a while, well within its limit.
    {"busy100ms",
     u"function compute(c) { var end = Date.now() + 100; while (Date.now() < end) {} return {series: [{values: "
     u"c.closes}]}; }",
     1},
    {"prototypePollution",
     u"Object.defineProperty(Object.prototype, 'thrown', {get: function () { return 1; }});"
     " Array.prototype.push = function () { while (true) {} };"
     " function compute(c) { return {series: [{values: c.closes}]}; }",
     1},
};

// Scripts that only the program's half-second deadline stops (or, in the helper, its limits).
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
    {"hugeArray",
     u"function compute(c) { var a = new Array(Math.pow(2, 31)).fill(0); return {series: [{values: a}]}; }", 0, true},
    {"growingStrings",
     u"function compute(c) { var s = ['x']; while (true) s.push(s[s.length - 1] + s[s.length - 1]); }", 0, true},
};

class PluginHostile : public testing::TestWithParam<std::tuple<Runner, Hostile>>
{ };

TEST_P(PluginHostile, NeitherHangsNorCrashes)
{
    checkHostile(std::get<1>(GetParam()), std::get<0>(GetParam()), generousLimit);
}

INSTANTIATE_TEST_SUITE_P(Table, PluginHostile,
                         testing::Combine(testing::Values(Runner::InProcess, Runner::Helper),
                                          testing::ValuesIn(quickCases)),
                         caseName);

class PluginHostileSlow : public testing::TestWithParam<std::tuple<Runner, Hostile>>
{ };

TEST_P(PluginHostileSlow, StoppedAtTheDeadline)
{
    checkHostile(std::get<1>(GetParam()), std::get<0>(GetParam()), PluginExecution::timeLimit);
}

INSTANTIATE_TEST_SUITE_P(Table, PluginHostileSlow,
                         testing::Combine(testing::Values(Runner::InProcess, Runner::Helper),
                                          testing::ValuesIn(slowCases)),
                         caseName);

// Hands each run on to `runner` only once let go, so that runs stay in flight for as long as a
// test needs them to, however slow the machine.
class HeldRunner final : public PluginRunner
{
public:
    explicit HeldRunner(PluginRunnerPtr runner) : m_runner(std::move(runner)) { }

    PluginRunOutcome run(const PluginRunRequest &request, PluginDeadline deadline) const override
    {
        {
            std::unique_lock lock(m_mutex);
            ++m_arrived;
            m_changed.notify_all();
            m_changed.wait(lock, [this] { return m_released; });
        }
        return m_runner->run(request, deadline);
    }

    // Whether `count` runs are held at once within `timeout`.
    bool holds(int count, std::chrono::milliseconds timeout) const
    {
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, timeout, [&] { return m_arrived >= count; });
    }

    // Lets every run held go on, and every later one pass.
    void release() const
    {
        const std::lock_guard lock(m_mutex);
        m_released = true;
        m_changed.notify_all();
    }

private:
    PluginRunnerPtr m_runner;
    mutable std::mutex m_mutex;
    mutable std::condition_variable m_changed;
    mutable int m_arrived = 0;
    mutable bool m_released = false;
};

class PluginConcurrency : public testing::TestWithParam<Runner>
{ };

// While a plug-in's run is in flight, another call for it returns with nothing and leaves the run
// alone; the first run is held for as long as that takes.
TEST_P(PluginConcurrency, ASecondCallForTheSameIdReturnsAtOnce)
{
    const QString id = u"same-id-%1"_s.arg(QString::fromStdString(runnerName(GetParam())));
    const auto held = std::make_shared<HeldRunner>(makeRunner(GetParam()));
    QList<IndicatorSeries> first;
    std::future<QList<IndicatorSeries>> second;
    {
        std::thread firstCall([&] { first = compute(id, ordinary, held); });
        const auto letGo = qScopeGuard([&] {
            held->release();
            firstCall.join();
        });
        ASSERT_TRUE(held->holds(1, generousLimit)) << "the first run never started";
        EXPECT_TRUE(PluginExecution::isInFlight(id));

        // Bounded, should it wait for the first run after all.
        second = std::async(std::launch::async, [&] { return compute(id, ordinary, GetParam()); });
        EXPECT_EQ(second.wait_for(generousLimit), std::future_status::ready)
            << "the second call waited for the first run";
    }
    EXPECT_TRUE(second.get().isEmpty());
    EXPECT_EQ(first.size(), 1) << "the first run did not give its series";
    waitUntilIdle(id);
    EXPECT_EQ(compute(id, ordinary, GetParam()).size(), 1);
}

// Two plug-ins in flight at once: one does not wait for the other. Both runs are held until both
// have started, however slow the machine, and then give their series.
TEST_P(PluginConcurrency, DifferentIdsRunInParallel)
{
    const auto held = std::make_shared<HeldRunner>(makeRunner(GetParam()));
    QList<IndicatorSeries> a;
    QList<IndicatorSeries> b;
    std::thread callA([&] { a = compute(u"parallel-a"_s, ordinary, held); });
    std::thread callB([&] { b = compute(u"parallel-b"_s, ordinary, held); });
    const bool together = held->holds(2, generousLimit);
    held->release();
    callA.join();
    callB.join();
    EXPECT_TRUE(together) << "the second plug-in waited for the first";
    EXPECT_EQ(a.size(), 1);
    EXPECT_EQ(b.size(), 1);
}

INSTANTIATE_TEST_SUITE_P(Runners, PluginConcurrency, testing::Values(Runner::InProcess, Runner::Helper),
                         [](const testing::TestParamInfo<Runner> &param) { return runnerName(param.param); });

} // namespace
