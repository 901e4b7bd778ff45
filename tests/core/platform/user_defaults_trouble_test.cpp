// Trouble with a suite file: files that cannot be opened, and things at the path that are not
// files, stay in place and are never written; oversized files are set aside without being
// read, and no file is written past the size that is read; failed writes are recorded once
// and tried again.
#include "core/platform/property_list.h"
#include "core/platform/user_defaults.h"
#include "core/platform/user_defaults_saver.h"

#include "file_bytes.h"
#include "log_capture.h"
#include "qt_printers.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <csignal>
#include <functional>
#include <optional>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

void setMode(const QString &path, mode_t mode)
{
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), mode), 0) << path.toStdString();
}

// Root opens and writes whatever the modes say; an ordinary user does not. While it lives, a
// process running as root acts as the user and group "nobody"; any other user stays itself.
class AsOrdinaryUser
{
public:
    AsOrdinaryUser()
    {
        if (::geteuid() != 0)
            return;
        m_switched = ::setegid(nobody) == 0 && ::seteuid(nobody) == 0;
        m_failed = !m_switched;
    }
    ~AsOrdinaryUser()
    {
        if (::geteuid() == nobody) {
            [[maybe_unused]] const int user = ::seteuid(0);
            [[maybe_unused]] const int group = ::setegid(0);
        }
    }
    AsOrdinaryUser(const AsOrdinaryUser &) = delete;
    AsOrdinaryUser &operator=(const AsOrdinaryUser &) = delete;

    // Running as root without the right to change the effective user.
    bool failed() const { return m_failed; }

private:
    static constexpr uid_t nobody = 65534;
    bool m_switched = false;
    bool m_failed = false;
};

// A folder every user may enter, so that only the modes a case sets stand in the way.
class OpenFolder
{
public:
    OpenFolder() { setMode(m_dir.path(), 0755); }
    QString filePath(const QString &name) const { return m_dir.filePath(name); }
    QString path() const { return m_dir.path(); }

private:
    QTemporaryDir m_dir;
};

QStringList setAsideCopies(const QString &folder)
{
    return QDir(folder).entryList({u"*.corrupt-*"_s}, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot);
}

// -------------------------------------------------------------------------------------------
// Files that cannot be opened, or neither read nor moved aside, stay in place.

struct KeptCase
{
    const char *name;
    const char *relativePath; // of the suite file, in the open folder
    // Puts the obstacle in place, as root; `undo` takes it away again.
    std::function<void(const OpenFolder &, const QString &path)> obstruct;
    std::function<void(const OpenFolder &, const QString &path)> undo;
    SettingsTrouble::Kind kind;
    bool intact; // the file is a good suite, whose values come back once it can be read
};

void PrintTo(const KeptCase &c, std::ostream *os)
{
    *os << c.name;
}

const QByteArray goodSuite = *PropertyList::serialize({{u"k"_s, u"mine"_s}});

class UserDefaultsKeptFile : public testing::TestWithParam<KeptCase>
{ };

