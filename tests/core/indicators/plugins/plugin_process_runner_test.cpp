// The helper-process runner: the confinement of the child, and what happens when the child
// misbehaves (fake helpers written as shell scripts stand in for a broken helper).
#include "core/indicators/plugins/plugin_process_runner.h"

#include "core/indicators/plugins/plugin_execution.h"

#include "plugin_test_support.h"
#include "qt_printers.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>

#include <unistd.h>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

PluginRunRequest requestOver(qsizetype count, const QString &source)
{
    PluginRunRequest request;
    request.source = source;
    request.scriptName = u"indicator.js"_s;
    for (const Candle &candle : pluginCandles(count)) {
        request.opens.append(candle.o);
        request.highs.append(candle.h);
        request.lows.append(candle.l);
        request.closes.append(candle.c);
        request.volumes.append(candle.v);
        request.times.append(double(candle.t.toSecsSinceEpoch()));
    }
    return request;
}

// The children of this process, running or waiting to be reaped.
QSet<QString> children()
{
    QSet<QString> found;
    const QString self = QString::number(::getpid());
    for (const QString &pid : QDir(u"/proc"_s).entryList(QDir::Dirs)) {
        QFile stat(u"/proc/%1/stat"_s.arg(pid));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        // "pid (name) state ppid ...": the name may hold spaces, so split after its ")".
        const QByteArray line = stat.readAll();
        const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
        if (fields.size() > 1 && fields[1] == self.toLatin1())
            found.insert(pid);
    }
    return found;
}

// Checks that whatever `body` starts is gone, reaped included, once it has ended (children
// of runners that outlive it, such as the shared one's spare, do not count).
template<class Body>
void expectNoChildLeft(Body body)
{
    const QSet<QString> before = children();
    body();
    EXPECT_TRUE(children().subtract(before).isEmpty());
}

class FakeHelper : public testing::Test
{
protected:
    // A helper that runs `shell` (with an empty environment, so absolute paths only), after
    // saying it is ready unless `announce` is false.
    ProcessPluginRunner fake(const QByteArray &shell, bool announce = true)
    {
        const QString path = m_dir.filePath(u"helper-%1"_s.arg(++m_count));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("#!/bin/sh\n" + QByteArray(announce ? "printf '\\006'\n" : "") + shell + "\n");
        file.close();
        file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return ProcessPluginRunner(path);
    }

    QTemporaryDir m_dir;
    int m_count = 0;
};

TEST(ProcessPluginRunner, TheHelperIsConfined)
{
    expectNoChildLeft([] {
        const QSet<QString> before = children();
        const ProcessPluginRunner runner(helperPath());
        ASSERT_TRUE(runner.waitForSpare(10s));
        // The spare waits for its request, limits already in place.
        const QSet<QString> started = children().subtract(before);
        ASSERT_EQ(started.size(), 1);
        const QString proc = u"/proc/"_s + *started.cbegin();
        const auto read = [&](const QString &name) {
            QFile file(proc + u'/' + name);
            return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
        };
        const QString limits = read(u"limits"_s);
        EXPECT_TRUE(limits.contains(QRegularExpression(u"Max address space\\s+536870912\\s+536870912"_s)))
            << limits.toStdString();
        EXPECT_TRUE(limits.contains(QRegularExpression(u"Max cpu time\\s+2\\s+3"_s))) << limits.toStdString();
        EXPECT_TRUE(limits.contains(QRegularExpression(u"Max core file size\\s+0\\s+0"_s))) << limits.toStdString();
        EXPECT_TRUE(read(u"status"_s).contains(QRegularExpression(u"NoNewPrivs:\\s+1"_s)));
        EXPECT_TRUE(read(u"environ"_s).isEmpty());
        // Nothing of ours reached it: besides its standard streams, only what it made itself
        // (the event loop's eventfd), no file, pipe or socket.
        const QDir fds(proc + u"/fd"_s);
        for (const QString &fd : fds.entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)) {
            char target[256] = {};
            const ssize_t size = ::readlink(QFile::encodeName(fds.filePath(fd)).constData(), target, sizeof target - 1);
            if (fd.toInt() > 2) {
                EXPECT_TRUE(size > 0 && QByteArray(target).startsWith("anon_inode:")) << fd.toStdString() << target;
            }
        }
    });
}

