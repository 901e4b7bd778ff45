// What the process settles before OpenSSL and libcurl start: a key log file that could hold
// start-up for ever is dropped, and a thread freeing its OpenSSL state as the process ends does
// not abort the process.
#include "core/data/network_libraries.h"

#include "log_capture.h"
#include "loopback_tls.h"
#include "scoped_environment.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <iostream>

#include <sys/stat.h>

using namespace Qt::StringLiterals;

namespace {

// libcurl opens the key log as it starts: only a regular file, or a path where nothing is yet
// (libcurl makes the file), is left in the environment.
struct KeyLogCase
{
    const char *name;
    const char *path; // "{dir}" stands for a fresh folder
    enum Kind { RegularFile, Fifo, Nothing } make;
    bool dropped;
    friend void PrintTo(const KeyLogCase &param, std::ostream *os) { *os << param.name; }
};

class KeyLogFile : public testing::TestWithParam<KeyLogCase>
{ };

TEST_P(KeyLogFile, IsDroppedUnlessARegularFile)
{
    const KeyLogCase &param = GetParam();
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString path = QString::fromLatin1(param.path).replace(u"{dir}"_s, folder.path());
    if (param.make == KeyLogCase::RegularFile) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    } else if (param.make == KeyLogCase::Fifo) {
        ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    }
    ScopedEnvironment environment;
    environment.set("SSLKEYLOGFILE", QFile::encodeName(path));

    const std::optional<QString> line = NetworkLibraries::dropUnusableKeyLogFile();

    if (param.dropped) {
        EXPECT_EQ(line, u"SSLKEYLOGFILE "_s + path + u" is not a regular file; no TLS keys are logged"_s);
        EXPECT_FALSE(qEnvironmentVariableIsSet("SSLKEYLOGFILE"));
    } else {
        EXPECT_EQ(line, std::nullopt);
        EXPECT_EQ(qgetenv("SSLKEYLOGFILE"), QFile::encodeName(path));
    }
}

INSTANTIATE_TEST_SUITE_P(Table, KeyLogFile,
                         testing::Values(KeyLogCase{"RegularFileKept", "{dir}/keys.log", KeyLogCase::RegularFile,
                                                    false},
                                         KeyLogCase{"NewFileKept", "{dir}/keys.log", KeyLogCase::Nothing, false},
                                         KeyLogCase{"FifoDropped", "{dir}/keys.fifo", KeyLogCase::Fifo, true},
                                         KeyLogCase{"FolderDropped", "{dir}", KeyLogCase::Nothing, true},
                                         KeyLogCase{"DeviceDropped", "/dev/null", KeyLogCase::Nothing, true}),
                         [](const testing::TestParamInfo<KeyLogCase> &param) { return std::string(param.param.name); });

TEST(KeyLogFileUnset, SaysNothing)
{
    ScopedEnvironment environment;
    environment.unset("SSLKEYLOGFILE");
    EXPECT_EQ(NetworkLibraries::dropUnusableKeyLogFile(), std::nullopt);
}

// The path comes from the environment: its control characters are written as escapes, so that
// it can neither drive the terminal that shows the log nor forge a line of its own.
TEST(KeyLogFileLogged, EscapesControlCharactersOfThePath)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString path = folder.path() + u"/keys\x1b[2J\n.fifo"_s;
    ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    ScopedEnvironment environment;
    environment.set("SSLKEYLOGFILE", QFile::encodeName(path));
    const LogCapture capture("com.caldrumwerk.fennerwhisk.data");

    NetworkLibraries::prepare();

    ASSERT_EQ(capture.lines().size(), 1) << capture.lines().join(u'|').toStdString();
    const QString line = capture.lines().constFirst();
    EXPECT_TRUE(line.contains(u"/keys\\x1b[2J\\n.fifo is not a regular file"_s)) << line.toStdString();
    EXPECT_FALSE(line.contains(QChar(0x1b)) || line.contains(u'\n')) << line.toStdString();
    EXPECT_FALSE(qEnvironmentVariableIsSet("SSLKEYLOGFILE"));
}

// OpenSSL's own clean-up at exit frees the state that a pool thread, ending at the same time,
// frees as well: with the thread's clean-up made late, that aborted a good part of such exits.
// Kept to the end instead, no exit aborts, and OpenSSL registers no clean-up at exit at all,
// however the race falls on this machine. The child starts as the program does and does what
// it does: pool threads read the certificate store, and the process ends as soon as they are
// done.
TEST(TlsStateAtExit, EndsWithoutAbortWhilePoolThreadsFreeTheirState)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(u"LD_PRELOAD"_s, QStringLiteral(LATE_TLS_THREAD_CLEANUP));
    // A sanitizer's runtime would want to come first.
    environment.insert(u"ASAN_OPTIONS"_s, environment.value(u"ASAN_OPTIONS"_s) + u":verify_asan_link_order=0"_s);
    // The race may end a child any way it likes: an abort, or under a sanitizer, whose report
    // then wants a lock the dying threads hold, a hang. Only a child kept from it must end.
    enum class Race { Closed, Open };
    const auto runChild = [&](const QStringList &arguments, Race race) {
        QProcess child;
        child.setProcessEnvironment(environment);
        child.start(QStringLiteral(TLS_EXIT_CHILD), QStringList{LoopbackTls::authorityPath()} + arguments);
        if (!child.waitForFinished(race == Race::Open ? 10'000 : 60'000)) {
            EXPECT_EQ(race, Race::Open) << "a child kept from the race hung at exit";
            child.kill();
            child.waitForFinished();
        }
        const QString output = QString::fromLocal8Bit(child.readAllStandardOutput() + child.readAllStandardError());
        return std::pair(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0, output);
    };
    // Left as the libraries leave it, OpenSSL has its clean-up: the count sees it.
    const QString leftOutput = runChild({u"--as-libraries-leave-it"_s}, Race::Open).second;
    ASSERT_TRUE(leftOutput.contains(u"OpenSSL exit handlers: 1"_s)) << leftOutput.toStdString();

    constexpr int runs = 12;
    int failed = 0;
    QString firstFailure;
    QElapsedTimer timer;
    timer.start();
    for (int run = 0; run < runs; ++run) {
        const auto [ended, output] = runChild({}, Race::Closed);
        ASSERT_TRUE(output.contains(u"read: 8, late thread clean-ups: "_s)) << output.toStdString();
        ASSERT_FALSE(output.contains(u"late thread clean-ups: 0"_s)) << "nothing of libcrypto's was made late";
        EXPECT_TRUE(output.contains(u"OpenSSL exit handlers: 0"_s)) << output.toStdString();
        if (!ended) {
            ++failed;
            if (firstFailure.isEmpty())
                firstFailure = output.right(2000);
        }
    }
    std::cout << "[ measured ] " << failed << " of " << runs << " exits failed, " << timer.elapsed() << " ms\n";
    EXPECT_EQ(failed, 0) << firstFailure.toStdString();
}

} // namespace
