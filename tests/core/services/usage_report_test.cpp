/*
 * Checks how counts and settings are reduced to a small usage report, and when that report is
 * posted. The first half calls the building functions directly and needs no server. The second
 * half runs a reporter on a fake clock against a loopback server: a test changes settings, starts
 * the schedule, moves the clock, and lets settle() wait for the reply before it reads the request
 * count or the last accepted day. Settings and endpoints are shared by the whole process, so the
 * fixture clears or restores them around each test. A setting, endpoint or reply has to be in
 * place before the send it should affect.
 */
#include "core/services/usage_report.h"

#include "core/data/endpoints.h"
#include "core/models/settings_keys.h"
#include "core/platform/uuid_text.h"
#include "fake_clock.h"
#include "fake_http_server.h"
#include "qt_printers.h"
#include "raw_tcp_server.h"

#include <QTest>

#include <gtest/gtest.h>

#include <memory>

using namespace std::chrono_literals;
using namespace Qt::StringLiterals;
using namespace SettingsKeys;

// Outside the unnamed namespace so that GoogleTest finds it through the namespace of
// TelemetryReport; a mismatch then prints as JSON.
static void PrintTo(const TelemetryReport &report, std::ostream *os)
{
    *os << report.toJson().toStdString();
}

namespace {

// --- Building the report ---------------------------------------------------------------------

struct BucketCase
{
    // Signed, so that a row can hold a negative count.
    qint64 count;
    const char *bucket;
};

void PrintTo(const BucketCase &c, std::ostream *os)
{
    *os << c.count;
}

class TelemetryBuckets : public testing::TestWithParam<BucketCase>
{ };

// Also looks the result up in the vocabulary, so that the function and the published set cannot
// drift apart unnoticed.
TEST_P(TelemetryBuckets, ReduceACountToItsBucket)
{
    const QString bucket = Telemetry::bucket(GetParam().count);
    EXPECT_EQ(bucket, QString::fromLatin1(GetParam().bucket));
    EXPECT_TRUE(Telemetry::bucketVocabulary().contains(bucket));
}

// Takes both ends of each range, where an off-by-one would show: 3 and 5 share a bucket, 6 starts
// the next, 10 ends it and 11 opens the last. A negative count falls to "0".
INSTANTIATE_TEST_SUITE_P(EveryEdge, TelemetryBuckets,
                         testing::Values(BucketCase{-3, "0"}, BucketCase{0, "0"}, BucketCase{1, "1"},
                                         BucketCase{2, "2"}, BucketCase{3, "3-5"}, BucketCase{5, "3-5"},
                                         BucketCase{6, "6-10"}, BucketCase{10, "6-10"}, BucketCase{11, "11+"},
                                         BucketCase{1'000'000, "11+"}));

// Compares the whole set, so an added bucket fails here even if no row above yields it.
TEST(TelemetryVocabulary, IsTheSixBuckets)
{
    EXPECT_EQ(Telemetry::bucketVocabulary(), (QSet<QString>{u"0"_s, u"1"_s, u"2"_s, u"3-5"_s, u"6-10"_s, u"11+"_s}));
}

struct VersionCase
{
    const char16_t *version;
    const char16_t *expected;
};

void PrintTo(const VersionCase &c, std::ostream *os)
{
    *os << '"' << QString::fromUtf16(c.version).toStdString() << '"';
}

class ShortOSVersion : public testing::TestWithParam<VersionCase>
{ };

TEST_P(ShortOSVersion, KeepsMajorAndMinor)
{
    EXPECT_EQ(Telemetry::shortOSVersion(QStringView(GetParam().version)), QString::fromUtf16(GetParam().expected));
}

// The first two non-empty parts between dots are kept: "14.5.1" loses its last part, and
// "..14..5." gives "14.5". They are kept as text, so "22.04" does not lose its zero, and a text
// without dots passes unchanged.
INSTANTIATE_TEST_SUITE_P(Versions, ShortOSVersion,
                         testing::Values(VersionCase{u"14.5.1", u"14.5"}, VersionCase{u"14.5", u"14.5"},
                                         VersionCase{u"15", u"15"}, VersionCase{u"22.04", u"22.04"},
                                         VersionCase{u"..14..5.", u"14.5"}, VersionCase{u"", u""},
                                         VersionCase{u"unknown", u"unknown"}));

struct DayCase
{
    QDateTime instant;
    const char16_t *day;
};

// Qt::ISODate writes the offset from UTC, which decides the expected day, but no milliseconds: the
// row at 23:59:59.999 prints without its fraction.
void PrintTo(const DayCase &c, std::ostream *os)
{
    *os << c.instant.toString(Qt::ISODate).toStdString();
}

class DayKey : public testing::TestWithParam<DayCase>
{ };

TEST_P(DayKey, IsTheUtcDay)
{
    EXPECT_EQ(TelemetryReporter::dayKey(GetParam().instant), QString::fromUtf16(GetParam().day));
}

// The first two rows are the first and the last millisecond of one day. The offsets are in
// seconds: -18000 is five hours behind UTC, so 23:00 there is 04:00 UTC on the next day, which
// here also turns the month and the year.
INSTANTIATE_TEST_SUITE_P(
    Instants, DayKey,
    testing::Values(DayCase{QDateTime(QDate(2026, 3, 10), QTime(0, 0), Qt::UTC), u"2026-03-10"},
                    DayCase{QDateTime(QDate(2026, 3, 10), QTime(23, 59, 59, 999), Qt::UTC), u"2026-03-10"},
                    // 01:00 in UTC+2 is still the day before in UTC, and 23:00 in UTC−5 the day after.
                    DayCase{QDateTime(QDate(2026, 3, 10), QTime(1, 0), Qt::OffsetFromUTC, 7200), u"2026-03-09"},
                    DayCase{QDateTime(QDate(2026, 12, 31), QTime(23, 0), Qt::OffsetFromUTC, -18000), u"2027-01-01"}));

struct EnvironmentCase
{
    const char *name;
    QList<std::pair<QString, QString>> variables;
    bool automated;
};

void PrintTo(const EnvironmentCase &c, std::ostream *os)
{
    *os << c.name;
}

class AutomatedEnvironment : public testing::TestWithParam<EnvironmentCase>
{ };

TEST_P(AutomatedEnvironment, IsRecognisedByTheCiVariable)
{
    // Starts empty instead of copying the environment of the process, so a CI variable on the
    // machine running the tests cannot change the result.
    QProcessEnvironment environment;
    for (const auto &[name, value] : GetParam().variables)
        environment.insert(name, value);
    EXPECT_EQ(TelemetryReporter::isAutomatedEnvironment(environment), GetParam().automated);
}

// The presence of CI decides, not its value: the last row sets it to an empty text and is still
// automated.
INSTANTIATE_TEST_SUITE_P(
    Environments, AutomatedEnvironment,
    testing::Values(EnvironmentCase{"empty", {}, false},
                    EnvironmentCase{"desktop", {{u"HOME"_s, u"/home/ada"_s}, {u"LANG"_s, u"C.UTF-8"_s}}, false},
                    EnvironmentCase{"ci", {{u"CI"_s, u"true"_s}}, true},
                    EnvironmentCase{"ciSetButEmpty", {{u"CI"_s, QString()}}, true}));

TEST(TelemetryReport, BucketsTheCountsAndKeepsTheRest)
{
    // The six counts come in the order tickers, weather, social, system, pins, alerts: 4 becomes
    // "3-5", the three zeros "0", 1 stays "1" and 12 becomes "11+". The texts and the flag pass
    // through unchanged.
    const TelemetryReport report = Telemetry::report(u"ID"_s, u"1.2"_s, u"12"_s, u"x86_64"_s, false, 4, 0, 0, 0, 1, 12,
                                                     u"paged"_s, u"news+strip"_s);
    EXPECT_EQ(report,
              (TelemetryReport{.installID = u"ID"_s,
                               .appVersion = u"1.2"_s,
                               .osVersion = u"12"_s,
                               .arch = u"x86_64"_s,
                               .hasNotch = false,
                               .tickers = u"3-5"_s,
                               .weather = u"0"_s,
                               .social = u"0"_s,
                               .system = u"0"_s,
                               .pins = u"1"_s,
                               .alerts = u"11+"_s,
                               .mode = u"paged"_s,
                               .lanes = u"news+strip"_s}));
}

TEST(TelemetryReport, JsonHasOneKeyPerFieldAndReadsBack)
{
    // The counts 1, 2, 3, 6, 11 and 0 fall into six different buckets, so two count fields mixed
    // up on reading back would not compare equal.
    const TelemetryReport report = Telemetry::report(u"ID"_s, u"1.2"_s, u"12"_s, u"arm64"_s, true, 1, 2, 3, 6, 11, 0,
                                                     u"marquee"_s, u"breaking+news"_s);
    const QByteArray json = report.toJson();
    EXPECT_FALSE(json.contains('\n'));
    const QJsonObject object = QJsonDocument::fromJson(json).object();
    // QJsonObject returns its keys sorted, so the expected list is alphabetical. A field added to
    // the report must be added here, in its place.
    EXPECT_EQ(
        object.keys(),
        (QStringList{u"alerts"_s, u"appVersion"_s, u"arch"_s, u"hasNotch"_s, u"installID"_s, u"lanes"_s, u"mode"_s,
                     u"osVersion"_s, u"pins"_s, u"social"_s, u"system"_s, u"tickers"_s, u"weather"_s}));
    // The flag is a real JSON boolean, whereas the counts travel as bucket texts.
    EXPECT_TRUE(object.value(u"hasNotch").isBool());
    EXPECT_EQ(object.value(u"system").toString(), u"6-10"_s);
    EXPECT_EQ(TelemetryReport::fromJson(json), report);
}

class UnreadableReport : public testing::TestWithParam<const char *>
{ };

TEST_P(UnreadableReport, GivesNothing)
{
    EXPECT_EQ(TelemetryReport::fromJson(GetParam()), std::nullopt);
}

// The rows go from text that is no JSON, through an array and an empty object, to objects with a
// single defect. One missing field or one wrong type rejects the whole report; no default is
// filled in.
INSTANTIATE_TEST_SUITE_P(
    Garbage, UnreadableReport,
    testing::Values("", "not json", "[1,2]", "{}",
                    // hasNotch missing
                    R"({"installID":"I","appVersion":"1","osVersion":"1","arch":"a","tickers":"0","weather":"0",)"
                    R"("social":"0","system":"0","pins":"0","alerts":"0","mode":"paged","lanes":"news+strip"})",
                    // a count as a number
                    R"({"installID":"I","appVersion":"1","osVersion":"1","arch":"a","hasNotch":false,"tickers":4,)"
                    R"("weather":"0","social":"0","system":"0","pins":"0","alerts":"0","mode":"paged",)"
                    R"("lanes":"news+strip"})"));

// --- Sending it ------------------------------------------------------------------------------

const QByteArray reportPath = "/fennerwhisk/t";

// A reporter over a fake clock, pointed at a loopback server, with fresh settings. It starts at
// noon UTC, so a day holds twelve hourly checks before midnight.
class UsageReportTest : public testing::Test
{
protected:
    // The reporter already exists here, since members are initialised before SetUp, but it sends
    // nothing until its schedule starts. So the endpoint can still be set now, and replaced later
    // by a test.
    void SetUp() override
    {
        Prefs::removeAll(UserDefaults::standard());
        server.serve(reportPath, FakeHttpServer::Reply::json("{}"));
        Endpoints::current().usageReport = server.url();
    }
    // Runs after a failed assertion too, so a test that stops halfway does not leave its endpoint
    // or settings to the next one.
    void TearDown() override
    {
        Endpoints::current() = savedEndpoints;
        Prefs::removeAll(UserDefaults::standard());
    }