TEST_P(UserDefaultsKeptFile, StaysInPlaceAndIsNeverWritten)
{
    const KeptCase &c = GetParam();
    OpenFolder folder;
    const QString path = folder.filePath(QString::fromUtf8(c.relativePath));
    c.obstruct(folder, path);

    std::optional<UserDefaults> suite;
    {
        AsOrdinaryUser user;
        if (user.failed())
            GTEST_SKIP() << "running as root without the right to act as another user";
        suite.emplace(UserDefaults::atPath(path));
    }
    const auto trouble = suite->loadTrouble();
    ASSERT_TRUE(trouble);
    EXPECT_EQ(trouble->kind, c.kind);
    EXPECT_EQ(trouble->filePath, QDir::cleanPath(path));
    EXPECT_TRUE(trouble->setAsidePath.isEmpty());
    EXPECT_FALSE(trouble->reason.isEmpty());
    EXPECT_TRUE(suite->persistentDomain().isEmpty());
    suite->registerDefaults({{u"k"_s, u"default"_s}});
    EXPECT_EQ(suite->object(u"k"_s), QVariant(u"default"_s));

    // Changes stay in memory, even where the process could write the file (as root it can).
    suite->set(u"changed"_s, u"k"_s);
    EXPECT_FALSE(suite->synchronize());
    EXPECT_EQ(suite->object(u"k"_s), QVariant(u"changed"_s));
    EXPECT_FALSE(suite->saveTrouble()); // told by the load trouble already
    suite.reset(); // the last handle flushes, or would
    c.undo(folder, path);

    EXPECT_TRUE(setAsideCopies(QFileInfo(path).absolutePath()).isEmpty());
    if (c.intact) {
        EXPECT_EQ(readFile(path), goodSuite);
        // Once the file can be read, the settings are back.
        const UserDefaults again = UserDefaults::atPath(path);
        EXPECT_EQ(again.object(u"k"_s), QVariant(u"mine"_s));
        EXPECT_FALSE(again.loadTrouble());
    }
}

INSTANTIATE_TEST_SUITE_P(Table, UserDefaultsKeptFile,
                         testing::Values(KeptCase{"unreadableFile", "suite.plist",
                                                  [](const OpenFolder &, const QString &path) {
                                                      writeFile(path, goodSuite);
                                                      setMode(path, 0);
                                                  },
                                                  [](const OpenFolder &, const QString &path) { setMode(path, 0644); },
                                                  SettingsTrouble::Kind::Unopenable, true},
                                         KeptCase{"folderWithoutEntry", "locked/suite.plist",
                                                  [](const OpenFolder &folder, const QString &path) {
                                                      ASSERT_TRUE(QDir().mkpath(folder.filePath(u"locked"_s)));
                                                      writeFile(path, goodSuite);
                                                      setMode(folder.filePath(u"locked"_s), 0);
                                                  },
                                                  [](const OpenFolder &folder, const QString &) {
                                                      setMode(folder.filePath(u"locked"_s), 0755);
                                                  },
                                                  SettingsTrouble::Kind::Unopenable, true},
                                         KeptCase{"folderAtThePath", "suite.plist",
                                                  [](const OpenFolder &, const QString &path) {
                                                      ASSERT_TRUE(QDir().mkpath(path));
                                                      writeFile(path + u"/inside"_s, "kept");
                                                  },
                                                  [](const OpenFolder &, const QString &path) {
                                                      EXPECT_TRUE(QFileInfo(path).isDir());
                                                      EXPECT_EQ(readFile(path + u"/inside"_s), QByteArray("kept"));
                                                  },
                                                  SettingsTrouble::Kind::Unopenable, false},
                                         // Opening one for reading waits for a writer: for ever.
                                         KeptCase{"fifoAtThePath", "suite.plist",
                                                  [](const OpenFolder &, const QString &path) {
                                                      ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0644), 0);
                                                  },
                                                  [](const OpenFolder &, const QString &path) {
                                                      EXPECT_EQ(QFileInfo(path).isFile(), false);
                                                      EXPECT_TRUE(QFileInfo::exists(path));
                                                  },
                                                  SettingsTrouble::Kind::Unopenable, false},
                                         KeptCase{"linkToAFifo", "suite.plist",
                                                  [](const OpenFolder &folder, const QString &path) {
                                                      const QString fifo = folder.filePath(u"pipe"_s);
                                                      ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0644), 0);
                                                      ASSERT_TRUE(QFile::link(fifo, path));
                                                  },
                                                  [](const OpenFolder &, const QString &path) {
                                                      EXPECT_TRUE(QFileInfo(path).isSymLink());
                                                  },
                                                  SettingsTrouble::Kind::Unopenable, false},
                                         KeptCase{"corruptInReadOnlyFolder", "readonly/suite.plist",
                                                  [](const OpenFolder &folder, const QString &path) {
                                                      ASSERT_TRUE(QDir().mkpath(folder.filePath(u"readonly"_s)));
                                                      writeFile(path, "not a property list");
                                                      setMode(folder.filePath(u"readonly"_s), 0555);
                                                  },
                                                  [](const OpenFolder &folder, const QString &path) {
                                                      setMode(folder.filePath(u"readonly"_s), 0755);
                                                      EXPECT_EQ(readFile(path), QByteArray("not a property list"));
                                                  },
                                                  SettingsTrouble::Kind::Corrupt, false}),
                         [](const auto &param) { return std::string(param.param.name); });

