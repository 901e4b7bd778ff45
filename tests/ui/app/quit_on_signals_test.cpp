// SIGTERM ends the program however far it has come: through the event loop, so the orderly quit
// happens, once it runs or as soon as a slow start-up reaches it; and as the signal would without
// a handler when start-up is held for ever (in an open() of a FIFO). The child (signals-child)
// installs the program's handlers.
#include <QFile>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <csignal>
#include <iostream>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

// Whether the main thread of process `pid` is inside open() (openat), by /proc.
bool isOpening(qint64 pid)
{
    QFile syscall(u"/proc/"_s + QString::number(pid) + u"/syscall"_s);
    if (!syscall.open(QIODevice::ReadOnly))
        return false;
    const QByteArray number = syscall.readAll().split(' ').value(0);
#ifdef SYS_open
    if (number == QByteArray::number(SYS_open))
        return true;
#endif
    return number == QByteArray::number(SYS_openat);
}

struct SignalCase
{
    const char *name;
    const char *mode; // the child's: "loop", "slow" or "held"
    const char *signalledAt; // what the child has said when the signal is sent
    bool orderly; // the event loop ends with 0, else the signal ends the process
    friend void PrintTo(const SignalCase &param, std::ostream *os) { *os << param.name; }
};

class TerminationSignal : public testing::TestWithParam<SignalCase>
{ };

TEST_P(TerminationSignal, EndsTheProcess)
{
    const SignalCase &param = GetParam();
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QByteArray fifo = QFile::encodeName(folder.filePath(u"held"_s));
    ASSERT_EQ(::mkfifo(fifo.constData(), 0600), 0);
    QProcess child;
    // Lets a child that outlives the test go.
    const auto cleanUp = qScopeGuard([&] {
        if (const int writer = ::open(fifo.constData(), O_WRONLY | O_NONBLOCK); writer >= 0)
            ::close(writer);
        if (child.state() != QProcess::NotRunning) {
            child.kill();
            child.waitForFinished(10'000);
        }
    });
    child.start(QStringLiteral(SIGNALS_CHILD), {QFile::decodeName(fifo), QString::fromLatin1(param.mode)});
    ASSERT_TRUE(child.waitForStarted());
    QByteArray output;
    const auto waitFor = [&](const QByteArray &text) {
        return QTest::qWaitFor(
            [&] {
                output += child.readAllStandardOutput();
                return output.contains(text);
            },
            30'000);
    };
    ASSERT_TRUE(waitFor(param.signalledAt)) << output.toStdString();
    if (param.signalledAt == QByteArrayView("opening")) {
        ASSERT_TRUE(QTest::qWaitFor([&] { return isOpening(child.processId()); }, 30'000))
            << "the child never waited in open()";
    }

    child.terminate();

    // Far more than it takes: the signal's effect is judged here, not its speed.
    ASSERT_TRUE(child.waitForFinished(15'000)) << "SIGTERM did not end the process";
    output += child.readAllStandardOutput();
    if (param.orderly) {
        EXPECT_EQ(child.exitStatus(), QProcess::NormalExit);
        EXPECT_TRUE(output.contains("event loop ended with 0")) << output.toStdString();
    } else {
        EXPECT_EQ(child.exitStatus(), QProcess::CrashExit);
        EXPECT_EQ(child.exitCode(), SIGTERM);
        EXPECT_FALSE(output.contains("opened")) << output.toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Table, TerminationSignal,
                         testing::Values(SignalCase{"InTheEventLoopQuitsOrderly", "loop", "in the event loop", true},
                                         SignalCase{"DuringASlowStartUpQuitsOrderly", "slow", "starting", true},
                                         SignalCase{"DuringAHeldStartUpEndsTheProcess", "held", "opening", false}),
                         [](const testing::TestParamInfo<SignalCase> &param) { return std::string(param.param.name); });

} // namespace