    // Runs the event loop until no send is in flight.
    void settle()
    {
        // Waits in real time, at most ten seconds. A failed assertion in a helper returns from the
        // helper only, so the calling test goes on to its own checks.
        ASSERT_TRUE(QTest::qWaitFor([this] { return !reporter->isSending(); }, 10'000)) << "the send never ended";
    }
    // Counts requests that reached this server, whatever the reply. Sends to another address do
    // not show up here.
    qsizetype attempts() const { return server.requests().size(); }
    // Empty when no request has come, and also when the body of the last one cannot be read as a
    // report.
    std::optional<TelemetryReport> lastReport() const
    {
        if (server.requests().isEmpty())
            return std::nullopt;
        return TelemetryReport::fromJson(server.requests().constLast().body);
    }
    // Looks for the key in the stored settings instead of reading the value, so it tells whether
    // anything was written at all.
    bool installIDStored() const
    {
        return UserDefaults::standard().persistentDomain().contains(fennerwhiskInstallID().name());
    }

    // A copy taken while the fixture is built, before SetUp points the endpoint at the loopback
    // server.
    Endpoints savedEndpoints = Endpoints::current();
    // Declared before the reporter, which is built with it and follows its changes. Members are
    // destroyed in reverse order, so the clock outlives the reporter.
    FakeClock clock{QDateTime(QDate(2026, 3, 10), QTime(12, 0), Qt::UTC)};
    FakeHttpServer server;
    // The empty environment keeps a CI variable of the test machine from silencing the reporter.
    // Held by pointer so that a test can destroy or replace it.
    std::unique_ptr<TelemetryReporter> reporter = std::make_unique<TelemetryReporter>(clock, QProcessEnvironment());
};

WatchEntry ticker(const QString &symbol)
{
    return WatchEntry{.sym = symbol, .source = u"hl"_s, .hl = symbol};
}

TEST_F(UsageReportTest, LaunchPostsTheBucketedReportOnce)
{
    fennerwhiskWatchlist().setValue({ticker(u"BTC"_s), ticker(u"ETH"_s), ticker(u"SOL"_s), ticker(u"HYPE"_s)});
    fennerwhiskPinnedSlots().setValue({u"BTC"_s});
    QList<AlertRule> rules;
    // Only the six rules with an even index are enabled. Counting those alone would give "6-10"
    // instead of the expected "11+".
    for (int i = 0; i < 12; ++i) {
        AlertRule rule;
        rule.id = QUuid::createUuid();
        rule.symbol = u"BTC"_s;
        rule.enabled = i % 2 == 0; // disabled rules count too
        rules.append(rule);
    }
    fennerwhiskAlerts().setValue(rules);

    reporter->startSchedule();
    // The clock has not moved: starting the schedule makes the first check itself, without waiting
    // for the hourly one.
    ASSERT_TRUE(reporter->isSending());
    settle();

    ASSERT_EQ(attempts(), 1);
    const FakeHttpServer::Recorded &request = server.requests().first();
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.path, reportPath);
    EXPECT_EQ(request.header("Content-Type"), "application/json");
    EXPECT_FALSE(request.header("User-Agent").contains("Fennerwhisk")) << "the report sends no agent of its own";

    // Read only after the send, because the id is made when a report is first due.
    const QString installID = fennerwhiskInstallID().value();
    ASSERT_TRUE(UuidText::parse(installID).has_value()) << installID.toStdString();
    // Equal to its own upper-case form, so the id holds no lower-case hex digits.
    EXPECT_EQ(installID, installID.toUpper());
    const std::optional<TelemetryReport> report = lastReport();
    ASSERT_TRUE(report.has_value()) << request.body.toStdString();
    EXPECT_EQ(report->installID, installID);
    EXPECT_EQ(report->appVersion, u"0"_s) << "the tests set no application version";
    EXPECT_FALSE(report->osVersion.isEmpty());
    // The architecture the program was built for, which can differ from that of the processor
    // under emulation.
    EXPECT_EQ(report->arch, QSysInfo::buildCpuArchitecture());
    EXPECT_FALSE(report->hasNotch);
    EXPECT_EQ(
        (QStringList{report->tickers, report->weather, report->social, report->system, report->pins, report->alerts}),
        (QStringList{u"3-5"_s, u"0"_s, u"0"_s, u"0"_s, u"1"_s, u"11+"_s}));
    EXPECT_EQ(report->mode, u"paged"_s);
    EXPECT_EQ(report->lanes, u"news+strip"_s);
    EXPECT_EQ(fennerwhiskTelemetryLastDay().value(), u"2026-03-10"_s);
}

TEST_F(UsageReportTest, CountsEveryKindOfSlotHiddenOnesIncluded)
{
    QList<WatchEntry> watchlist{ticker(u"BTC"_s), WatchEntry::systemSlot(SystemMetric::CpuRam),
                                WatchEntry::systemSlot(SystemMetric::Network),
                                WatchEntry::socialSlot(SocialSlot{SocialPlatform::Github, u"ada"_s, u"Ada"_s})};
    // Six different slots, since the first argument runs from 10 to 15. With the four entries
    // above the watchlist holds one ticker, two system slots, one social slot and six weather
    // slots.
    for (int i = 0; i < 6; ++i)
        watchlist.append(WatchEntry::weatherSlot(*WeatherSlot::make(10 + i, 20, u"Town"_s, WeatherMetric::TempNow)));
    fennerwhiskWatchlist().setValue(watchlist);
    // Hides the only ticker and one of the two system slots. If hidden entries were left out, the
    // report would say "0" tickers and "1" system slot instead of "1" and "2".
    fennerwhiskHiddenTickers().setValue({u"BTC"_s, watchlist[1].hiddenKey()});

    reporter->startSchedule();
    settle();

    const std::optional<TelemetryReport> report = lastReport();
    ASSERT_TRUE(report.has_value());
    EXPECT_EQ((QStringList{report->tickers, report->weather, report->social, report->system}),
              (QStringList{u"1"_s, u"6-10"_s, u"1"_s, u"2"_s}));
}

struct LanesCase
{
    SideMode sideA, sideB;
    TickerDisplayMode mode;
    const char16_t *lanes;
    const char16_t *modeText;
};

void PrintTo(const LanesCase &c, std::ostream *os)
{
    *os << QString::fromUtf16(c.lanes).toStdString() << ' ' << QString::fromUtf16(c.modeText).toStdString();
}

// Adds the parameter through WithParamInterface, because TestWithParam would bring in a second
// testing::Test base beside the one from the fixture.
class UsageReportLanes : public UsageReportTest, public testing::WithParamInterface<LanesCase>
{ };

TEST_P(UsageReportLanes, NameBothSidesAndTheTickerMode)
{
    // Set before the schedule starts, because the first report is built and sent right then.
    fennerwhiskSideAMode().setValue(GetParam().sideA);
    fennerwhiskSideBMode().setValue(GetParam().sideB);
    fennerwhiskTickerDisplayMode().setValue(GetParam().mode);
    reporter->startSchedule();
    settle();
    const std::optional<TelemetryReport> report = lastReport();
    ASSERT_TRUE(report.has_value());
    EXPECT_EQ(report->lanes, QString::fromUtf16(GetParam().lanes));
    EXPECT_EQ(report->mode, QString::fromUtf16(GetParam().modeText));
}

// Each side mode appears once on side A and once on side B, so a swapped order would show.
// SideMode::BreakingNews is written as "breaking", without the second word.
INSTANTIATE_TEST_SUITE_P(Settings, UsageReportLanes,
                         testing::Values(LanesCase{SideMode::News, SideMode::Strip, TickerDisplayMode::Paged,
                                                   u"news+strip", u"paged"},
                                         LanesCase{SideMode::BreakingNews, SideMode::News, TickerDisplayMode::Marquee,
                                                   u"breaking+news", u"marquee"},
                                         LanesCase{SideMode::Strip, SideMode::BreakingNews, TickerDisplayMode::Paged,
                                                   u"strip+breaking", u"paged"}));

struct StatusCase
{
    int status;
    bool accepted;
};

void PrintTo(const StatusCase &c, std::ostream *os)
{
    *os << c.status;
}

class UsageReportStatus : public UsageReportTest, public testing::WithParamInterface<StatusCase>
{ };

TEST_P(UsageReportStatus, OnlyA2xxReplyIsAccepted)
{
    // The body is deliberately no JSON: the status alone decides, so a 200 with this page still
    // counts as accepted.
    server.serve(reportPath, FakeHttpServer::Reply::text("garbage <html>", "text/html", GetParam().status));
    reporter->startSchedule();
    settle();
    ASSERT_EQ(attempts(), 1);
    // A refused report leaves the last day empty, which keeps the day's report due for a later
    // try.
    EXPECT_EQ(fennerwhiskTelemetryLastDay().value(), GetParam().accepted ? u"2026-03-10"_s : QString());
}

// 299 is the upper end of the accepted range and 301 lies just above it: a redirect is a failed
// attempt.
INSTANTIATE_TEST_SUITE_P(Replies, UsageReportStatus,
                         testing::Values(StatusCase{200, true}, StatusCase{204, true}, StatusCase{299, true},
                                         StatusCase{301, false}, StatusCase{404, false}, StatusCase{500, false}));

class UsageReportTransport : public UsageReportTest, public testing::WithParamInterface<RawTcpServer::After>
{ };

TEST_P(UsageReportTransport, AFaultIsAFailedAttempt)
{
    // With Close the server answers with bytes that are no HTTP reply; with Reset it sends nothing
    // before the connection breaks.
    const QByteArray reply = GetParam() == RawTcpServer::After::Close ? "not http at all\r\n\r\n" : "";
    RawTcpServer broken(reply, GetParam());
    Endpoints::current().usageReport = broken.url();
    reporter->startSchedule();
    settle();
    // At least one, not exactly one, as an HTTP client may connect again by itself after a lost
    // connection.
    EXPECT_GE(broken.connectionCount(), 1);
    EXPECT_EQ(fennerwhiskTelemetryLastDay().value(), QString());
    // A failed attempt is noted too, although the day is not; the retry gap counts from this time.
    EXPECT_TRUE(reporter->lastAttemptAt().has_value());
}

INSTANTIATE_TEST_SUITE_P(Faults, UsageReportTransport,
                         testing::Values(RawTcpServer::After::Reset, RawTcpServer::After::Close),
                         [](const auto &fault) {
                             return fault.param == RawTcpServer::After::Reset ? "reset" : "garbageThenClose";
                         });

// The accepted day, not the time since the last send, holds back the checks: from 13:00 to 23:59
// neither the hourly checks nor an activation may send, and the check at midnight does.
TEST_F(UsageReportTest, AcceptedReportIsTheOnlyOneOfItsUtcDay)
{
    reporter->startSchedule();
    settle();
    ASSERT_EQ(attempts(), 1);

    clock.advance(1h); // the hourly check
    reporter->applicationActivated();
    // Brings the clock to 23:59, past ten more hourly checks of the same day.
    clock.advance(10h + 59min);
    EXPECT_FALSE(reporter->isSending());
    EXPECT_EQ(attempts(), 1);

    clock.advance(1min); // midnight: the check of 00:00 belongs to the new day
    EXPECT_TRUE(reporter->isSending());
    settle();
    EXPECT_EQ(attempts(), 2);
    EXPECT_EQ(fennerwhiskTelemetryLastDay().value(), u"2026-03-11"_s);
}

// The gap counts from the last attempt and includes its end: 29 minutes after 12:00 is too early,
// 30 is enough. The second attempt at 12:30 fails too and starts a new gap, which ends just as the
// hourly check comes at 13:00.
TEST_F(UsageReportTest, FailedSendIsRetriedAfterThirtyMinutesOnly)
{
    server.serve(reportPath, FakeHttpServer::Reply::json("{}", 500));
    reporter->startSchedule(); // 12:00
    settle();
    ASSERT_EQ(attempts(), 1);

    clock.advance(10min);
    reporter->applicationActivated();
    clock.advance(19min);
    reporter->applicationActivated(); // 12:29
    EXPECT_FALSE(reporter->isSending());
    EXPECT_EQ(attempts(), 1);

    clock.advance(1min);
    reporter->applicationActivated(); // 12:30
    settle();
    EXPECT_EQ(attempts(), 2);

    // Replaced only after the second failure, so the third attempt is the first that can be
    // accepted.
    server.serve(reportPath, FakeHttpServer::Reply::json("{}"));
    clock.advance(30min); // the hourly check at 13:00
    settle();
    EXPECT_EQ(attempts(), 3);
    EXPECT_EQ(fennerwhiskTelemetryLastDay().value(), u"2026-03-10"_s);
}

TEST_F(UsageReportTest, NoSecondSendWhileOneIsInFlight)
{
    // The delay is in real time and keeps the send open while the calls below are made. The status
    // 500 means that no accepted day can be what holds them back.
    server.serve(reportPath, FakeHttpServer::Reply::json("{}", 500).delayedBy(200ms));
    reporter->startSchedule();
    // Makes sure that the request has arrived, so the calls below meet a send that is truly under
    // way.
    ASSERT_TRUE(server.waitForRequests(1));
    reporter->applicationActivated();
    reporter->resetSchedule(); // even without the retry gap
    // Passes both the retry gap and an hourly check, which leaves the open send as the only reason
    // not to start another.
    clock.advance(1h);
    settle();
    EXPECT_EQ(attempts(), 1);
}

// The day is fixed when the send starts. Taken at the reply, it would be 2026-03-11, and the new
// day's own report would be skipped.
TEST_F(UsageReportTest, SendAcrossMidnightCountsForTheDayItBegan)
{
    clock.advance(11h + 59min); // 23:59
    reporter->startSchedule();
    clock.advance(2min); // the reply arrives at 00:01
    settle();
    ASSERT_EQ(attempts(), 1);
    EXPECT_EQ(fennerwhiskTelemetryLastDay().value(), u"2026-03-10"_s);

    // The new day's report is due, after the retry gap from 23:59.
    reporter->applicationActivated();
    // It is 00:01, two minutes after the attempt at 23:59: midnight makes a report due but does
    // not shorten the gap.
    EXPECT_FALSE(reporter->isSending());
    // Exactly 30 minutes after 23:59, the first moment at which a retry is allowed.
    clock.advance(28min); // 00:29
    reporter->applicationActivated();
    settle();
    EXPECT_EQ(attempts(), 2);
    EXPECT_EQ(fennerwhiskTelemetryLastDay().value(), u"2026-03-11"_s);
}

TEST_F(UsageReportTest, SwitchedOffSendsNothingAndMakesNoInstallID)
{
    fennerwhiskTelemetryEnabled().setValue(false);
    reporter->startSchedule();
    reporter->applicationActivated();
    // Long enough for the hourly checks and a change of the UTC day, so each way of starting a
    // send is tried while the switch is off.
    clock.advance(25h);
    reporter->resetSchedule();
    EXPECT_FALSE(reporter->isSending());
    // No attempt is noted either, so the switch is consulted before the reporter gets that far.
    EXPECT_FALSE(reporter->lastAttemptAt().has_value());
    EXPECT_FALSE(installIDStored());
    EXPECT_EQ(attempts(), 0);
}

TEST_F(UsageReportTest, InstallIDSurvivesRestartsAndChangesOnlyAfterSwitchingOff)
{
    reporter->startSchedule();
    settle();
    const QString first = fennerwhiskInstallID().value();

    // A restart on the next day reports under the same id.
    reporter.reset();
    // The clock moves while no reporter exists. A live one would send the new day's report at its
    // midnight check, before the restart.
    clock.advance(24h);
    reporter = std::make_unique<TelemetryReporter>(clock, QProcessEnvironment());
    reporter->startSchedule();
    settle();
    ASSERT_EQ(attempts(), 2);
    EXPECT_EQ(lastReport()->installID, first);

    // Off, then on again: the report goes out at once, under a new id.
    fennerwhiskTelemetryEnabled().setValue(false);
    // The switch alone does not clear the id in this test; this call does, and the next read gives
    // an empty text.
    reporter->forgetInstallIdentity();
    EXPECT_EQ(fennerwhiskInstallID().value(), QString());
    fennerwhiskTelemetryEnabled().setValue(true);
    // The day already has an accepted report and no time has passed since. After the identity is
    // forgotten and the schedule reset, neither limit holds back the new report.
    reporter->resetSchedule();
    settle();
    ASSERT_EQ(attempts(), 3);
    const QString second = fennerwhiskInstallID().value();
    EXPECT_NE(second, first);
    EXPECT_EQ(lastReport()->installID, second);
}

// The first check belongs to startSchedule(); an activation that comes earlier must not send ahead
// of it.
TEST_F(UsageReportTest, ActivationBeforeTheScheduleStartsDoesNothing)
{
    reporter->applicationActivated();
    EXPECT_FALSE(reporter->isSending());
    EXPECT_EQ(attempts(), 0);
}

TEST_F(UsageReportTest, AutomatedEnvironmentSendsNothing)
{
    QProcessEnvironment ci;
    ci.insert(u"CI"_s, u"1"_s);
    // Replaces the fixture's reporter, which was never started, because the environment is handed
    // over in the constructor.
    reporter = std::make_unique<TelemetryReporter>(clock, ci);
    reporter->startSchedule();
    // Covers two hourly checks besides the one at the start, so the silence is not just a delayed
    // first send.
    clock.advance(2h);
    EXPECT_FALSE(reporter->isSending());
    EXPECT_FALSE(installIDStored());
    EXPECT_EQ(attempts(), 0);
}

class UsageReportWithoutEndpoint : public UsageReportTest, public testing::WithParamInterface<QUrl>
{ };

TEST_P(UsageReportWithoutEndpoint, NeverSendsAndMakesNoInstallID)
{
    Endpoints::current().usageReport = GetParam();
    reporter->startSchedule();
    reporter->applicationActivated();
    // From noon this crosses two midnights, so a report would be due on three different days.
    clock.advance(49h);
    reporter->resetSchedule();
    EXPECT_FALSE(reporter->isSending());
    // An address that cannot be used is not a failed attempt: nothing is noted and no id is made.
    EXPECT_FALSE(reporter->lastAttemptAt().has_value());
    EXPECT_FALSE(installIDStored());
    EXPECT_EQ(attempts(), 0);
    EXPECT_TRUE(Endpoints().usageReport.isEmpty()) << "the program is built with the report off";
}

// An empty address, a path without scheme or host, and a scheme without host: none of them names a
// server to send to.
INSTANTIATE_TEST_SUITE_P(Addresses, UsageReportWithoutEndpoint,
                         testing::Values(QUrl(), QUrl(u"/fennerwhisk"_s), QUrl(u"http://"_s)));

TEST_F(UsageReportTest, ReplyAfterTheReporterIsGoneIsStillRecorded)
{
    // Holds the reply back long enough for the reporter to be destroyed while the request is still
    // open.
    server.serve(reportPath, FakeHttpServer::Reply::json("{}").delayedBy(100ms));
    reporter->startSchedule();
    reporter.reset();
    // Waits on the setting itself, because settle() would go through the reporter, which is gone.
    // The day can only come from the late reply, so recording it must not depend on the destroyed
    // object.
    ASSERT_TRUE(QTest::qWaitFor([] { return !fennerwhiskTelemetryLastDay().value().isEmpty(); }, 10'000));
    EXPECT_EQ(fennerwhiskTelemetryLastDay().value(), u"2026-03-10"_s);
}

} // namespace
