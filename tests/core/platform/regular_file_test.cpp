// Regular files: what each kind of thing at a path gives, and a FIFO swapped in for the file
// while it is being opened, which must neither hold the reader nor be read as an empty file.
#include "core/platform/regular_file.h"

#include "file_bytes.h"
#include "file_modes_obeyed.h"
#include "held_fifo.h"
#include "qt_printers.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>

#include <cerrno>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

using namespace std::chrono_literals;
using namespace Qt::StringLiterals;

namespace RegularFile {

void PrintTo(Status status, std::ostream *os)
{
    switch (status) {
    case Status::Ok:
        *os << "Ok";
        return;
    case Status::Absent:
        *os << "Absent";
        return;
    case Status::Unreachable:
        *os << "Unreachable";
        return;
    case Status::NotRegular:
        *os << "NotRegular";
        return;
    case Status::Failed:
        *os << "Failed";
        return;
    }
    *os << "Status(" << int(status) << ')';
}

} // namespace RegularFile

namespace {

using RegularFile::Status;

const QByteArray content = "the regular file's bytes\n";

// ---- What each kind of thing at the path gives ----

struct KindCase
{
    const char *name;
    // Puts the thing in `folder` and gives the path to read.
    QString (*make)(const QTemporaryDir &folder);
    Status status;
    QString problem{};
    QByteArray bytes{}; // when Ok
    bool locked = false; // the path goes through a folder this process may not search
};

void PrintTo(const KindCase &c, std::ostream *os)
{
    *os << c.name;
}

QString regularFile(const QTemporaryDir &folder)
{
    const QString path = folder.filePath(u"file"_s);
    writeFile(path, content);
    return path;
}

QString unixSocket(const QTemporaryDir &folder)
{
    const QString path = folder.filePath(u"socket"_s);
    const QByteArray native = QFile::encodeName(path);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    EXPECT_LT(size_t(native.size()), sizeof address.sun_path) << native.constData();
    qstrncpy(address.sun_path, native.constData(), sizeof address.sun_path);
    const int socket = ::socket(AF_UNIX, SOCK_STREAM, 0);
    EXPECT_GE(socket, 0);
    EXPECT_EQ(::bind(socket, reinterpret_cast<const sockaddr *>(&address), sizeof address), 0) << native.constData();
    ::close(socket); // the socket's entry stays at the path
    return path;
}

// A folder that holds the file but may not be searched.
const QString lockedFolder = u"locked"_s;

class RegularFileKinds : public testing::TestWithParam<KindCase>
{
protected:
    void TearDown() override
    {
        // Searchable again, so that the folder can be removed.
        ::chmod(QFile::encodeName(folder.filePath(lockedFolder)).constData(), 0700);
    }

    QTemporaryDir folder;
};

TEST_P(RegularFileKinds, GiveTheirStatus)
{
    const KindCase &c = GetParam();
    ASSERT_TRUE(folder.isValid());
    const QString path = c.make(folder);
    ASSERT_FALSE(testing::Test::HasFatalFailure());

    const FileModesObeyed modes;
    if (c.locked) {
        if (const std::string why = modes.whyReachable(QFile::encodeName(path).constData()); !why.empty())
            GTEST_SKIP() << why;
    }
    const RegularFile::Read read = RegularFile::read(path, 1024);
    const RegularFile::Opened opened = RegularFile::open(path);

    EXPECT_EQ(read.status, c.status);
    EXPECT_EQ(read.problem, c.problem);
    EXPECT_EQ(read.bytes, c.bytes);
    EXPECT_EQ(opened.status, c.status);
    EXPECT_EQ(opened.problem, c.problem);
    EXPECT_EQ(opened.file && opened.file->isOpen(), c.status == Status::Ok);
}

const QString notRegular = u"it is not a regular file"_s;

INSTANTIATE_TEST_SUITE_P(
    Table, RegularFileKinds,
    testing::Values(KindCase{"Absent", [](const QTemporaryDir &folder) { return folder.filePath(u"nothing"_s); },
                             Status::Absent},
                    KindCase{"Regular", regularFile, Status::Ok, {}, content},
                    KindCase{"LinkToARegularFile",
                             [](const QTemporaryDir &folder) {
                                 const QString link = folder.filePath(u"link"_s);
                                 EXPECT_TRUE(QFile::link(regularFile(folder), link));
                                 return link;
                             },
                             Status::Ok,
                             {},
                             content},
                    KindCase{"DanglingLink",
                             [](const QTemporaryDir &folder) {
                                 const QString link = folder.filePath(u"link"_s);
                                 EXPECT_TRUE(QFile::link(folder.filePath(u"gone"_s), link));
                                 return link;
                             },
                             Status::Absent},
                    KindCase{"Folder", [](const QTemporaryDir &folder) { return folder.path(); }, Status::NotRegular,
                             u"it is a folder, not a file"_s},
                    KindCase{"Fifo",
                             [](const QTemporaryDir &folder) {
                                 const QString path = folder.filePath(u"fifo"_s);
                                 EXPECT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
                                 return path;
                             },
                             Status::NotRegular, notRegular},
                    KindCase{"Socket", unixSocket, Status::NotRegular, notRegular},
                    KindCase{"LinkToADevice",
                             [](const QTemporaryDir &folder) {
                                 const QString link = folder.filePath(u"zero"_s);
                                 EXPECT_TRUE(QFile::link(u"/dev/zero"_s, link));
                                 return link;
                             },
                             Status::NotRegular, notRegular},
                    KindCase{"ThroughAFileThatIsNoFolder",
                             [](const QTemporaryDir &folder) -> QString { return regularFile(folder) + u"/inside"_s; },
                             Status::Absent},
                    KindCase{"ThroughAnUnsearchableFolder",
                             [](const QTemporaryDir &folder) {
                                 EXPECT_TRUE(QDir(folder.path()).mkdir(lockedFolder));
                                 const QString path = folder.filePath(lockedFolder + u"/file"_s);
                                 writeFile(path, content);
                                 EXPECT_EQ(::chmod(QFile::encodeName(folder.filePath(lockedFolder)).constData(), 0600),
                                           0);
                                 return path;
                             },
                             Status::Unreachable,
                             qt_error_string(EACCES),
                             {},
                             true}),
    [](const testing::TestParamInfo<KindCase> &param) { return std::string(param.param.name); });

// ---- A FIFO swapped in while the file is opened ----

// Puts a regular file and a FIFO at one path by turns, as fast as it can, until it goes. Each
// comes in by rename(2), which replaces what was at the path at once: a reader always finds
// one of the two there, and may find the other by the time it opens what it looked at.
class Swapper
{
public:
    Swapper(const QString &regular, const QByteArray &fifo, const QString &path)
        : m_regular(QFile::encodeName(regular)), m_fifo(fifo), m_path(QFile::encodeName(path)), m_next(m_path + ".next")
    {
        m_thread = std::thread([this] {
            while (!m_stop.load(std::memory_order_relaxed)) {
                for (const QByteArray *source : {&m_fifo, &m_regular}) {
                    if (::link(source->constData(), m_next.constData()) == 0 &&
                        ::rename(m_next.constData(), m_path.constData()) == 0)
                        m_swaps.fetch_add(1, std::memory_order_relaxed);
                }
            }
        });
    }
    Swapper(const Swapper &) = delete;
    Swapper &operator=(const Swapper &) = delete;
    ~Swapper() { stop(); }

