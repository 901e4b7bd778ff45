/*
 * Tests the capture of diagnostics from the bottom up: where the logs folder lies, how payload
 * files are named and written, how process figures are read from proc text, and how CrashReporting
 * combines these. The last part plays several launches over one temporary state folder with a fake
 * clock. A launch leaves a marker file, stop() removes it, and a marker found at the next launch
 * is reported as an unclean exit. While a run lasts, it writes one metric payload a day.
 */
#include "core/services/diagnostic_capture.h"

#include "core/services/logs_folder.h"
#include "fake_clock.h"
#include "file_modes_obeyed.h"
#include "qt_printers.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QScopeGuard>
#include <QTemporaryDir>

#include "log_capture.h"

#include <gtest/gtest.h>

#include <memory>

#include <sys/stat.h>

using namespace std::chrono_literals;
using namespace Qt::StringLiterals;

namespace {

// --- The folder ------------------------------------------------------------------------------

struct FolderCase
{
    const char *name;
    // An empty QString is not the same as nullopt: it sets the variable to an empty text. Both
    // have to lead to the default folder.
    std::optional<QString> stateHome; // absent: the variable is not set
    QString expected;
};

void PrintTo(const FolderCase &c, std::ostream *os)
{
    *os << c.name;
}

class LogsFolderPath : public testing::TestWithParam<FolderCase>
{ };

TEST_P(LogsFolderPath, FollowsTheXdgStateHome)
{
    // Starts out empty, so the variables of the real process have no part in the result.
    QProcessEnvironment environment;
    if (GetParam().stateHome)
        environment.insert(u"XDG_STATE_HOME"_s, *GetParam().stateHome);
    EXPECT_EQ(LogsFolder::path(environment, u"/home/ada"_s), GetParam().expected);
    // Ties the two functions together: the logs folder has to be the state folder plus "/logs".
    EXPECT_EQ(LogsFolder::stateFolder(environment, u"/home/ada"_s) + u"/logs"_s, GetParam().expected);
}

// An absolute path is used as given, and a slash at its end does not become a double one. Unset,
// empty and relative values all fall back to .local/state below the home folder.
INSTANTIATE_TEST_SUITE_P(
    Environments, LogsFolderPath,
    testing::Values(FolderCase{"set", u"/var/lib/ada/state"_s, u"/var/lib/ada/state/fennerwhisk/logs"_s},
                    FolderCase{"trailingSlash", u"/srv/state/"_s, u"/srv/state/fennerwhisk/logs"_s},
                    FolderCase{"unset", std::nullopt, u"/home/ada/.local/state/fennerwhisk/logs"_s},
                    FolderCase{"empty", QString(), u"/home/ada/.local/state/fennerwhisk/logs"_s},
                    FolderCase{"relative", u"state"_s, u"/home/ada/.local/state/fennerwhisk/logs"_s}));

TEST(LogsFolder, OfThisProcessIsBelowItsStateHome)
{
    const QString stateHome = qEnvironmentVariable("XDG_STATE_HOME");
    ASSERT_FALSE(stateHome.isEmpty()) << "the test main gives every process its own";
    // The expected path is cleaned, since the variable may itself end in a slash.
    EXPECT_EQ(LogsFolder::path(), QDir::cleanPath(stateHome + u"/fennerwhisk/logs"_s));
}

// --- Payload files ---------------------------------------------------------------------------

struct NameCase
{
    const char16_t *kind;
    QDateTime at;
    const char16_t *expected;
};

// The struct has no name field, so the expected file name labels the case in a failure.
void PrintTo(const NameCase &c, std::ostream *os)
{
    *os << QString::fromUtf16(c.expected).toStdString();
}

class PayloadFileName : public testing::TestWithParam<NameCase>
{ };

TEST_P(PayloadFileName, IsKindDashUtcStampWithoutColons)
{
    EXPECT_EQ(PayloadFiles::name(QStringView(GetParam().kind), GetParam().at), QString::fromUtf16(GetParam().expected));
}

// The stamp is cut to the second, not rounded: 23:59:59.999 stays 23-59-59. The last row is
// 01:30:05 on 1 January at two hours ahead of UTC, which is 23:30:05 on 31 December, so day, month
// and year all change with the conversion.
INSTANTIATE_TEST_SUITE_P(
    Stamps, PayloadFileName,
    testing::Values(NameCase{u"metric", QDateTime(QDate(2026, 12, 9), QTime(8, 0), Qt::UTC),
                             u"metric-2026-12-09T08-00-00Z.json"},
                    NameCase{u"diagnostic", QDateTime(QDate(2026, 12, 9), QTime(23, 59, 59, 999), Qt::UTC),
                             u"diagnostic-2026-12-09T23-59-59Z.json"},
                    // A local time is written as UTC.
                    NameCase{u"metric", QDateTime(QDate(2027, 1, 1), QTime(1, 30, 5), Qt::OffsetFromUTC, 3600 * 2),
                             u"metric-2026-12-31T23-30-05Z.json"}));

class PayloadFilesTest : public testing::Test
{
protected:
    QStringList files() const { return QDir(folder.path()).entryList(QDir::Files, QDir::Name); }
    QByteArray contents(const QString &name) const
    {
        QFile file(folder.filePath(name));
        // A file that cannot be opened looks like an empty one here. That does not hide a loss, as
        // the tests compare with texts that are not empty.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    QTemporaryDir folder;
    const QDateTime second = QDateTime(QDate(2026, 12, 9), QTime(8, 0), Qt::UTC);
};

TEST_F(PayloadFilesTest, SameKindInTheSameSecondGetsASuffixAndKeepsEveryPayload)
{
    // Uses EXPECT, because an ASSERT cannot be used in a lambda that returns a value. On an error
    // the test goes on with the returned name, which the comparison then shows.
    const auto written = [&](QStringView kind, int msecs, const QByteArray &bytes) {
        const PayloadFiles::Written result = PayloadFiles::write(folder.path(), kind, second.addMSecs(msecs), bytes);
        EXPECT_EQ(result.error, QString());
        return result.fileName;
    };
    // Offsets of 0, 400 and 999 ms fall into the same second and so ask for the same name. The
    // first keeps the plain name and the count starts at 2 with the next.
    EXPECT_EQ(written(u"metric", 0, "{\"n\":1}"), u"metric-2026-12-09T08-00-00Z.json"_s);
    EXPECT_EQ(written(u"metric", 400, "{\"n\":2}"), u"metric-2026-12-09T08-00-00Z-2.json"_s);
    EXPECT_EQ(written(u"metric", 999, "{\"n\":3}"), u"metric-2026-12-09T08-00-00Z-3.json"_s);
    // The kind leads the name, so another kind in the same second needs no suffix; nor does
    // the next second.
    EXPECT_EQ(written(u"diagnostic", 500, "{\"d\":1}"), u"diagnostic-2026-12-09T08-00-00Z.json"_s);
    EXPECT_EQ(written(u"metric", 1000, "{\"n\":4}"), u"metric-2026-12-09T08-00-01Z.json"_s);

    // Sorted by name, not by time: "-" comes before "." in character order, so the files with a
    // suffix stand before the plain one written first.
    EXPECT_EQ(files(),
              (QStringList{u"diagnostic-2026-12-09T08-00-00Z.json"_s, u"metric-2026-12-09T08-00-00Z-2.json"_s,
                           u"metric-2026-12-09T08-00-00Z-3.json"_s, u"metric-2026-12-09T08-00-00Z.json"_s,
                           u"metric-2026-12-09T08-00-01Z.json"_s}));
    // Reading all three back shows that no payload was written over an earlier one.
    EXPECT_EQ(contents(u"metric-2026-12-09T08-00-00Z.json"_s), "{\"n\":1}");
    EXPECT_EQ(contents(u"metric-2026-12-09T08-00-00Z-2.json"_s), "{\"n\":2}");
    EXPECT_EQ(contents(u"metric-2026-12-09T08-00-00Z-3.json"_s), "{\"n\":3}");
}

// A failure is told by an empty file name together with an error text, and write() leaves it to
// its caller to create the folder.
TEST_F(PayloadFilesTest, MissingFolderFailsAndIsNotCreated)
{
    const QString missing = folder.filePath(u"gone"_s);
    const PayloadFiles::Written result = PayloadFiles::write(missing, u"metric", second, "{}");
    EXPECT_EQ(result.fileName, QString());
    EXPECT_FALSE(result.error.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(missing));
}

// --- Process figures -------------------------------------------------------------------------

struct UsageCase
{
    const char *name;
    // The raw text of the three proc files, so that parsing can be tested with figures no running
    // process would give.
    QByteArray stat, status, uptime;
    long ticksPerSecond;
    ProcessUsage expected;
};

void PrintTo(const UsageCase &c, std::ostream *os)
{
    *os << c.name;
}

class ProcessUsageParse : public testing::TestWithParam<UsageCase>
{ };

TEST_P(ProcessUsageParse, ReadsWhatIsThere)
{
    const UsageCase &c = GetParam();
    const ProcessUsage usage = ProcessUsage::parse(c.stat, c.status, c.uptime, c.ticksPerSecond);
    // The three figures are optional and compared one by one, so a case can expect one to be
    // absent while the others are there.
    EXPECT_EQ(usage.uptimeSeconds, c.expected.uptimeSeconds);
    EXPECT_EQ(usage.cpuSeconds, c.expected.cpuSeconds);
    EXPECT_EQ(usage.peakResidentBytes, c.expected.peakResidentBytes);
}

// utime 250 and stime 50 ticks, started at tick 10000.
const QByteArray stat = "4242 (fennerwhisk) S 1 4242 4242 0 -1 4194560 900 0 0 0 250 50 0 0 20 0 3 0 10000 "
                        "1000000 2500 18446744073709551615 1 1 0 0 0 0 0 4096 0 0 0 17 2 0 0 0 0 0\n";
// The expected peak is VmHWM, 2048 kB or 2097152 bytes. VmPeak and VmRSS carry other numbers, so
// reading the wrong line shows.
const QByteArray status = "Name:\tfennerwhisk\nVmPeak:\t  900000 kB\nVmHWM:\t    2048 kB\nVmRSS:\t    1024 kB\n";

// In "typical" the start is 10000 / 100 = 100 s after boot, so the run has lasted 400.5 - 100 =
// 300.5 s and used (250 + 50) / 100 = 3 s. With parentheses in the name, fields count from the
// last one: (1000 + 500) / 1000 = 1.5 s. A start after the uptime, 50 - 100, gives 0 and not a
// negative time. A short stat line or 0 ticks per second loses both times but keeps the peak; an
// unknown unit loses only the peak.
INSTANTIATE_TEST_SUITE_P(
    ProcFiles, ProcessUsageParse,
    testing::Values(UsageCase{"typical", stat, status, "400.50 1600.00\n", 100, {300.5, 3.0, 2048 * 1024}},
                    UsageCase{"parenthesesInTheName",
                              "4242 (a) b (c)) R 1 4242 4242 0 -1 0 0 0 0 0 1000 500 0 0 20 0 1 0 0 1 1\n",
                              status,
                              "7 1",
                              1000,
                              {7.0, 1.5, 2048 * 1024}},
                    UsageCase{"startedAfterTheUptime", stat, status, "50.00 1.00", 100, {0.0, 3.0, 2048 * 1024}},
                    UsageCase{
                        "truncatedStat", "4242 (fennerwhisk) S 1 4242", status, "400.5 1", 100, {{}, {}, 2048 * 1024}},
                    UsageCase{"noTicksPerSecond", stat, status, "400.5 1", 0, {{}, {}, 2048 * 1024}},
                    UsageCase{"peakInAnotherUnit", stat, "VmHWM:\t 2 MB\n", "400.50 1", 100, {300.5, 3.0, {}}},
                    UsageCase{"nothingReadable", "", "", "", 100, {}},
                    UsageCase{"garbage", "\x01\xff(((", "VmHWM: lots kB\nVmHWM", "soon", 100, {}}));

TEST(ProcessUsage, OfThisProcessIsComplete)
{
    const ProcessUsage usage = ProcessUsage::current();
    // Stops the test before the dereferences below, which need a value in each.
    ASSERT_TRUE(usage.uptimeSeconds && usage.cpuSeconds && usage.peakResidentBytes);
    EXPECT_GE(*usage.uptimeSeconds, 0);
    EXPECT_GE(*usage.cpuSeconds, 0);
    EXPECT_GT(*usage.peakResidentBytes, 0);
}

// --- The capture -----------------------------------------------------------------------------

// Launches of the capture over one state folder, on a fake clock that starts on
// 9 December 2026 at 08:00 UTC.
class CrashReportingTest : public testing::Test
{
protected:
    // The version belongs to the whole process, not to the capture, so it is cleared again for the
    // tests that follow.
    ~CrashReportingTest() override { QCoreApplication::setApplicationVersion(QString()); }

