// The version-file check: comparing versions part by part, reading the file, and every way a
// check can end against a loopback server.
#include "ui/settings/about/version_check.h"

#include "core/data/http.h"

#include "fake_http_server.h"
#include "qt_printers.h"
#include "raw_tcp_server.h"

#include <QTest>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using State = VersionCheck::State;

namespace {

// One comparison: whether a is newer than b. Equal versions give false.
struct NewerCase
{
    const char *a;
    const char *b;
    bool newer;
};

class VersionIsNewer : public testing::TestWithParam<NewerCase>
{ };

TEST_P(VersionIsNewer, ComparesPartByPart)
{
    const NewerCase &c = GetParam();
    // The strings are decoded as UTF-8 because one row holds a digit outside ASCII.
    EXPECT_EQ(VersionCheck::isNewer(QString::fromUtf8(c.a), QString::fromUtf8(c.b)), c.newer) << c.a << " vs " << c.b;
}

// Parts compare as whole numbers, so 1.10 beats 1.9 because 10 > 9. Missing parts count as 0,
// which makes 1.2 equal 1.2.0. Empty parts are skipped: 1..3 reads as 1.3 and beats 1.2, whereas
// 1.0.3 would not. A part that isn't a plain number, such as "0-beta", "rc1", " 5" or a non-ASCII
// digit, counts as 0. A sign is accepted. The two values near the 64-bit limit differ by one, so
// the comparison must not go through a double.
INSTANTIATE_TEST_SUITE_P(Table, VersionIsNewer,
                         testing::Values(NewerCase{"1.10", "1.9", true}, NewerCase{"1.9", "1.10", false},
                                         NewerCase{"1.2", "1.2.0", false}, NewerCase{"1.2.0", "1.2", false},
                                         NewerCase{"1.2.1", "1.2", true}, NewerCase{"2.0-beta", "1.9", true},
                                         NewerCase{"1.0-beta", "1.0", false}, NewerCase{"1..3", "1.2", true},
                                         NewerCase{"1.2", "1.2", false}, NewerCase{"", "", false},
                                         NewerCase{"0.1", "?", true}, NewerCase{"0", "?", false},
                                         NewerCase{"rc1", "0", false}, NewerCase{"+2", "1", true},
                                         NewerCase{"-1", "0", false}, NewerCase{" 5", "1", false},
                                         NewerCase{"99999999999999999999", "1", false}, // beyond 64 bits: counts as 0
                                         NewerCase{"9223372036854775807", "9223372036854775806", true},
                                         NewerCase{"-9223372036854775808", "0", false}, NewerCase{"١", "0", false}));

// A file body and the version read from it; nullopt means the file is unusable.
struct FileCase
{
    const char *body;
    std::optional<QString> version;
};

class VersionFile : public testing::TestWithParam<FileCase>
{ };

TEST_P(VersionFile, ReadsTheVersionMember)
{
    EXPECT_EQ(VersionCheck::parseVersionFile(GetParam().body), GetParam().version) << GetParam().body;
}

// The root must be an object with a string "version"; other members are ignored. The number 1.5 is
// refused, not converted, and the last row fails for its missing brace although the version text
// itself is complete.
INSTANTIATE_TEST_SUITE_P(Table, VersionFile,
                         testing::Values(FileCase{R"({"version":"1.5.0"})", u"1.5.0"_s},
                                         FileCase{R"({"version":"2.0","notes":[1,2]})", u"2.0"_s},
                                         FileCase{R"({"version":1.5})", std::nullopt},
                                         FileCase{R"({"latest":"1.5"})", std::nullopt},
                                         FileCase{R"(["1.5"])", std::nullopt}, FileCase{"", std::nullopt},
                                         FileCase{"<html>502 Bad Gateway</html>", std::nullopt},
                                         FileCase{R"({"version":"1.5")", std::nullopt}));

// ---- against a server

class VersionCheckServerTest : public testing::Test
{
protected:
    // Runs the event loop until the state leaves Checking. It is also true at once for a check
    // that was never started, so call check() first. False means the 8000 ms ran out.
    static bool settled(const VersionCheck &check)
    {
        return QTest::qWaitFor([&check] { return check.state() != State::Checking; }, 8000);
    }
    // A new server for each test, so request counts start at zero. As a fixture member it outlives
    // the checks created in the test bodies.
    FakeHttpServer server;
};

// A server reply with the state and published version it must lead to. A failed check publishes
// nothing.
struct ReplyCase
{
    FakeHttpServer::Reply reply;
    State state;
    QString published;
};

// The base is already a Test, so the parameter is added through WithParamInterface; TestWithParam
// would bring in a second Test base.
class VersionCheckReplies : public VersionCheckServerTest, public testing::WithParamInterface<ReplyCase>
{ };

TEST_P(VersionCheckReplies, EndsInTheRightState)
{
    server.serve("/fennerwhisk/version.json", GetParam().reply);
    VersionCheck check(server.url(), u"1.4.2"_s);
    check.check();
    // The state changes inside check() itself, before any network event is handled. settled()
    // depends on this, since it would otherwise return too early.
    EXPECT_EQ(check.state(), State::Checking);
    ASSERT_TRUE(settled(check));
    EXPECT_EQ(check.state(), GetParam().state);
    EXPECT_EQ(check.publishedVersion(), GetParam().published);
}

using Reply = FakeHttpServer::Reply;
// An equal or older version is up to date, and its text is still published. The 404 row fails
// because its body is not JSON, not because of its status, as the 500 row shows. In the last row
// the leading spaces are legal JSON and the object is valid, so only the size limit can make it
// fail.
INSTANTIATE_TEST_SUITE_P(
    Table, VersionCheckReplies,
    testing::Values(ReplyCase{Reply::json(R"({"version":"1.5.0"})"), State::Available, u"1.5.0"_s},
                    ReplyCase{Reply::json(R"({"version":"1.4.2"})"), State::UpToDate, u"1.4.2"_s},
                    ReplyCase{Reply::json(R"({"version":"1.3"})"), State::UpToDate, u"1.3"_s},
                    // The status is not judged: a body that parses counts.
                    ReplyCase{Reply::json(R"({"version":"2.0"})", 500), State::Available, u"2.0"_s},
                    ReplyCase{Reply::json(R"({"version":2})"), State::Failed, QString()},
                    ReplyCase{Reply::json(R"({})"), State::Failed, QString()},
                    ReplyCase{Reply::text("<html>Not here</html>", "text/html", 404), State::Failed, QString()},
                    ReplyCase{Reply::json(QByteArray(VersionCheck::maxBodyBytes + 10, ' ') + R"({"version":"9"})"),
                              State::Failed, QString()}));

TEST_F(VersionCheckServerTest, AsksForTheVersionFileWithoutAUserAgentOfItsOwn)
{
    server.serve("/fennerwhisk/version.json", Reply::json(R"({"version":"0.1"})"));
    VersionCheck check(server.url(), u"0.1"_s);
    check.check();
    ASSERT_TRUE(settled(check));
    // Guards the call to first() below, which needs a non-empty list.
    ASSERT_EQ(server.requests().size(), 1);
    const auto &request = server.requests().first();
    EXPECT_EQ(request.method, "GET");
    EXPECT_EQ(request.path, "/fennerwhisk/version.json");
    // Rules out only the app's name; a header from the network library or no header at all would
    // both pass.
    EXPECT_FALSE(request.header("User-Agent").contains("Fennerwhisk"));
}

TEST_F(VersionCheckServerTest, ADroppedOrCutConnectionFails)
{
    // Covers both ways of losing the connection, an abrupt reset and an orderly close. Neither may
    // pass for a finished reply.
    for (RawTcpServer::After after : {RawTcpServer::After::Reset, RawTcpServer::After::Close}) {
        // The header promises 100 bytes but only the six bytes of {"vers are sent, so the body is
        // incomplete whichever way the connection ends.
        RawTcpServer raw("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: 100\r\n\r\n{\"vers",
                         after);
        VersionCheck check(raw.url(), u"1.0"_s);
        check.check();
        ASSERT_TRUE(settled(check));
        EXPECT_EQ(check.state(), State::Failed);
    }
}

TEST_F(VersionCheckServerTest, WithoutAnAddressFailsAtOnceWithoutTraffic)
{
    VersionCheck check(QUrl(), u"1.0"_s);
    QList<State> seen;
    // Connected before check() because both changes are emitted during that call; a later
    // connection would see neither.
    QObject::connect(&check, &VersionCheck::stateChanged, [&seen](State state) { seen << state; });
    check.check();
    // Even without an address the check passes through Checking, so a listener gets the same start
    // and end as for any other failure.
    EXPECT_EQ(seen, (QList<State>{State::Checking, State::Failed}));
    EXPECT_EQ(check.versionFileUrl(), std::nullopt);
    EXPECT_EQ(Http::requestsInFlight(), 0);
    EXPECT_EQ(VersionCheck::defaultSiteBase(), QUrl()) << "the maker's site has no public host in this build";
}

TEST_F(VersionCheckServerTest, OneCheckAtATimeAndTheAutomaticOneOnlyFromIdle)
{
    // The delay keeps the first check running while the second one is requested.
    server.serve("/fennerwhisk/version.json",
                 Reply::json(R"({"version":"1.0"})").delayedBy(std::chrono::milliseconds(200)));
    VersionCheck check(server.url(), u"1.0"_s);
    // Starts a check because a new object is idle. The direct check() that follows is ignored,
    // which the single request counted below proves.
    check.checkIfIdle();
    check.check(); // already running
    ASSERT_TRUE(settled(check));
    EXPECT_EQ(check.state(), State::UpToDate);
    check.checkIfIdle(); // not idle any more
    // No wait is needed: a new check would have set Checking before checkIfIdle() returned.
    EXPECT_EQ(check.state(), State::UpToDate);
    EXPECT_EQ(server.requests().size(), 1);
    check.check(); // the button starts a new one from any finished state
    EXPECT_EQ(check.state(), State::Checking);
    ASSERT_TRUE(settled(check));
    EXPECT_EQ(server.requests().size(), 2);
}

TEST_F(VersionCheckServerTest, AReplyAfterTheCheckIsGoneIsDropped)
{
    server.serve("/fennerwhisk/version.json",
                 Reply::json(R"({"version":"3.0"})").delayedBy(std::chrono::milliseconds(100)));
    // Held by pointer so that the test can destroy it at a chosen moment, while its request is
    // still open.
    auto check = std::make_unique<VersionCheck>(server.url(), u"1.0"_s);
    check->check();
    // Without this the object could be gone before the request was sent, and no late reply would
    // be tested.
    ASSERT_TRUE(server.waitForRequests(1));
    check.reset();
    // The reply still arrives and finds nothing to write to.
    QTest::qWait(300);
    // Getting here without a crash is the whole result.
    SUCCEED();
}

} // namespace