    // Ends the swapping, the regular file left at the path.
    void stop()
    {
        if (!m_thread.joinable())
            return;
        m_stop = true;
        m_thread.join();
        ::unlink(m_next.constData());
        if (::link(m_regular.constData(), m_next.constData()) == 0)
            ::rename(m_next.constData(), m_path.constData());
    }

    int swaps() const { return m_swaps.load(); }

private:
    const QByteArray m_regular;
    const QByteArray m_fifo;
    const QByteArray m_path;
    const QByteArray m_next;
    std::atomic<bool> m_stop = false;
    std::atomic<int> m_swaps = 0;
    std::thread m_thread;
};

struct Tally
{
    int ok = 0;
    int notRegular = 0;
    int other = 0;
    int wrongBytes = 0; // read as Ok, but not the regular file's bytes
    QByteArray firstWrong{};
};

// Each read looks at the path, opens what it found and looks again at what it opened: the
// swaps land between the two looks often enough that, were the open allowed to wait for a
// writer, a read would hang within a few hundred tries, and were the second look left out,
// dozens of reads would give the FIFO's nothing as the file's bytes.
constexpr int reads = 20'000;
// A read that has not ended in this long waits for a writer that never comes; on the most
// loaded machine a read ends within milliseconds.
constexpr auto hung = 10s;

TEST(RegularFileSwap, AFifoSwappedInNeitherHoldsTheReaderNorReadsAsAFile)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString regular = folder.filePath(u"regular"_s);
    writeFile(regular, content);
    const HeldFifo fifo(folder.filePath(u"fifo"_s));
    ASSERT_TRUE(fifo.isValid());
    const QString path = folder.filePath(u"swapped"_s);
    ASSERT_TRUE(QFile::copy(regular, path));

    Swapper swapper(regular, fifo.path(), path);
    std::atomic<int> done = 0;
    std::atomic<bool> stop = false;
    std::future<Tally> reading = std::async(std::launch::async, [&] {
        Tally tally;
        for (int i = 0; i < reads && !stop.load(std::memory_order_relaxed); ++i) {
            const RegularFile::Read read = RegularFile::read(path, 1024);
            if (read.status == Status::Ok) {
                ++tally.ok;
                if (read.bytes != content && tally.wrongBytes++ == 0)
                    tally.firstWrong = read.bytes;
            } else if (read.status == Status::NotRegular) {
                ++tally.notRegular;
            } else {
                ++tally.other;
            }
            done.fetch_add(1, std::memory_order_relaxed);
        }
        return tally;
    });

    // Reads that make no headway for long are held by the FIFO: it is opened for writing, which
    // lets them go, and the test fails instead of hanging.
    bool held = false;
    int seen = 0;
    auto headway = std::chrono::steady_clock::now();
    while (reading.wait_for(100ms) != std::future_status::ready) {
        if (const int now = done.load(); now != seen) {
            seen = now;
            headway = std::chrono::steady_clock::now();
        } else if (std::chrono::steady_clock::now() - headway > hung) {
            held = true;
            break;
        }
    }
    if (held) {
        stop = true;
        swapper.stop();
        while (reading.wait_for(100ms) != std::future_status::ready) {
            const int writer = ::open(fifo.path().constData(), O_WRONLY | O_NONBLOCK);
            if (writer >= 0)
                ::close(writer);
        }
    }
    const Tally tally = reading.get();
    swapper.stop();

    EXPECT_FALSE(held) << "a read was held by the FIFO after " << done.load() << " reads";
    EXPECT_EQ(tally.wrongBytes, 0) << "reads gave Ok with other bytes than the file's, first: \""
                                   << tally.firstWrong.toStdString() << '"';
    EXPECT_EQ(tally.other, 0) << "reads found neither the file nor the FIFO";
    // Both were found, so the swaps did come while the path was being read.
    EXPECT_GT(tally.ok, 0);
    EXPECT_GT(tally.notRegular, 0);
    EXPECT_GT(swapper.swaps(), 0);
}

} // namespace