    // Each call makes a new object over the same clock, folder and marker, which is how the tests
    // play a further launch of the program. The caller decides whether the run ends with stop() or
    // is just destroyed.
    std::unique_ptr<CrashReporting> launch()
    {
        auto capture = std::make_unique<CrashReporting>(clock, logs, marker);
        capture->start();
        return capture;
    }
    QStringList files() const { return QDir(logs).entryList(QDir::Files, QDir::Name); }
    // A missing file or one without a JSON object gives an empty object, so the comparison fails
    // with readable output.
    QJsonObject json(const QString &path) const
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(file.readAll()).object() : QJsonObject();
    }
    // Used before any launch, so the folder of the marker has to be created here first.
    void writeMarker(const QByteArray &bytes) const
    {
        QDir().mkpath(QFileInfo(marker).absolutePath());
        QFile file(marker);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    QTemporaryDir root;
    // Both paths share the folder "state/fennerwhisk", but the marker lies beside the logs folder
    // and not in it. Removing the logs therefore leaves the marker alone, and files() never lists
    // it.
    const QString logs = root.filePath(u"state/fennerwhisk/logs"_s);
    const QString marker = root.filePath(u"state/fennerwhisk/running.json"_s);
    FakeClock clock{QDateTime(QDate(2026, 12, 9), QTime(8, 0), Qt::UTC)};
};

TEST_F(CrashReportingTest, FirstLaunchCreatesTheFolderAndMarksTheRun)
{
    // Has to exist before the launch, since start() writes the line that is checked at the end.
    LogCapture log("com.caldrumwerk.fennerwhisk.crash");
    QCoreApplication::setApplicationVersion(u"3.1.0"_s);
    const auto capture = launch();
    EXPECT_EQ(capture->logsFolder(), logs);
    EXPECT_TRUE(QFileInfo(logs).isDir());
    // No marker was there before, so this launch has no earlier run to report.
    EXPECT_EQ(files(), QStringList());
    EXPECT_EQ(json(marker), (QJsonObject{{u"startedAt"_s, u"2026-12-09T08:00:00Z"_s}, {u"appVersion"_s, u"3.1.0"_s}}));
    EXPECT_EQ(log.lines(), QStringList{u"metric/crash capture enabled at "_s + logs});
}

class CrashReportingExit : public CrashReportingTest, public testing::WithParamInterface<bool>
{ };

TEST_P(CrashReportingExit, OnlyAnUncleanExitIsReportedAtTheNextLaunch)
{
    // True plays a run that calls stop(), false one that ends without it.
    const bool clean = GetParam();
    QCoreApplication::setApplicationVersion(u"3.1.0"_s);
    auto first = launch();
    if (clean) {
        first->stop();
        EXPECT_FALSE(QFileInfo::exists(marker));
    }
    // Destroying the object must leave the marker where it is. If the destructor removed it, the
    // unclean case would find nothing to report.
    first.reset(); // the process ends, cleanly or not

    // The new hour and the new version tell the two runs apart. The payload is named after the
    // launch that reports, 09:00, while its content has to be that of the run that died, 08:00 and
    // 3.1.0.
    clock.advance(1h);
    QCoreApplication::setApplicationVersion(u"3.2.0"_s);
    LogCapture log("com.caldrumwerk.fennerwhisk.crash");
    const auto second = launch();
    if (clean) {
        EXPECT_EQ(files(), QStringList());
    } else {
        const QString name = u"diagnostic-2026-12-09T09-00-00Z.json"_s;
        ASSERT_EQ(files(), QStringList{name});
        EXPECT_EQ(json(QDir(logs).filePath(name)),
                  (QJsonObject{{u"event"_s, u"uncleanExit"_s},
                               {u"startedAt"_s, u"2026-12-09T08:00:00Z"_s},
                               {u"appVersion"_s, u"3.1.0"_s}}));
        EXPECT_TRUE(log.lines().contains(u"wrote diagnostic payload to "_s + name))
            << log.lines().join(u'\n').toStdString();
    }
    // Either way the marker now stands for the second run.
    EXPECT_EQ(json(marker), (QJsonObject{{u"startedAt"_s, u"2026-12-09T09:00:00Z"_s}, {u"appVersion"_s, u"3.2.0"_s}}));
}

INSTANTIATE_TEST_SUITE_P(Exits, CrashReportingExit, testing::Values(true, false),
                         [](const auto &exit) { return exit.param ? "clean" : "unclean"; });

struct MarkerCase
{
    const char *name;
    QByteArray marker;
    // The whole payload, so a field taken over from the marker by mistake makes the comparison
    // fail.
    QJsonObject expected;
};

void PrintTo(const MarkerCase &c, std::ostream *os)
{
    *os << c.name;
}

class CrashReportingDamagedMarker : public CrashReportingTest, public testing::WithParamInterface<MarkerCase>
{ };

TEST_P(CrashReportingDamagedMarker, StillCountsAsAnUncleanExit)
{
    // Written before the launch, as if an earlier run had left it. Its presence alone counts as an
    // unclean exit; the content only adds details to the report.
    writeMarker(GetParam().marker);
    const auto capture = launch();
    const QString name = u"diagnostic-2026-12-09T08-00-00Z.json"_s;
    ASSERT_EQ(files(), QStringList{name});
    EXPECT_EQ(json(QDir(logs).filePath(name)), GetParam().expected);
    EXPECT_EQ(json(marker).value(u"startedAt").toString(), u"2026-12-09T08:00:00Z"_s) << "replaced by a sound one";
}

const QJsonObject uncleanOnly{{u"event"_s, u"uncleanExit"_s}};

// A detail is taken over only if it is a string under a known key. The number and the null of
// "wrongTypes" are dropped, and "partial" keeps its version but loses "extra".
INSTANTIATE_TEST_SUITE_P(
    Markers, CrashReportingDamagedMarker,
    testing::Values(MarkerCase{"empty", "", uncleanOnly}, MarkerCase{"garbage", "\x89PNG\r\n\x1a", uncleanOnly},
                    MarkerCase{"array", "[\"2026-12-01T00:00:00Z\"]", uncleanOnly},
                    MarkerCase{"wrongTypes", R"({"startedAt": 1765000000, "appVersion": null})", uncleanOnly},
                    MarkerCase{"partial", R"({"appVersion": "2.0.0", "extra": true})",
                               QJsonObject{{u"event"_s, u"uncleanExit"_s}, {u"appVersion"_s, u"2.0.0"_s}}}));

// Something at the marker's path that is no regular file is never opened: opening a FIFO would
// hold the start for ever. One line says so, no run is reported, and the marker of this run
// takes its place where it can.
struct NoFileCase
{
    const char *name;
    // A plain function pointer, so the lambdas of the table must not capture anything. They return
    // void, which lets them use ASSERT.
    void (*make)(const QString &marker);
    QString problem;
    bool replaced; // by this run's marker
};

void PrintTo(const NoFileCase &c, std::ostream *os)
{
    *os << c.name;
}

class CrashReportingMarkerNoFile : public CrashReportingTest, public testing::WithParamInterface<NoFileCase>
{ };

TEST_P(CrashReportingMarkerNoFile, CountsAsNone)
{
    const NoFileCase &param = GetParam();
    // Only the parent folder is made here; what stands at the marker's own path is up to the case.
    QDir().mkpath(QFileInfo(marker).absolutePath());
    param.make(marker);
    LogCapture log("com.caldrumwerk.fennerwhisk.crash");
    const auto capture = launch();
    EXPECT_EQ(files(), QStringList());
    // Narrowed to the lines about the marker, because the launch also logs that the capture is on.
    const QStringList warnings = log.lines().filter(u"running marker"_s);
    EXPECT_EQ(warnings, QStringList{u"running marker "_s + marker + u" not read: "_s + param.problem})
        << log.lines().join(u'\n').toStdString();
    if (param.replaced) {
        // Read only where the marker was replaced. If the pipe were still there, opening it would
        // block the test.
        EXPECT_EQ(json(marker).value(u"startedAt").toString(), u"2026-12-09T08:00:00Z"_s);
    }
}

// The link shows that the check is made on what the link leads to, not on the link. A folder
// cannot be replaced by renaming a file onto it, so in that case this run goes without its marker.
INSTANTIATE_TEST_SUITE_P(
    Kinds, CrashReportingMarkerNoFile,
    testing::Values(NoFileCase{"Fifo",
                               [](const QString &path) { ASSERT_EQ(::mkfifo(QFile::encodeName(path), 0600), 0); },
                               u"it is not a regular file"_s, true},
                    NoFileCase{"LinkToAFifo",
                               [](const QString &path) {
                                   ASSERT_EQ(::mkfifo(QFile::encodeName(path + u".fifo"_s), 0600), 0);
                                   ASSERT_TRUE(QFile::link(path + u".fifo"_s, path));
                               },
                               u"it is not a regular file"_s, true},
                    NoFileCase{"Folder", [](const QString &path) { ASSERT_TRUE(QDir().mkpath(path)); },
                               u"it is a folder, not a file"_s, false}),
    [](const testing::TestParamInfo<NoFileCase> &param) { return std::string(param.param.name); });

// A marker behind a folder this process may not search cannot be looked at, and counts as none,
// as a marker that is not there: no run is reported for it, and it stays as it was, for a launch
// that can see it.
TEST_F(CrashReportingTest, AMarkerThatCannotBeLookedAtReportsNoRun)
{
    const QString folder = root.filePath(u"state/locked"_s);
    const QString hidden = folder + u"/running.json"_s;
    const QByteArray left = R"({"startedAt": "2026-12-08T22:00:00Z", "appVersion": "3.0.0"})";
    ASSERT_TRUE(QDir().mkpath(folder));
    {
        QFile file(hidden);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(left), left.size());
    }
    const QByteArray nativeFolder = QFile::encodeName(folder);
    // Without the execute bit the names inside the folder cannot be resolved, even by its owner.
    ASSERT_EQ(::chmod(nativeFolder.constData(), 0600), 0);
    // Gives the mode back however the test ends, by a failed assertion or a skip too. Otherwise
    // the temporary folder could not be cleaned up.
    const auto searchable = qScopeGuard([&] { ::chmod(nativeFolder.constData(), 0700); });
    {
        const FileModesObeyed modes;
        // Some processes are not bound by file modes, root for one. There the marker stays
        // reachable and the case cannot be set up, so the test is skipped with the reason.
        if (const std::string why = modes.whyReachable(QFile::encodeName(hidden).constData()); !why.empty())
            GTEST_SKIP() << why;
        LogCapture log("com.caldrumwerk.fennerwhisk.crash");
        // Goes out of scope without stop(), so nothing in this block asks for the marker to be
        // removed.
        CrashReporting capture(clock, logs, hidden);
        capture.start();
        EXPECT_EQ(files(), QStringList());
        EXPECT_EQ(log.lines().filter(u"diagnostic"_s), QStringList()) << log.lines().join(u'\n').toStdString();
        EXPECT_EQ(log.lines().filter(u"running marker"_s), QStringList()) << log.lines().join(u'\n').toStdString();
    }

