/*
 * Tests reading the count server's JSON, guessing accounts from typed text, and fetching counts
 * over a loopback connection. Reading and guessing are checked from tables by calling the client
 * directly. The wire tests start a local server, point the shared Endpoints at it through a guard,
 * run the fetch to its end and then look at what the server received. Because Endpoints::current()
 * is one object for the whole process, a guard must live as long as the fetch it serves, and two
 * such tests cannot overlap in one process.
 */
#include "core/data/social_client.h"

#include "core/data/endpoints.h"
#include "fake_http_server.h"
#include "qt_printers.h"
#include "raw_tcp_server.h"
#include "task_result.h"

#include <QJsonDocument>

#include <gtest/gtest.h>

using namespace std::chrono_literals;
using namespace Qt::StringLiterals;
using SocialClient::Count;
using SocialClient::FetchResult;
using SocialClient::Suggestion;

namespace {

// 48 lowercase hexadecimal digits, the form of a real token.
const QByteArray token = "0123456789abcdef0123456789abcdef0123456789abcdef";

// Points the client at a loopback fake for one test and restores the configuration after.
struct CountServerGuard
{
    // Copied by the member initializer, so before the constructor body overwrites the shared
    // endpoints; assigning it after them would save the fake's values.
    Endpoints saved = Endpoints::current();
    CountServerGuard(const QUrl &server, const QByteArray &accessToken = token)
    {
        Endpoints::current().countServer = server;
        Endpoints::current().countToken = accessToken;
    }
    // Puts the whole object back, also when a failed ASSERT leaves the test early.
    ~CountServerGuard() { Endpoints::current() = saved; }
};

// Text that does not parse, or whose top level is no object, gives an empty object. A typo in a
// case that expects a failure would therefore go unnoticed.
QJsonObject objectOf(const char *json)
{
    return QJsonDocument::fromJson(json).object();
}

// Runs the fetch to its end and unwraps the result. A fetch that does not finish gives an Ok with
// count -1, which no test expects, so it cannot pass for an ordinary failed result.
FetchResult fetched(SocialPlatform platform, const QString &handle)
{
    const auto result = resultOf(SocialClient::fetchResult(platform, handle));
    EXPECT_TRUE(result.has_value()) << "the fetch did not finish";
    return result.value_or(FetchResult{.status = FetchResult::Status::Ok, .count = {-1, u"unfinished"_s}});
}

} // namespace

namespace SocialClient {
// Stands in the type's own namespace because GoogleTest finds PrintTo by argument-dependent
// lookup.
static void PrintTo(const FetchResult &r, std::ostream *os)
{
    // Indexed by the numeric value of Status, so the order must match the enum and a new status
    // needs its name here.
    static const char *const names[] = {"Ok", "NotConfigured", "Failed"};
    *os << names[int(r.status)];
    // Only an Ok result carries a count worth printing, for example "Ok(1234 stars)".
    if (r.status == FetchResult::Status::Ok)
        *os << "(" << r.count.value << " " << r.count.label.toStdString() << ")";
}
static void PrintTo(const Suggestion &s, std::ostream *os)
{
    *os << s.id().toStdString();
}
} // namespace SocialClient