// -------------------------------------------------------------------------------------------
// Oversized files are set aside unread.

// A good suite file of `size` bytes: one long string, of `size` less this many characters.
const QByteArray suiteTemplate = *PropertyList::serialize({{u"k"_s, u"@"_s}});
const qsizetype suiteOverhead = suiteTemplate.size() - 1;

QByteArray suiteOfSize(qint64 size)
{
    QByteArray bytes = suiteTemplate;
    bytes.replace(bytes.indexOf('@'), 1, QByteArray(size - suiteOverhead, 'x'));
    return bytes;
}

struct SizeCase
{
    const char *name;
    qint64 size;
    bool garbage; // else a good suite
    bool setAside;
};

void PrintTo(const SizeCase &c, std::ostream *os)
{
    *os << c.name;
}

class UserDefaultsFileSize : public testing::TestWithParam<SizeCase>
{ };

TEST_P(UserDefaultsFileSize, OversizedFileIsSetAsideUnread)
{
    const SizeCase &c = GetParam();
    QTemporaryDir dir;
    const QString path = dir.filePath(u"suite.plist"_s);
    const QByteArray bytes = c.garbage ? QByteArray(c.size, '\0') : suiteOfSize(c.size);
    ASSERT_EQ(bytes.size(), c.size);
    writeFile(path, bytes);

    QElapsedTimer timer;
    timer.start();
    const UserDefaults suite = UserDefaults::atPath(path);
    const qint64 elapsed = timer.elapsed();

    if (!c.setAside) {
        EXPECT_FALSE(suite.loadTrouble());
        EXPECT_EQ(suite.object(u"k"_s).toString().size(), c.size - suiteOverhead);
        return;
    }
    EXPECT_LT(elapsed, 1000); // not read at all
    EXPECT_TRUE(suite.persistentDomain().isEmpty());
    EXPECT_FALSE(QFile::exists(path));
    const auto trouble = suite.loadTrouble();
    ASSERT_TRUE(trouble);
    EXPECT_EQ(trouble->kind, SettingsTrouble::Kind::TooLarge);
    EXPECT_EQ(trouble->filePath, QDir::cleanPath(path));
    EXPECT_EQ(setAsideCopies(dir.path()), QStringList{QFileInfo(trouble->setAsidePath).fileName()});
    EXPECT_TRUE(readFile(trouble->setAsidePath) == bytes); // not EXPECT_EQ: a failure would print megabytes
}

INSTANTIATE_TEST_SUITE_P(Table, UserDefaultsFileSize,
                         testing::Values(SizeCase{"goodSuiteAtTheLimit", UserDefaults::maxFileSize, false, false},
                                         SizeCase{"goodSuiteOneByteOver", UserDefaults::maxFileSize + 1, false, true},
                                         SizeCase{"garbageFarOver", UserDefaults::maxFileSize * 3, true, true}),
                         [](const auto &param) { return std::string(param.param.name); });

// A file near the limit that one change would carry past it is not written: the next start
// would set it aside. The file keeps what it held, and the change is told as a failed save.
struct GrowCase
{
    const char *name;
    qint64 grownSize; // what the file would take after the change
    bool written;
};

void PrintTo(const GrowCase &c, std::ostream *os)
{
    *os << c.name;
}