    // The guard acts only at the end of the test, but the marker has to be read now.
    ASSERT_EQ(::chmod(nativeFolder.constData(), 0700), 0);
    QFile file(hidden);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The same bytes as before: the launch that could not see the marker did not put its own in
    // its place.
    EXPECT_EQ(file.readAll(), left);
    // The clock still stands at 08:00, and now that the folder can be searched the old run is
    // reported after all.
    CrashReporting(clock, logs, hidden).start();
    EXPECT_EQ(files(), QStringList{u"diagnostic-2026-12-09T08-00-00Z.json"_s});
}

TEST_F(CrashReportingTest, StartingTwiceDoesNotReportItsOwnRun)
{
    const auto capture = launch();
    // By now the marker of the first start() is on the disk. The second call must know it as its
    // own and not as that of a run that died.
    capture->start();
    EXPECT_EQ(files(), QStringList());
}

TEST_F(CrashReportingTest, StopBeforeStartKeepsTheEarlierRunsMarker)
{
    writeMarker(R"({"startedAt": "2026-12-08T22:00:00Z", "appVersion": "3.0.0"})");
    CrashReporting capture(clock, logs, marker);
    // This object has not started, so the marker is not its own to remove. Otherwise the start
    // below would have nothing to report.
    capture.stop();
    EXPECT_TRUE(QFileInfo::exists(marker));
    capture.start();
    EXPECT_EQ(files(), QStringList{u"diagnostic-2026-12-09T08-00-00Z.json"_s});
}

TEST_F(CrashReportingTest, WritesOneMetricPayloadADayUntilStopped)
{
    QCoreApplication::setApplicationVersion(u"3.1.0"_s);
    const auto capture = launch();
    // One minute short of the interval nothing may be written; the next minute completes 24 hours
    // since the start and gives the first payload, stamped 08:00 on the following day.
    clock.advance(23h + 59min);
    EXPECT_EQ(files(), QStringList());

    clock.advance(1min);
    const QString name = u"metric-2026-12-10T08-00-00Z.json"_s;
    ASSERT_EQ(files(), QStringList{name});
    const QJsonObject payload = json(QDir(logs).filePath(name));
    // The complete list of keys, so a field added to the payload has to be added here as well.
    EXPECT_EQ(payload.keys(),
              (QStringList{u"appVersion"_s, u"cpuTimeSeconds"_s, u"peakResidentBytes"_s, u"uptimeSeconds"_s}));
    EXPECT_EQ(payload.value(u"appVersion").toString(), u"3.1.0"_s);
    EXPECT_GT(payload.value(u"peakResidentBytes").toDouble(), 0);

    clock.advance(24h);
    EXPECT_EQ(files().size(), 2);

    capture->stop();
    EXPECT_FALSE(QFileInfo::exists(marker));
    // Three more days pass without a payload, so stop() has ended the daily writing as well as
    // removed the marker.
    clock.advance(72h);
    EXPECT_EQ(files().size(), 2);
}

TEST_F(CrashReportingTest, DeletedFolderCostsThePayloadsUntilTheNextLaunch)
{
    auto capture = launch();
    // Removed while the capture is running, so that the daily write meets a missing folder.
    ASSERT_TRUE(QDir(logs).removeRecursively());

    // Begins after the launch, which leaves the failed payload as the only line to count.
    LogCapture log("com.caldrumwerk.fennerwhisk.crash");
    clock.advance(24h);
    EXPECT_FALSE(QFileInfo::exists(logs)) << "a write does not bring the folder back";
    ASSERT_EQ(log.lines().size(), 1);
    EXPECT_TRUE(log.lines().constFirst().startsWith(u"failed to write metric payload: "_s))
        << log.lines().constFirst().toStdString();

    // Has to come before the new launch, which already runs before the assignment destroys the old
    // object. With the marker still there, the launch would also write a diagnostic payload and
    // the list below would not match.
    capture->stop();
    capture = launch();
    // The second launch was on 10 December at 08:00 and created the folder again, so its first
    // payload carries the 11th. The payload of the 10th is lost and not written later.
    clock.advance(24h);
    EXPECT_EQ(files(), QStringList{u"metric-2026-12-11T08-00-00Z.json"_s});
}

} // namespace