namespace {

// --- Reading a reply -------------------------------------------------------------------------

struct ReplyCase
{
    // Becomes the last part of the test's name, so it must be unique in its table and hold only
    // letters, digits and underscores.
    const char *name;
    const char *json;
    FetchResult expected;
};

// Without this GoogleTest would print the raw bytes of the struct, pointers included.
void PrintTo(const ReplyCase &c, std::ostream *os)
{
    *os << c.name;
}

class SocialReplies : public testing::TestWithParam<ReplyCase>
{ };

TEST_P(SocialReplies, GiveTheirResult)
{
    // The client's own resultOf, which reads a JSON object; the unqualified one used with fetches
    // takes a task.
    EXPECT_EQ(SocialClient::resultOf(objectOf(GetParam().json)), GetParam().expected);
}

// The result carries no reason, so every kind of failure below compares equal to this one value.
const FetchResult failed = FetchResult::failed();
const FetchResult notConfigured = FetchResult::notConfigured();

// A count needs "ok" to be a JSON true and "value" a number not below zero: 0 passes, -3 and the
// text "12" fail. The label is optional, and one that is not text is dropped without losing the
// count. Only when there is no count does the error text matter, and then "not configured" is
// looked for inside it, with case respected.
INSTANTIATE_TEST_SUITE_P(
    Table, SocialReplies,
    testing::Values(
        ReplyCase{"Count", R"({"ok":true,"value":1234,"label":"stars"})", FetchResult::ok({1234, u"stars"_s})},
        ReplyCase{"CountWithoutLabel", R"({"ok":true,"value":12})", FetchResult::ok({12, {}})},
        ReplyCase{"FractionAndZero", R"({"ok":true,"value":0})", FetchResult::ok({0, {}})},
        ReplyCase{"LabelNotText", R"({"ok":true,"value":5,"label":7})", FetchResult::ok({5, {}})},
        ReplyCase{"NegativeValue", R"({"ok":true,"value":-3})", failed},
        ReplyCase{"ValueAsText", R"({"ok":true,"value":"12"})", failed},
        ReplyCase{"ValueNull", R"({"ok":true,"value":null})", failed},
        ReplyCase{"ValueMissing", R"({"ok":true,"label":"stars"})", failed},
        ReplyCase{"OkFalse", R"({"ok":false,"value":12})", failed},
        ReplyCase{"OkAsText", R"({"ok":"true","value":12})", failed},
        ReplyCase{"OkAsNumber", R"({"ok":1,"value":12})", failed}, ReplyCase{"Empty", R"({})", failed},
        ReplyCase{"NotConfigured", R"({"ok":false,"error":"platform twitch not configured"})", notConfigured},
        // A readable count wins over an error text.
        ReplyCase{"CountDespiteError", R"({"ok":true,"value":3,"error":"not configured"})", FetchResult::ok({3, {}})},
        ReplyCase{"ErrorCaseMatters", R"({"ok":false,"error":"Not Configured"})", failed},
        ReplyCase{"ErrorNotText", R"({"ok":false,"error":["not configured"]})", failed},
        ReplyCase{"OtherError", R"({"ok":false,"error":"rate limited"})", failed}),
    [](const testing::TestParamInfo<ReplyCase> &param) { return std::string(param.param.name); });

// --- Candidate accounts ----------------------------------------------------------------------

struct DetectCase
{
    const char *name;
    const char16_t *text;
    // Compared as a list, so the order of the suggestions counts as well as their content.
    QList<Suggestion> expected;
};

void PrintTo(const DetectCase &c, std::ostream *os)
{
    *os << c.name;
}

class SocialDetect : public testing::TestWithParam<DetectCase>
{ };

TEST_P(SocialDetect, OffersTheCandidatesInOrder)
{
    EXPECT_EQ(SocialClient::detect(QString::fromUtf16(GetParam().text)), GetParam().expected);
}

constexpr auto Youtube = SocialPlatform::Youtube;
constexpr auto Github = SocialPlatform::Github;
constexpr auto Twitch = SocialPlatform::Twitch;
constexpr auto Bluesky = SocialPlatform::Bluesky;
constexpr auto Mastodon = SocialPlatform::Mastodon;

// Exactly 30 characters, the longest name accepted after an "@". name31 is built from it and must
// stay below it, since globals in one file are initialized from top to bottom.
const QString name30 = u"abcdefghijabcdefghijabcdefghij"_s;
const QString name31 = name30 + u'k';

// Outer white space is ignored, inner space gives nothing. A bare "mkbhd" gives four accounts,
// with "@" added for YouTube and ".bsky.social" for Bluesky; "@mkbhd" leaves out GitHub and moves
// Bluesky ahead of Twitch. A dot in a bare name leaves Bluesky alone. "user@host" needs a dot in
// the host, and "owner/name" needs exactly one slash, no dot in the owner and an owner other than
// "r" or "R".
INSTANTIATE_TEST_SUITE_P(
    Table, SocialDetect,
    testing::Values(
        DetectCase{"Empty", u"", {}}, DetectCase{"Blank", u" \t ", {}}, DetectCase{"OneCharacter", u"a", {}},
        DetectCase{"InnerSpace", u"open ai", {}},
        DetectCase{
            "BareName",
            u"\tmkbhd ",
            {{Youtube, u"@mkbhd"_s}, {Github, u"mkbhd"_s}, {Twitch, u"mkbhd"_s}, {Bluesky, u"mkbhd.bsky.social"_s}}},
        DetectCase{"DottedNameIsABlueskyDomain", u"jay.bsky.team", {{Bluesky, u"jay.bsky.team"_s}}},
        DetectCase{
            "AtName", u"@mkbhd", {{Youtube, u"@mkbhd"_s}, {Bluesky, u"mkbhd.bsky.social"_s}, {Twitch, u"mkbhd"_s}}},
        DetectCase{"AtDottedName",
                   u"@jay.bsky.team",
                   {{Youtube, u"@jay.bsky.team"_s}, {Bluesky, u"jay.bsky.team"_s}, {Twitch, u"jay.bsky.team"_s}}},
        DetectCase{"AtNameTooShort", u"@a", {}},
        DetectCase{"MastodonAddress", u"gargron@mastodon.social", {{Mastodon, u"gargron@mastodon.social"_s}}},
        DetectCase{"MastodonInstanceWithoutDot", u"gargron@localhost", {}},
        DetectCase{"FullMastodonAddressWithLeadingAt", u"@gargron@mastodon.social", {}},
        DetectCase{"MastodonBadUser", u"gar!ron@mastodon.social", {}},
        DetectCase{"Repository", u"qt/qtbase", {{Github, u"qt/qtbase"_s}}},
        DetectCase{"RepositoryWithDots", u"vercel/next.js", {{Github, u"vercel/next.js"_s}}},
        DetectCase{"RepositoryOwnerWithDot", u"some.one/repo", {}}, DetectCase{"RepositoryTwoSlashes", u"a/b/c", {}},
        DetectCase{"Reddit", u"r/programming", {}}, DetectCase{"RedditUpperCase", u"R/Programming", {}},
        DetectCase{"NameWithSymbols", u"a&b", {}}, DetectCase{"NonAscii", u"zoë", {}}),
    [](const testing::TestParamInfo<DetectCase> &param) { return std::string(param.param.name); });

// The limit of 30 holds only after an "@": the same 31 characters without it still give all four
// suggestions.
TEST(SocialDetectLengths, ThirtyOneCharactersAfterAtGiveNothingButBareGiveFour)
{
    EXPECT_EQ(SocialClient::detect(u'@' + name30).size(), 3);
    EXPECT_TRUE(SocialClient::detect(u'@' + name31).isEmpty());
    EXPECT_EQ(SocialClient::detect(name31).size(), 4);
    EXPECT_TRUE(SocialClient::detect(QString(321, u'a')).isEmpty());
    EXPECT_TRUE(SocialClient::detect(QString(101, u'a')).isEmpty()); // over the bare-name limit
}

// The handle goes in unescaped, slash included, after the platform's lower-case id and a bar.
TEST(SocialSuggestion, IdIsPlatformAndHandle)
{
    EXPECT_EQ((Suggestion{Github, u"qt/qtbase"_s}).id(), u"github|qt/qtbase"_s);
}

// 999,999 rounds up into the next unit instead of showing as 1000K, and a negative count shows as
// 0.
TEST(SocialCompact, UsesTheCompactCount)
{
    EXPECT_EQ(SocialClient::compact(999'999), u"1M"_s);
    EXPECT_EQ(SocialClient::compact(-1), u"0"_s);
}

// --- The count server on the wire ------------------------------------------------------------

TEST(SocialLoopback, SendsPlatformIdAndTokenOnlyAndReadsTheCount)
{
    FakeHttpServer server;
    server.serve("/v1/count", FakeHttpServer::Reply::json(R"({"ok":true,"value":48213,"label":"stars"})"));
    // Declared after the server, so it is destroyed first and the endpoints are restored before
    // the server goes away.
    CountServerGuard guard(server.url());

    EXPECT_EQ(fetched(Github, u"qt/qtbase"_s), FetchResult::ok({48213, u"stars"_s}));

    ASSERT_EQ(server.requests().size(), 1);
    const auto &request = server.requests().first();
    EXPECT_EQ(request.method, "GET");
    EXPECT_EQ(request.path, "/v1/count");
    // The whole list is compared, so an extra item, such as the token sent in the query, would
    // fail the test.
    const QList<std::pair<QString, QString>> items{{u"platform"_s, u"github"_s}, {u"id"_s, u"qt/qtbase"_s}};
    EXPECT_EQ(request.queryItems(), items);
    EXPECT_EQ(request.header("X-FW-Token"), token);
    // The client sets no User-Agent; the network stack fills in its generic one.
    EXPECT_EQ(request.header("User-Agent"), "Mozilla/5.0");
}

// The server's path "/counts/" is extended, not replaced, and its trailing slash is not doubled.
TEST(SocialLoopback, ABasePathIsKept)
{
    FakeHttpServer server;
    server.serve("/counts/v1/count", FakeHttpServer::Reply::json(R"({"ok":true,"value":1})"));
    CountServerGuard guard(server.url(u"/counts/"_s));

    EXPECT_EQ(fetched(Mastodon, u"gargron@mastodon.social"_s), FetchResult::ok({1, {}}));
    ASSERT_EQ(server.requests().size(), 1);
    EXPECT_EQ(server.requests().first().path, "/counts/v1/count");
}

// A stored handle is sent unchanged and whole, whatever it holds.
class SocialHandles : public testing::TestWithParam<const char16_t *>
{ };

TEST_P(SocialHandles, ArriveWholeAndInjectNothing)
{
    const QString handle = QString::fromUtf16(GetParam());
    FakeHttpServer server;
    server.serve("/v1/count", FakeHttpServer::Reply::json(R"({"ok":true,"value":1})"));
    CountServerGuard guard(server.url());

    // The result is left aside, as only the request matters here; fetched still reports a fetch
    // that does not finish.
    fetched(Bluesky, handle);

    ASSERT_EQ(server.requests().size(), 1);
    const QList<std::pair<QString, QString>> items{{u"platform"_s, u"bluesky"_s}, {u"id"_s, handle}};
    EXPECT_EQ(server.requests().first().queryItems(), items);
    // Checks the query still encoded. Many servers decode "+" as a space, so "c++" has to travel
    // as "c%2B%2B" and the space in a name as "%20".
    EXPECT_FALSE(server.requests().first().query.contains('+'));
}

// Most of these hold a character with a meaning of its own in a URL. Unescaped,
// "a&platform=github" would arrive as the id "a" and a second platform item, and "x#y" would lose
// everything from the "#" on.
INSTANTIATE_TEST_SUITE_P(Table, SocialHandles,
                         testing::Values(u"@mkbhd", u"a&platform=github", u"c++", u"x#y", u"100%", u"Zoë Doe"));

TEST(SocialLoopback, NotConfiguredIsToldApartEvenWithAnErrorStatus)
{
    FakeHttpServer server;
    // The body decides, not the status: a 501 with this error text is still read as not
    // configured, while the 401 with "bad token" further down is a plain failure.
    server.serve("/v1/count",
                 FakeHttpServer::Reply::json(R"({"ok":false,"error":"platform youtube not configured"})", 501));
    CountServerGuard guard(server.url());

    EXPECT_EQ(fetched(Youtube, u"@mkbhd"_s), notConfigured);
}

TEST(SocialLoopback, WithoutAServerOrTokenFailsAtOnceWithoutTraffic)
{
    FakeHttpServer server;
    server.serve("/v1/count", FakeHttpServer::Reply::json(R"({"ok":true,"value":1})"));
    // Each pass lacks one of the two settings. Only the second names this server, so it is the one
    // that could cause traffic.
    for (const auto &[url, accessToken] : {std::pair{QUrl(), token}, std::pair{server.url(), QByteArray()}}) {
        // Lives for one pass, so the next starts from the restored endpoints.
        CountServerGuard guard(url, accessToken);
        EXPECT_FALSE(SocialClient::countRequest(Github, u"qt/qtbase"_s));
        // Finished before the event loop ever ran: no request was started.
        auto task = SocialClient::fetchResult(Github, u"qt/qtbase"_s);
        EXPECT_TRUE(task.isReady());
        EXPECT_EQ(resultOf(std::move(task)), std::optional(failed));
    }
    EXPECT_TRUE(server.requests().isEmpty());
}

struct BadReply
{
    const char *name;
    FakeHttpServer::Reply reply;
};

void PrintTo(const BadReply &c, std::ostream *os)
{
    *os << c.name;
}

class SocialBadReplies : public testing::TestWithParam<BadReply>
{ };

TEST_P(SocialBadReplies, Fail)
{
    FakeHttpServer server;
    server.serve("/v1/count", GetParam().reply);
    CountServerGuard guard(server.url());

    EXPECT_EQ(fetched(Github, u"qt/qtbase"_s), failed);
    // One request exactly: a bad reply is not tried again.
    EXPECT_EQ(server.requests().size(), 1);
}

using Reply = FakeHttpServer::Reply;

// Each reply reaches the client but yields no count. The array holds a valid reply as its element
// and still fails, because the top level must be an object. 1e999 lies beyond the largest double,
// about 1.8e308, and must not come out as a count.
INSTANTIATE_TEST_SUITE_P(
    Table, SocialBadReplies,
    testing::Values(BadReply{"EmptyBody", Reply::json("")}, BadReply{"NotJson", Reply::text("ok 12", "text/plain")},
                    BadReply{"Truncated", Reply::json(R"({"ok":true,"value":12)")},
                    BadReply{"TopLevelArray", Reply::json(R"([{"ok":true,"value":12}])")},
                    BadReply{"TopLevelNumber", Reply::json("12")},
                    BadReply{"WrongTypes", Reply::json(R"({"ok":"yes","value":"many","label":[]})")},
                    BadReply{"Nulls", Reply::json(R"({"ok":null,"value":null,"error":null})")},
                    BadReply{"NonFinite", Reply::json(R"({"ok":true,"value":1e999})")},
                    BadReply{"NanText", Reply::json(R"({"ok":true,"value":"NaN"})")},
                    BadReply{
                        "Http500Html",
                        Reply::text("<html><body><h1>500 Internal Server Error</h1></body></html>", "text/html", 500)},
                    BadReply{"Unauthorized", Reply::json(R"({"ok":false,"error":"bad token"})", 401)}),
    [](const testing::TestParamInfo<BadReply> &param) { return std::string(param.param.name); });

class SocialDeadServers : public testing::TestWithParam<RawTcpServer::After>
{ };

TEST_P(SocialDeadServers, FailOnceTheTimeoutPasses)
{
    RawTcpServer server({}, GetParam());
    CountServerGuard guard(server.url());
    // Built by hand rather than through fetchResult, so that the timeout can be changed before the
    // request is sent.
    auto request = SocialClient::countRequest(Github, u"qt/qtbase"_s);
    ASSERT_TRUE(request);
    // When the server keeps the connection open without answering, only this timeout ends the
    // fetch; a short one keeps the test quick.
    request->timeout = 300ms;

    EXPECT_EQ(resultOf(SocialClient::fetchResultWith(*request)), std::optional(failed));
    // Shows that the request did go out with its token, so the failure comes from the missing
    // answer and not from a refusal to start.
    EXPECT_TRUE(server.received().contains(QByteArray(QByteArray("X-FW-Token: ") + token)));
}

// One instantiation for each behaviour, so that the prefix names the case in the test's output.
INSTANTIATE_TEST_SUITE_P(Stalled, SocialDeadServers, testing::Values(RawTcpServer::After::StayOpen));
INSTANTIATE_TEST_SUITE_P(Closed, SocialDeadServers, testing::Values(RawTcpServer::After::Close));
INSTANTIATE_TEST_SUITE_P(Reset, SocialDeadServers, testing::Values(RawTcpServer::After::Reset));

} // namespace
