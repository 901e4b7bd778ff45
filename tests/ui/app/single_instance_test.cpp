// Without a session bus a start keeps a second one out with a lock file in the runtime folder.
// Whatever stands there, a start answers at once and says why in one line: a running instance's
// lock keeps it out; anything else is stale, and the start takes it over, or runs without a lock
// where it cannot (a folder). Each start is a child (single-instance-child) given no session bus
// and a runtime folder of the test's own, so that a start held up fails the test instead of
// holding it.
#include "ui/app/instance_lock.h"

#include "held_fifo.h"

#include <QDateTime>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLockFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <ctime>
#include <memory>
#include <ostream>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

// A generous bound on anything a start does; one held up for ever fails here.
constexpr int boundMs = 30'000;

// One start, as a child process. It says whether it claimed, holds what it claimed until let go,
// and logs each line as "<category>|<message>".
class ChildStart
{
public:
    // `wrapper`: a program and its arguments that run the child.
    explicit ChildStart(const QProcessEnvironment &environment, const QStringList &wrapper = {})
    {
        m_process.setProcessEnvironment(environment);
        if (wrapper.isEmpty())
            m_process.start(QStringLiteral(SINGLE_INSTANCE_CHILD), {});
        else
            m_process.start(wrapper.first(), wrapper.mid(1) << QStringLiteral(SINGLE_INSTANCE_CHILD));
    }
    ~ChildStart()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(boundMs);
        }
    }
    ChildStart(const ChildStart &) = delete;
    ChildStart &operator=(const ChildStart &) = delete;

    qint64 pid() const { return m_process.processId(); }

    // "claimed" or "refused"; empty when it said neither in time.
    QByteArray verdict()
    {
        const QDeadlineTimer bound(boundMs);
        while (!m_process.canReadLine() && !bound.hasExpired() && m_process.state() != QProcess::NotRunning)
            m_process.waitForReadyRead(int(bound.remainingTime()));
        return m_process.canReadLine() ? m_process.readLine().trimmed() : QByteArray();
    }

    // Lets it go, and gives the lines it logged of the program's launch.
    QStringList launchLines()
    {
        m_process.closeWriteChannel();
        EXPECT_TRUE(m_process.waitForFinished(boundMs)) << "a start did not end";
        QStringList lines;
        for (const QString &line : QString::fromLocal8Bit(m_process.readAllStandardError()).split(u'\n')) {
            if (line.startsWith(u"com.caldrumwerk.fennerwhisk.launch|"_s))
                lines.append(line.sliced(line.indexOf(u'|') + 1));
        }
        return lines;
    }

    // Ends it at once, leaving whatever it holds behind.
    void kill()
    {
        m_process.kill();
        EXPECT_TRUE(m_process.waitForFinished(boundMs));
    }

private:
    QProcess m_process;
};

// What stands at the lock's path when a start looks.
enum class Standing {
    Nothing,
    Fifo,
    LinkToDevZero,
    EmptyFile,
    EmptyFileJustMade, // as another start's lock is, the instant before it is written
    OtherText,
    Folder,
    Socket,
    UnreadableFile,
    LockOfAnEndedStart,
    LockOfThisProcess,
    LockOfARunningStart,
};

const char *nameOf(Standing standing)
{
    switch (standing) {
    case Standing::Nothing:
        return "Nothing";
    case Standing::Fifo:
        return "Fifo";
    case Standing::LinkToDevZero:
        return "LinkToDevZero";
    case Standing::EmptyFile:
        return "EmptyFile";
    case Standing::EmptyFileJustMade:
        return "EmptyFileJustMade";
    case Standing::OtherText:
        return "OtherText";
    case Standing::Folder:
        return "Folder";
    case Standing::Socket:
        return "Socket";
    case Standing::UnreadableFile:
        return "UnreadableFile";
    case Standing::LockOfAnEndedStart:
        return "LockOfAnEndedStart";
    case Standing::LockOfThisProcess:
        return "LockOfThisProcess";
    case Standing::LockOfARunningStart:
        return "LockOfARunningStart";
    }
    return "?";
}

void PrintTo(Standing standing, std::ostream *os)
{
    *os << nameOf(standing);
}

