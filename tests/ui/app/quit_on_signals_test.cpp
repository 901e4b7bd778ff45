// SIGTERM ends the program however far it has come: through the event loop, so the orderly quit
// happens, once it runs or as soon as a slow start-up reaches it; and as the signal would without
// a handler when start-up is held for ever (in an open() of a FIFO). The child (signals-child)
// installs the program's handlers.
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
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

// The signals child, held (in "held" mode) on a FIFO of its own; a child that outlives the test
// is let go and ended.
class SignalsChild
{
public:
    explicit SignalsChild(const char *mode)
    {
        if (!m_folder.isValid() || ::mkfifo(m_fifo.constData(), 0600) != 0)
            return;
        process.start(QStringLiteral(SIGNALS_CHILD), {QFile::decodeName(m_fifo), QString::fromLatin1(mode)});
        m_started = process.waitForStarted();
    }
    ~SignalsChild()
    {
        if (const int writer = ::open(m_fifo.constData(), O_WRONLY | O_NONBLOCK); writer >= 0)
            ::close(writer);
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished(10'000);
        }
    }
    SignalsChild(const SignalsChild &) = delete;
    SignalsChild &operator=(const SignalsChild &) = delete;

    bool started() const { return m_started; }

    QProcess process;

private:
    QTemporaryDir m_folder;
    const QByteArray m_fifo = QFile::encodeName(m_folder.filePath(u"held"_s));
    bool m_started = false;
};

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
    SignalsChild held(param.mode);
    ASSERT_TRUE(held.started());
    QProcess &child = held.process;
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

// Ctrl+C pressed again and again while start-up is held: the first signal's bound stands, and
// the program ends by it while the signals keep coming, one every 2 s. Re-armed by each, the
// 3-s bound would never be reached.
TEST(TerminationSignals, RepeatedDuringAHeldStartUpDoNotPutTheEndOff)
{
    SignalsChild held("held");
    ASSERT_TRUE(held.started());
    QProcess &child = held.process;
    ASSERT_TRUE(QTest::qWaitFor([&] { return isOpening(child.processId()); }, 30'000))
        << "the child never waited in open()";

    // Far more signals than the bound needs: a start-up the first signal did not end lives on
    // through all of them.
    constexpr int maxSignals = 10;
    int sent = 0;
    QElapsedTimer sinceFirst;
    sinceFirst.start();
    while (sent < maxSignals && child.state() != QProcess::NotRunning) {
        child.terminate();
        ++sent;
        child.waitForFinished(2'000);
    }
    const qint64 endedMs = sinceFirst.elapsed();

    ASSERT_EQ(child.state(), QProcess::NotRunning) << "still held after " << sent << " signals, 2 s apart";
    std::cout << "[ measured ] ended " << endedMs << " ms after the first of " << sent << " signals\n";
    EXPECT_EQ(child.exitStatus(), QProcess::CrashExit);
    EXPECT_EQ(child.exitCode(), SIGTERM);
    EXPECT_FALSE(child.readAllStandardOutput().contains("opened"));
}

} // namespace