class UserDefaultsGrowingFile : public testing::TestWithParam<GrowCase>
{ };

TEST_P(UserDefaultsGrowingFile, IsNeverWrittenPastTheLimit)
{
    const GrowCase &c = GetParam();
    QTemporaryDir dir;
    const QString path = dir.filePath(u"suite.plist"_s);
    const QByteArray before = suiteOfSize(UserDefaults::maxFileSize - 20);
    writeFile(path, before);
    const QString grownText = QString(c.grownSize - suiteOverhead, u'x');
    std::optional<UserDefaults> suite(UserDefaults::atPath(path));
    ASSERT_FALSE(suite->loadTrouble());

    suite->set(grownText, u"k"_s);
    EXPECT_EQ(suite->synchronize(), c.written);
    EXPECT_TRUE(suite->object(u"k"_s) == grownText); // the change stays in memory either way
    if (c.written) {
        EXPECT_FALSE(suite->saveTrouble());
    } else {
        const auto trouble = suite->saveTrouble();
        ASSERT_TRUE(trouble);
        EXPECT_EQ(trouble->kind, SettingsTrouble::Kind::TooLargeToSave);
        EXPECT_EQ(trouble->filePath, QDir::cleanPath(path));
        EXPECT_TRUE(readFile(path) == before);
    }
    suite.reset(); // the last handle tries once more, and must not write either

    const UserDefaults reopened = UserDefaults::atPath(path);
    EXPECT_FALSE(reopened.loadTrouble());
    EXPECT_TRUE(setAsideCopies(dir.path()).isEmpty());
    EXPECT_EQ(reopened.object(u"k"_s).toString().size(),
              c.written ? grownText.size() : UserDefaults::maxFileSize - 20 - suiteOverhead);
}

INSTANTIATE_TEST_SUITE_P(Table, UserDefaultsGrowingFile,
                         testing::Values(GrowCase{"growsToTheLimit", UserDefaults::maxFileSize, true},
                                         GrowCase{"growsOneBytePast", UserDefaults::maxFileSize + 1, false},
                                         GrowCase{"fiftyBytesMorePassesIt", UserDefaults::maxFileSize + 30, false}),
                         [](const auto &param) { return std::string(param.param.name); });

// -------------------------------------------------------------------------------------------
// Failed writes: recorded and logged once, the values kept and written once possible.

struct SaveCase
{
    const char *name;
    const char *relativePath;
    std::function<void(const OpenFolder &, const QString &path)> obstruct;
    std::function<void(const OpenFolder &, const QString &path)> undo;
    bool asOrdinaryUser = false;
};

void PrintTo(const SaveCase &c, std::ostream *os)
{
    *os << c.name;
}

class UserDefaultsFailedSave : public testing::TestWithParam<SaveCase>
{
protected:
    // Retries come quickly here, so that the test need not wait half a minute.
    void SetUp() override { UserDefaultsSaver::instance()->setRetryDelay(50); }
    void TearDown() override { UserDefaultsSaver::instance()->setRetryDelay(UserDefaultsSaver::retryDelayMs); }
};

// The limit in force before a case lowered it.
rlimit savedFileSizeLimit{};