TEST(ProcessPluginRunner, AHelperThatCannotConfineItselfDoesNotRun)
{
    // Started by hand with a parent that is not its parent, the real helper refuses to run.
    QProcess helper;
    helper.start(helperPath(), {u"1"_s});
    ASSERT_TRUE(helper.waitForFinished(10'000));
    EXPECT_EQ(helper.exitCode(), 4);
    EXPECT_TRUE(helper.readAllStandardOutput().isEmpty());
}

struct Misbehaviour
{
    const char *name;
    const char *shell;
    const char16_t *message; // the run's message, after the script's name
    bool announce = true;
    // Half a second where the deadline is the point; a reply or a crash must be seen without
    // it, so there a busy machine gets all the time it needs.
    std::chrono::milliseconds limit = generousLimit;
};

constexpr const char16_t *malformed = u"the plugin helper sent a malformed reply";
constexpr const char16_t *crashed = u"the script crashed the plug-in helper";
constexpr const char16_t *timeLimit = u"stopped at the time limit (0.5 s)";

class FakeHelperMisbehavesSlow : public FakeHelper, public testing::WithParamInterface<Misbehaviour>
{ };

TEST_P(FakeHelperMisbehavesSlow, GivesNoSeriesInTimeAndReapsTheChild)
{
    expectNoChildLeft([&] {
        const auto runner = fake(GetParam().shell, GetParam().announce);
        // Enough candles that the request does not fit in a pipe buffer at once.
        const PluginRunRequest request = requestOver(100'000, u"x"_s);
        for (const bool spare : {false, true}) {
            if (spare)
                runner.waitForSpare(2s);
            QElapsedTimer timer;
            timer.start();
            const PluginRunOutcome outcome = runner.run(request, PluginClock::now() + GetParam().limit);
            EXPECT_TRUE(outcome.series.isEmpty());
            EXPECT_EQ(outcome.error, u"indicator.js: "_s + QString::fromUtf16(GetParam().message))
                << (spare ? "spare" : "cold");
            // Ends near the deadline instead of waiting for the helper; the bound is generous so
            // that a loaded machine does not fail it.
            EXPECT_LT(timer.elapsed(), (GetParam().limit + 4500ms).count()) << (spare ? "spare" : "cold");
        }
    });
}

INSTANTIATE_TEST_SUITE_P(
    Table, FakeHelperMisbehavesSlow,
    testing::Values(
        Misbehaviour{"garbage", "/bin/cat > /dev/null; printf 'not cbor at all'", malformed},
        Misbehaviour{"wellFormedButWrong", "/bin/cat > /dev/null; printf '\\241\\146series\\005'", malformed},
        Misbehaviour{"crashes", "/bin/cat > /dev/null; kill -SEGV $$", crashed},
        Misbehaviour{"crashesBeforeReading", "kill -ABRT $$", crashed},
        Misbehaviour{"killedMidAnswer", "/bin/cat > /dev/null; printf '\\241'; kill -KILL $$", crashed},
        Misbehaviour{"exitsWithError", "/bin/cat > /dev/null; exit 3", u"the plug-in helper ended without an answer"},
        Misbehaviour{"floodsItsOutput", "exec /bin/cat /dev/zero", malformed},
        Misbehaviour{"neverReads", "exec /bin/sleep 30", timeLimit, true, 500ms},
        Misbehaviour{"readsButNeverAnswers", "/bin/cat > /dev/null; exec /bin/sleep 30", timeLimit, true, 500ms},
        Misbehaviour{"closesOutputAndLingers", "exec >&-; /bin/cat > /dev/null; exec /bin/sleep 30", timeLimit, true,
                     500ms},
        Misbehaviour{"neverSaysReady", "exec /bin/sleep 30", timeLimit, false, 500ms},
        Misbehaviour{"saysSomethingElse", "printf 'x'; /bin/cat > /dev/null", malformed, false}),
    [](const testing::TestParamInfo<Misbehaviour> &param) { return std::string(param.param.name); });

TEST_F(FakeHelper, AMissingHelperGivesNoSeries)
{
    expectNoChildLeft([&] {
        const ProcessPluginRunner runner(m_dir.filePath(u"no-such-helper"_s));
        EXPECT_FALSE(runner.waitForSpare(100ms));
        EXPECT_TRUE(runner.run(requestOver(3, u""_s), PluginClock::now() + 500ms).series.isEmpty());
    });
}

// Without its helper the program runs no script at all: in its own process a script could
// exhaust the memory or the stack and take the whole program down.
TEST_F(FakeHelper, WithoutTheHelperNoScriptRunsAndTheMessageSaysSo)
{
    const QString notExecutable = m_dir.filePath(u"not-executable"_s);
    writeFile(notExecutable, "#!/bin/sh\n");
    const PluginRunRequest request =
        requestOver(3, u"function compute(c) { return {series: [{values: c.closes}]}; }"_s);
    // The test program has no helper beside it, so the program's own choice is the same.
    for (const PluginRunnerPtr &runner :
         {PluginRunner::forHelper(m_dir.filePath(u"no-such-helper"_s)), PluginRunner::forHelper(notExecutable),
          PluginRunner::forHelper({}), PluginRunner::preferred()}) {
        ASSERT_TRUE(runner);
        EXPECT_EQ(dynamic_cast<const InProcessPluginRunner *>(runner.get()), nullptr);
        const PluginRunOutcome outcome = runner->run(request, PluginClock::now() + 2s);
        EXPECT_TRUE(outcome.series.isEmpty());
        EXPECT_EQ(
            outcome.error,
            u"indicator.js: not run, the plug-in helper fennerwhisk-plugin-runner is missing beside the program"_s);
    }
    EXPECT_NE(dynamic_cast<const ProcessPluginRunner *>(PluginRunner::forHelper(helperPath()).get()), nullptr);
}

TEST(ProcessPluginRunner, TheRealHelperAnswers)
{
    PluginRunOutcome outcome;
    expectNoChildLeft([&] {
        outcome =
            ProcessPluginRunner(helperPath())
                .run(requestOver(4,
                                 u"function compute(c, p) { return {series: [{name: 'n', color: 'c', kind: 'subpane',"
                                 " style: 'marker', values: [c.closes[0], null, p.k, 'x']}]}; }"_s),
                     PluginClock::now() + generousLimit);
    });
    ASSERT_EQ(outcome.series.size(), 1);
    EXPECT_EQ(outcome.series[0].name, u"n"_s);
    EXPECT_EQ(outcome.series[0].kind, u"subpane"_s);
    EXPECT_EQ(outcome.series[0].style, u"marker"_s);
    ASSERT_EQ(outcome.series[0].values.size(), 4);
    EXPECT_EQ(outcome.series[0].values[0], 1);
    EXPECT_TRUE(std::isnan(outcome.series[0].values[1]));
    EXPECT_TRUE(std::isnan(outcome.series[0].values[2])); // p.k is undefined: no such parameter
}

struct RunEnding
{
    const char *name;
    const char16_t *script;
    const char16_t *message; // after the script's name
    // The program's own half second where the limit is the point; a crash needs no deadline
    // to show, so there a busy machine gets all the time it needs to crash.
    std::chrono::milliseconds limit = PluginExecution::timeLimit;
};

class RealHelperEndingSlow : public testing::TestWithParam<RunEnding>
{ };

// What a plug-in's author is told when the helper stops or loses a run: through the
// program's own path, which waits half a second.
TEST_P(RealHelperEndingSlow, TheRunSaysWhatEndedIt)
{
    const auto runner = warmHelperRunner();
    const PluginRunOutcome outcome =
        PluginExecution::run(u"ending-%1"_s.arg(QString::fromLatin1(GetParam().name)),
                             requestOver(5, QString::fromUtf16(GetParam().script)), runner, GetParam().limit);
    EXPECT_TRUE(outcome.series.isEmpty());
    EXPECT_EQ(outcome.error, u"indicator.js: "_s + QString::fromUtf16(GetParam().message));
}

INSTANTIATE_TEST_SUITE_P(
    Table, RealHelperEndingSlow,
    testing::Values(RunEnding{"loops", u"function compute(c) { while (true) {} }", timeLimit},
                    RunEnding{"deepRegExp",
                              u"function compute(c) { new RegExp('('.repeat(1e5) + 'a' + ')'.repeat(1e5));"
                              " return {series: []}; }",
                              crashed, generousLimit},
                    RunEnding{"hugeString",
                              u"function compute(c) { var s = 'x'.repeat(1 << 29); return {series: []}; }", crashed,
                              generousLimit}),
    [](const testing::TestParamInfo<RunEnding> &param) { return std::string(param.param.name); });

TEST(ProcessPluginRunner, ASpareHelperAnswersToo)
{
    expectNoChildLeft([&] {
        const ProcessPluginRunner runner(helperPath());
        for (int run = 0; run < 3; ++run) {
            ASSERT_TRUE(runner.waitForSpare(10s));
            const PluginRunOutcome outcome =
                runner.run(requestOver(2, u"function compute(c) { return {series: [{values: c.closes}]}; }"_s),
                           PluginClock::now() + generousLimit);
            EXPECT_EQ(outcome.series.size(), 1);
        }
    });
}

TEST(ProcessPluginRunner, APassedDeadlineStartsNothing)
{
    EXPECT_TRUE(
        ProcessPluginRunner(helperPath()).run(requestOver(3, u""_s), PluginClock::now() - 1ms).series.isEmpty());
}

} // namespace