// The runtime folder of a session without a bus, and the lock's path in it.
class NoSessionBus : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_home.isValid());
        ASSERT_TRUE(QDir().mkpath(m_runtime));
        ASSERT_TRUE(
            QFile::setPermissions(m_runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
        m_environment.insert(u"XDG_RUNTIME_DIR"_s, m_runtime);
        m_environment.insert(u"DBUS_SESSION_BUS_ADDRESS"_s, u"unix:path="_s + m_home.filePath(u"no-bus"_s));
        m_environment.insert(u"QT_MESSAGE_PATTERN"_s, u"%{category}|%{message}"_s);
    }

    // Puts `standing` at the lock's path; false, with a failure, where that could not be done.
    bool place(Standing standing)
    {
        const QByteArray native = QFile::encodeName(lockPath);
        switch (standing) {
        case Standing::Nothing:
            return true;
        case Standing::Fifo:
            m_fifo = std::make_unique<HeldFifo>(lockPath);
            return m_fifo->isValid();
        case Standing::LinkToDevZero:
            return QFile::link(u"/dev/zero"_s, lockPath);
        case Standing::EmptyFile:
        case Standing::EmptyFileJustMade:
            return write({}, standing == Standing::EmptyFile);
        case Standing::OtherText:
            return write("[General]\nname=value\n", true);
        case Standing::Folder:
            return QDir().mkdir(lockPath);
        case Standing::Socket:
            return m_socket.listen(lockPath);
        case Standing::UnreadableFile:
            return write({}, true) && ::chmod(native.constData(), 0) == 0;
        case Standing::LockOfAnEndedStart: {
            ChildStart start(m_environment);
            if (start.verdict() != "claimed")
                return false;
            endedPid = start.pid();
            start.kill();
            return QFileInfo(lockPath).isFile();
        }
        case Standing::LockOfThisProcess:
            m_lock = std::make_unique<QLockFile>(lockPath);
            return m_lock->tryLock(0);
        case Standing::LockOfARunningStart:
            m_holder = std::make_unique<ChildStart>(m_environment);
            return m_holder->verdict() == "claimed";
        }
        return false;
    }

    // Whether a running process holds the lock now.
    bool held() const
    {
        return InstanceLock::look(lockPath, QDateTime::currentDateTimeUtc()).kind == InstanceLock::Kind::Held;
    }

    QTemporaryDir m_home;
    const QString m_runtime = m_home.filePath(u"runtime"_s);
    const QString lockPath = m_runtime + u"/fennerwhisk.lock"_s;
    QProcessEnvironment m_environment = QProcessEnvironment::systemEnvironment();
    qint64 endedPid = 0;

private:
    // A file holding `content`, written a minute ago when `old`.
    bool write(const QByteArray &content, bool old)
    {
        QFile file(lockPath);
        if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly) || file.write(content) != content.size())
            return false;
        file.close();
        if (!old)
            return true;
        const timespec minuteAgo = {::time(nullptr) - 60, 0};
        const timespec times[2] = {minuteAgo, minuteAgo};
        return ::utimensat(AT_FDCWD, QFile::encodeName(lockPath).constData(), times, 0) == 0;
    }

    std::unique_ptr<HeldFifo> m_fifo;
    QLocalServer m_socket;
    std::unique_ptr<QLockFile> m_lock;
    std::unique_ptr<ChildStart> m_holder;
};

struct StartCase
{
    const char *name;
    Standing standing;
    bool claimed;
    // The one line the start logs ("{path}" for the lock's path, "{pid}" for the ended start's
    // process); none when empty.
    const char *line;
    friend void PrintTo(const StartCase &param, std::ostream *os) { *os << param.name; }
};

class SingleInstanceWithoutABus : public NoSessionBus, public testing::WithParamInterface<StartCase>
{ };