TEST_P(UserDefaultsFailedSave, IsRecordedOnceAndTheValuesStayInMemory)
{
    const SaveCase &c = GetParam();
    OpenFolder folder;
    const QString path = folder.filePath(QString::fromUtf8(c.relativePath));
    UserDefaults suite = UserDefaults::atPath(path);
    QSignalSpy failures(UserDefaultsSaver::instance(), &UserDefaultsSaver::saveFailed);
    LogCapture log("com.caldrumwerk.fennerwhisk.prefs", LogCapture::PrefixLevel);
    const QString big(8192, u'x');
    const QString bigger = big + u'y';

    c.obstruct(folder, path);
    const auto attempt = [&](const QString &value) {
        suite.set(value, u"k"_s);
        std::optional<AsOrdinaryUser> user;
        if (c.asOrdinaryUser)
            user.emplace();
        return suite.synchronize();
    };
    EXPECT_FALSE(attempt(big));
    const auto first = suite.saveTrouble();
    EXPECT_FALSE(attempt(bigger));
    EXPECT_EQ(failures.size(), 2); // every failed write still signals
    {
        // The write the changes scheduled fails as well.
        std::optional<AsOrdinaryUser> user;
        if (c.asOrdinaryUser)
            user.emplace();
        ASSERT_TRUE(failures.wait(5000));
    }
    c.undo(folder, path);

    ASSERT_TRUE(first);
    EXPECT_EQ(first->kind, SettingsTrouble::Kind::NotSaved);
    EXPECT_EQ(first->filePath, QDir::cleanPath(path));
    EXPECT_FALSE(first->reason.isEmpty());
    EXPECT_EQ(suite.saveTrouble(), first); // the first failure is the one kept
    EXPECT_FALSE(suite.loadTrouble());
    EXPECT_TRUE(suite.object(u"k"_s) == bigger);

    // Nothing changes any more, and the changes still reach the file: a failed write is tried
    // again while it has changes to write.
    QSignalSpy saved(UserDefaultsSaver::instance(), &UserDefaultsSaver::saved);
    ASSERT_TRUE(saved.wait(5000));
    EXPECT_TRUE(PropertyList::parse(readFile(path)).value.value_or(QVariantMap()).value(u"k"_s) == bigger);
    EXPECT_TRUE(suite.synchronize());

    // However many writes and retries failed, the log has one line as they began and one as the
    // file was written again.
    const QStringList lines = log.lines();
    ASSERT_EQ(lines.size(), 2) << lines.join(u'\n').toStdString();
    EXPECT_TRUE(lines[0].startsWith(u"warning: "_s) && lines[0].endsWith(u"the changes stay in memory"_s))
        << lines[0].toStdString();
    EXPECT_TRUE(lines[1].startsWith(u"info: Suite file "_s + QDir::cleanPath(path) + u" is written again after "_s))
        << lines[1].toStdString();
    EXPECT_TRUE(lines[1].endsWith(u" failed attempts)"_s)) << lines[1].toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Table, UserDefaultsFailedSave,
    testing::Values(
        SaveCase{"folderIsAFile", "sub/suite.plist",
                 [](const OpenFolder &folder, const QString &) { writeFile(folder.filePath(u"sub"_s), "a file"); },
                 [](const OpenFolder &folder, const QString &) { QFile::remove(folder.filePath(u"sub"_s)); }},
        SaveCase{"fileIsAFolder", "suite.plist",
                 [](const OpenFolder &, const QString &path) { ASSERT_TRUE(QDir().mkpath(path)); },
                 [](const OpenFolder &, const QString &path) { QDir().rmdir(path); }},
        SaveCase{"readOnlyFolder", "readonly/suite.plist",
                 [](const OpenFolder &folder, const QString &) {
                     ASSERT_TRUE(QDir().mkpath(folder.filePath(u"readonly"_s)));
                     setMode(folder.filePath(u"readonly"_s), 0555);
                 },
                 [](const OpenFolder &folder, const QString &) { setMode(folder.filePath(u"readonly"_s), 0755); },
                 true},
        // A file-size limit stands in for a full disk.
        SaveCase{"diskFull", "suite.plist",
                 [](const OpenFolder &, const QString &) {
                     ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &savedFileSizeLimit), 0);
                     rlimit limited = savedFileSizeLimit;
                     limited.rlim_cur = 4096;
                     std::signal(SIGXFSZ, SIG_IGN);
                     ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
                 },
                 [](const OpenFolder &, const QString &) {
                     setrlimit(RLIMIT_FSIZE, &savedFileSizeLimit);
                     std::signal(SIGXFSZ, SIG_DFL);
                 }}),
    [](const auto &param) { return std::string(param.param.name); });

} // namespace