TEST_P(SingleInstanceWithoutABus, AnswersAtOnceSayingWhyInOneLine)
{
    const StartCase &param = GetParam();
    ASSERT_TRUE(place(param.standing));
    QStringList wrapper;
    if (param.standing == Standing::UnreadableFile && ::access(QFile::encodeName(lockPath).constData(), R_OK) == 0) {
        // As root, which reads a file of mode 000: the start runs without the capabilities that
        // let it, where they can be dropped.
        wrapper = {QStandardPaths::findExecutable(u"setpriv"_s), u"--bounding-set=-dac_override,-dac_read_search"_s};
        if (wrapper.first().isEmpty() ||
            QProcess::execute(wrapper.first(), wrapper.mid(1) << u"test"_s << u"-r"_s << lockPath) != 1)
            GTEST_SKIP() << "a file of mode 000 can be read here (as root)";
    }

    ChildStart start(m_environment, wrapper);
    const QByteArray verdict = start.verdict();
    ASSERT_FALSE(verdict.isEmpty()) << "the start said nothing within the bound";
    EXPECT_EQ(verdict, param.claimed ? "claimed" : "refused");
    // A start that claimed holds the lock now, but where none can be made; one that was
    // refused leaves the running instance's.
    EXPECT_EQ(held(), param.standing != Standing::Folder);
    if (param.standing == Standing::Folder) {
        EXPECT_TRUE(QFileInfo(lockPath).isDir()) << "the folder was removed";
    }

    const QStringList lines = start.launchLines();
    if (*param.line == '\0') {
        EXPECT_TRUE(lines.isEmpty()) << lines.join(u'\n').toStdString();
        return;
    }
    const QString line =
        QString::fromUtf8(param.line).replace(u"{path}"_s, lockPath).replace(u"{pid}"_s, QString::number(endedPid));
    EXPECT_EQ(lines, QStringList{line});
}

INSTANTIATE_TEST_SUITE_P(
    Table, SingleInstanceWithoutABus,
    testing::Values(
        StartCase{"Nothing", Standing::Nothing, true, ""},
        StartCase{"Fifo", Standing::Fifo, true, "stale lock file {path} taken over: it is not a regular file"},
        StartCase{"LinkToDevZero", Standing::LinkToDevZero, true, "stale lock file {path} taken over: it is a link"},
        StartCase{"EmptyFile", Standing::EmptyFile, true, "stale lock file {path} taken over: it is empty"},
        StartCase{"EmptyFileJustMade", Standing::EmptyFileJustMade, true,
                  "stale lock file {path} taken over: it is empty"},
        StartCase{"OtherText", Standing::OtherText, true, "stale lock file {path} taken over: it holds no lock"},
        StartCase{"Folder", Standing::Folder, true,
                  "stale lock file {path} (it is a folder, not a file) cannot be removed: Is a directory; running "
                  "without one"},
        StartCase{"Socket", Standing::Socket, true, "stale lock file {path} taken over: it is not a regular file"},
        StartCase{"UnreadableFile", Standing::UnreadableFile, true,
                  "stale lock file {path} taken over: it cannot be read (Permission denied)"},
        StartCase{"LockOfAnEndedStart", Standing::LockOfAnEndedStart, true,
                  "stale lock file {path} taken over: process {pid} has ended"},
        StartCase{"LockOfThisProcess", Standing::LockOfThisProcess, false,
                  "already running (no session bus to reach it)"},
        StartCase{"LockOfARunningStart", Standing::LockOfARunningStart, false,
                  "already running (no session bus to reach it)"}),
    [](const testing::TestParamInfo<StartCase> &param) { return std::string(param.param.name); });

// Starts at once over what stands at the lock's path: one of them claims, the others are kept
// out by its lock, and whatever was stale is taken over once.
class SimultaneousStarts : public NoSessionBus, public testing::WithParamInterface<Standing>
{ };

TEST_P(SimultaneousStarts, OneClaims)
{
    ASSERT_TRUE(place(GetParam()));
    std::vector<std::unique_ptr<ChildStart>> starts;
    for (int i = 0; i < 4; ++i)
        starts.push_back(std::make_unique<ChildStart>(m_environment));
    int claimed = 0;
    for (const auto &start : starts) {
        const QByteArray verdict = start->verdict();
        ASSERT_FALSE(verdict.isEmpty()) << "a start said nothing within the bound";
        claimed += verdict == "claimed";
    }
    EXPECT_EQ(claimed, 1);
    EXPECT_TRUE(held());

    int refusals = 0;
    int takeOvers = 0;
    for (const auto &start : starts) {
        for (const QString &line : start->launchLines()) {
            refusals += line == u"already running (no session bus to reach it)"_s;
            takeOvers += line.startsWith(u"stale lock file "_s) && line.contains(u" taken over: "_s);
        }
    }
    EXPECT_EQ(refusals, int(starts.size()) - 1);
    EXPECT_EQ(takeOvers, GetParam() == Standing::Nothing ? 0 : 1);
}

INSTANTIATE_TEST_SUITE_P(Table, SimultaneousStarts,
                         testing::Values(Standing::Nothing, Standing::OtherText, Standing::Fifo,
                                         Standing::LockOfAnEndedStart),
                         [](const testing::TestParamInfo<Standing> &param) {
                             return std::string(nameOf(param.param));
                         });

} // namespace
