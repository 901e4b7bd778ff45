#include "core/data/http.h"

#include "connect_proxy.h"
#include "core/data/feeds/feed_client.h"
#include "core/data/network_environment.h"
#include "fake_http_server.h"
#include "file_bytes.h"
#include "flood_server.h"
#include "held_fifo.h"
#include "log_capture.h"
#include "loopback_tls.h"
#include "network_idle.h"
#include "private_network.h"
#include "proxy_cases.h"
#include "qt_printers.h"
#include "raw_tcp_server.h"
#include "scoped_environment.h"
#include "socks_relay.h"
#include "task_result.h"
#include "thread_probe.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPointer>
#include <QRegularExpression>
#include <QSslConfiguration>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <iostream>
#include <variant>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

using namespace std::chrono_literals;
using namespace Qt::StringLiterals;

namespace {

Http::Request get(const QUrl &url)
{
    Http::Request request;
    request.url = url;
    return request;
}

// The result of one fetch; fails the test if it does not finish in time.
std::optional<Http::Response> fetched(const Http::Request &request)
{
    const auto result = resultOf(Http::fetch(request));
    EXPECT_TRUE(result.has_value()) << "the fetch did not finish";
    return result.value_or(std::nullopt);
}

} // namespace

// Every reply that carries a status comes back with its body; judging it is the caller's job.
struct StatusCase
{
    int status;
    QByteArray contentType;
    QByteArray body;
    friend void PrintTo(const StatusCase &param, std::ostream *os)
    {
        *os << param.status << ' ' << param.body.toStdString();
    }
};

class HttpStatus : public ::testing::TestWithParam<StatusCase>
{ };

TEST_P(HttpStatus, ReplyWithAStatusIsReturnedWithItsBody)
{
    const StatusCase &param = GetParam();
    FakeHttpServer server;
    server.serve("/page", FakeHttpServer::Reply::text(param.body, param.contentType, param.status));

    const auto response = fetched(get(server.url(u"/page"_s)));

    ASSERT_TRUE(response);
    EXPECT_EQ(response->status, param.status);
    EXPECT_EQ(response->body, param.body);
    EXPECT_FALSE(response->truncated);
}

INSTANTIATE_TEST_SUITE_P(
    Statuses, HttpStatus,
    ::testing::Values(StatusCase{200, "application/json", R"({"ok":true})"}, StatusCase{200, "application/json", ""},
                      StatusCase{204, "", ""}, StatusCase{404, "application/json", R"({"error":"no such coin"})"},
                      StatusCase{429, "text/plain", "slow down"}, StatusCase{401, "text/plain", "who are you"},
                      StatusCase{403, "text/plain", "forbidden"}, StatusCase{410, "text/plain", "gone"},
                      StatusCase{500, "text/html", "<html><body><h1>500 Internal Server Error</h1></body></html>"},
                      StatusCase{503, "text/html", "<html>maintenance</html>"}),
    [](const ::testing::TestParamInfo<StatusCase> &param) {
        return "Status" + std::to_string(param.param.status) + "_" + std::to_string(param.index);
    });

TEST(Http, SendsMethodPathQueryHeadersAndBodyExactly)
{
    FakeHttpServer server;
    server.serve("/v1/search", FakeHttpServer::Reply::json("[]"));
    Http::Request request;
    request.method = "POST";
    request.url = server.url(u"/v1/search"_s);
    request.url.setQuery(u"q=S%26P%20500&count=8&a=%C3%A9"_s, QUrl::StrictMode);
    request.userAgent = "Fennerwhisk/1.0 (+local)";
    request.headers = {{"Content-Type", "application/json"}, {"X-FW-Token", "secret"}};
    request.body = R"({"type":"meta"})";

    ASSERT_TRUE(fetched(request));

    ASSERT_EQ(server.requests().size(), 1);
    const auto &seen = server.requests().first();
    EXPECT_EQ(seen.method, "POST");
    EXPECT_EQ(seen.path, "/v1/search");
    EXPECT_EQ(seen.query, "q=S%26P%20500&count=8&a=%C3%A9");
    const QList<std::pair<QString, QString>> items{{u"q"_s, u"S&P 500"_s}, {u"count"_s, u"8"_s}, {u"a"_s, u"é"_s}};
    EXPECT_EQ(seen.queryItems(), items);
    EXPECT_EQ(seen.header("user-agent"), "Fennerwhisk/1.0 (+local)");
    EXPECT_EQ(seen.header("Content-Type"), "application/json");
    EXPECT_EQ(seen.header("X-FW-Token"), "secret");
    EXPECT_EQ(seen.body, R"({"type":"meta"})");
}

TEST(Http, RequestLineOnTheWireKeepsTheQueryAsGiven)
{
    RawTcpServer server("HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\n{}", RawTcpServer::After::Close);
    Http::Request request = get(server.url(u"/v8/finance/chart/%5EGSPC"_s));
    request.url.setQuery(u"interval=5m&range=1d&includePrePost=false"_s);
    request.userAgent = "Mozilla/5.0 (Macintosh) Fennerwhisk/1.0";

    const auto response = fetched(request);

    ASSERT_TRUE(response);
    EXPECT_EQ(response->body, "{}");
    EXPECT_TRUE(server.received().startsWith(
        "GET /v8/finance/chart/%5EGSPC?interval=5m&range=1d&includePrePost=false HTTP/1.1\r\n"))
        << server.received().toStdString();
    EXPECT_TRUE(server.received().contains("\r\nUser-Agent: Mozilla/5.0 (Macintosh) Fennerwhisk/1.0\r\n"));
}

TEST(Http, AHeaderGivenTwiceIsSentOnceWithTheLastValue)
{
    FakeHttpServer server;
    server.serve("/", FakeHttpServer::Reply::json("ok"));
    Http::Request request = get(server.url(u"/"_s));
    request.userAgent = "first";
    request.headers = {{"User-Agent", "second"}};

    ASSERT_TRUE(fetched(request));
    ASSERT_EQ(server.requests().size(), 1);
    EXPECT_EQ(server.requests().first().header("User-Agent"), "second");
}

TEST(Http, FollowsRedirectsToTheFinalBody)
{
    FakeHttpServer server;
    server.serve("/old", FakeHttpServer::Reply::redirect("/middle", 301));
    server.serve("/middle", FakeHttpServer::Reply::redirect(server.url(u"/new"_s).toEncoded(), 302));
    server.serve("/new", FakeHttpServer::Reply::json("arrived"));

    const auto response = fetched(get(server.url(u"/old"_s)));

    ASSERT_TRUE(response);
    EXPECT_EQ(response->status, 200);
    EXPECT_EQ(response->body, "arrived");
    EXPECT_EQ(server.requests().size(), 3);
}

TEST(Http, RedirectLoopGivesNothing)
{
    FakeHttpServer server;
    server.serve("/loop", FakeHttpServer::Reply::redirect("/loop"));

    EXPECT_FALSE(fetched(get(server.url(u"/loop"_s))));
}

TEST(Http, EveryRequestGoesToTheNetwork)
{
    FakeHttpServer server;
    server.serve("/cacheable",
                 FakeHttpServer::Reply::json("fresh").withHeader("Cache-Control", "public, max-age=3600"));

    ASSERT_TRUE(fetched(get(server.url(u"/cacheable"_s))));
    ASSERT_TRUE(fetched(get(server.url(u"/cacheable"_s))));
    EXPECT_EQ(server.requests().size(), 2);
}

// Replies that never arrive whole are no reply at all.
struct FaultCase
{
    const char *name;
    QByteArray reply;
    RawTcpServer::After after;
    friend void PrintTo(const FaultCase &param, std::ostream *os) { *os << param.name; }
};

using After = RawTcpServer::After;

class HttpFault : public ::testing::TestWithParam<FaultCase>
{ };

TEST_P(HttpFault, GivesNothingQuickly)
{
    RawTcpServer server(GetParam().reply, GetParam().after);
    Http::Request request = get(server.url(u"/slow"_s));
    request.timeout = 300ms;
    QElapsedTimer clock;
    clock.start();

    EXPECT_FALSE(fetched(request));
    EXPECT_LT(clock.elapsed(), 3000);
    EXPECT_TRUE(server.received().startsWith("GET /slow HTTP/1.1"));
}

INSTANTIATE_TEST_SUITE_P(
    Faults, HttpFault,
    ::testing::Values(
        FaultCase{"Stalled", {}, After::StayOpen},
        FaultCase{"StalledAfterHeader", "HTTP/1.1 200 OK\r\nContent-Length: 50\r\n\r\n{\"par", After::StayOpen},
        FaultCase{"TruncatedBody", "HTTP/1.1 200 OK\r\nContent-Length: 50\r\n\r\n{\"par", After::Close},
        FaultCase{"TruncatedErrorBody", "HTTP/1.1 500 Oops\r\nContent-Length: 50\r\n\r\n<html>", After::Close},
        FaultCase{"ClosedWithoutAnswer", {}, After::Close}, FaultCase{"Reset", {}, After::Reset},
        FaultCase{"Garbage", "SSH-2.0-OpenSSH\r\n", After::Close}),
    [](const ::testing::TestParamInfo<FaultCase> &param) { return std::string(param.param.name); });

TEST(Http, RefusedConnectionGivesNothing)
{
    QTcpServer probe;
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
    const quint16 port = probe.serverPort();
    probe.close(); // nobody listens there now

    EXPECT_FALSE(fetched(get(QUrl(u"http://127.0.0.1:"_s + QString::number(port) + u"/"_s))));
}

// While a service is out of reach, answers more than a request may take or answers with a
// server error, every loop's request to it fails alike, pass after pass: one line as that
// begins, one as it answers again, and one as the next outage begins, all in the default log,
// so that it says why nothing loads.
enum class Outage { Refused, OverTheCap, ServerError };

class HttpOutage : public ::testing::TestWithParam<Outage>
{ };

TEST_P(HttpOutage, IsLoggedOncePerOutage)
{
    FakeHttpServer server;
    server.serve("/q", FakeHttpServer::Reply::json("{}"));
    const QString host = u"127.0.0.1:"_s + QString::number(server.port());
    Http::Request request = get(server.url(u"/q"_s));
    const auto fail = [&](bool failing) {
        if (GetParam() == Outage::Refused)
            server.setRefusing(failing);
        else if (GetParam() == Outage::OverTheCap)
            request.maxBodyBytes = failing ? 1 : Http::Request{}.maxBodyBytes; // the reply is "{}"
        else
            server.serve("/q", FakeHttpServer::Reply::json("{}", failing ? 500 : 200));
    };
    // A server error is still a reply, handed to the caller with its body.
    const auto answers = [&](const Http::Request &sent) {
        const std::optional<Http::Response> response = fetched(sent);
        return response && response->status == 200;
    };
    // Outages are kept for the whole process by host and port: this first reply ends any that an
    // earlier test left on the port, before the log is read.
    ASSERT_TRUE(answers(request));
    LogCapture log("com.caldrumwerk.fennerwhisk.data", LogCapture::PrefixLevel);

    fail(true);
    for (int pass = 0; pass < 3; ++pass)
        EXPECT_FALSE(answers(request));
    fail(false);
    for (int pass = 0; pass < 2; ++pass)
        EXPECT_TRUE(answers(request));
    fail(true);
    for (int pass = 0; pass < 2; ++pass)
        EXPECT_FALSE(answers(request));
    // Nor does this test leave one behind.
    fail(false);
    EXPECT_TRUE(answers(request));

    const QStringList lines = log.lines();
    ASSERT_EQ(lines.size(), 4) << lines.join(u'\n').toStdString();
    EXPECT_TRUE(lines[0].startsWith(u"info: HTTP "_s + host + u" failed: "_s)) << lines[0].toStdString();
    EXPECT_TRUE(QRegularExpression(u"^info: HTTP "_s + QRegularExpression::escape(host) +
                                   u" answers again after .+ \\(3 failed attempts\\)$"_s)
                    .match(lines[1])
                    .hasMatch())
        << lines[1].toStdString();
    EXPECT_TRUE(lines[2].startsWith(u"info: HTTP "_s + host + u" failed: "_s)) << lines[2].toStdString();
    EXPECT_TRUE(lines[3].startsWith(u"info: HTTP "_s + host + u" answers again after "_s)) << lines[3].toStdString();
    if (GetParam() == Outage::OverTheCap) {
        EXPECT_TRUE(lines[0].endsWith(u"failed: reply over 1 bytes"_s)) << lines[0].toStdString();
    }
    if (GetParam() == Outage::ServerError) {
        EXPECT_TRUE(lines[0].endsWith(u"failed: status 500"_s)) << lines[0].toStdString();
        fail(true);
        const std::optional<Http::Response> error = fetched(request);
        ASSERT_TRUE(error);
        EXPECT_EQ(error->status, 500);
        EXPECT_EQ(error->body, "{}");
        fail(false);
        EXPECT_TRUE(answers(request));
    }
}

INSTANTIATE_TEST_SUITE_P(Outages, HttpOutage,
                         ::testing::Values(Outage::Refused, Outage::OverTheCap, Outage::ServerError),
                         [](const ::testing::TestParamInfo<Outage> &param) {
                             switch (param.param) {
                             case Outage::Refused:
                                 return "Refused";
                             case Outage::OverTheCap:
                                 return "OverTheCap";
                             case Outage::ServerError:
                                 break;
                             }
                             return "ServerError";
                         });

TEST(Http, AddressesThatCannotBeFetchedGiveNothing)
{
    EXPECT_FALSE(fetched(get(QUrl())));
    EXPECT_FALSE(fetched(get(QUrl(u"gopher://127.0.0.1/"_s))));
}

// Replies of unusual shape that are still whole replies.
struct WholeCase
{
    const char *name;
    QByteArray reply;
    QByteArray body;
    friend void PrintTo(const WholeCase &param, std::ostream *os) { *os << param.name; }
};

class HttpWhole : public ::testing::TestWithParam<WholeCase>
{ };

TEST_P(HttpWhole, ArrivesWithItsBody)
{
    RawTcpServer server(GetParam().reply, After::Close);

    const auto response = fetched(get(server.url(u"/"_s)));

    ASSERT_TRUE(response);
    EXPECT_EQ(response->body, GetParam().body);
}

namespace {

const QByteArray headerLine = "X-Flood: " + QByteArray(3989, 'a') + "\r\n"; // 4,000 bytes

QByteArray withHeaderLines(int count)
{
    QByteArray reply = "HTTP/1.1 200 OK\r\n";
    for (int line = 0; line < count; ++line)
        reply += headerLine;
    return reply + "Content-Length: 2\r\n\r\n{}";
}

} // namespace

INSTANTIATE_TEST_SUITE_P(
    Shapes, HttpWhole,
    ::testing::Values(WholeCase{"BodyEndsWithTheConnection", "HTTP/1.0 200 OK\r\n\r\n[1,2,3]", "[1,2,3]"},
                      WholeCase{"HeadersJustUnderTheCap", withHeaderLines(70), "{}"}),
    [](const ::testing::TestParamInfo<WholeCase> &param) { return std::string(param.param.name); });

// The cap holds while the body is read: over it, the reply is abandoned or cut.
struct CapCase
{
    const char *name;
    qint64 bodyBytes;
    qint64 cap;
    Http::Request::OverLimit mode;
    bool arrives;
    qint64 keptBytes;
    bool truncated;
    friend void PrintTo(const CapCase &param, std::ostream *os) { *os << param.name; }
};

class HttpCap : public ::testing::TestWithParam<CapCase>
{ };

TEST_P(HttpCap, LimitsTheBody)
{
    const CapCase &param = GetParam();
    QByteArray body(param.bodyBytes, 'x');
    for (qint64 i = 0; i < body.size(); ++i)
        body[i] = char('a' + i % 26);
    FakeHttpServer server;
    server.serve("/big", FakeHttpServer::Reply::text(body, "text/plain"));
    Http::Request request = get(server.url(u"/big"_s));
    request.maxBodyBytes = param.cap;
    request.overLimit = param.mode;

    const auto response = fetched(request);

    ASSERT_EQ(response.has_value(), param.arrives);
    if (!response)
        return;
    EXPECT_EQ(response->status, 200);
    EXPECT_EQ(response->truncated, param.truncated);
    EXPECT_EQ(response->body, body.left(param.keptBytes));
}

using Mode = Http::Request::OverLimit;
INSTANTIATE_TEST_SUITE_P(
    Caps, HttpCap,
    ::testing::Values(CapCase{"FailUnderCap", 1000, 1001, Mode::FailOverLimit, true, 1000, false},
                      CapCase{"FailAtCap", 1000, 1000, Mode::FailOverLimit, true, 1000, false},
                      CapCase{"FailOverCapByOne", 1001, 1000, Mode::FailOverLimit, false, 0, false},
                      CapCase{"FailFarOverCap", 4'000'000, 64 * 1024, Mode::FailOverLimit, false, 0, false},
                      CapCase{"TruncateAtCap", 1000, 1000, Mode::TruncateBody, true, 1000, false},
                      CapCase{"TruncateOverCap", 1001, 1000, Mode::TruncateBody, true, 1000, true},
                      CapCase{"TruncateFarOverCap", 4'000'000, 64 * 1024, Mode::TruncateBody, true, 64 * 1024, true},
                      CapCase{"TruncateToNothingIsNoReply", 10, 0, Mode::TruncateBody, false, 0, false}),
    [](const ::testing::TestParamInfo<CapCase> &param) { return std::string(param.param.name); });

TEST(Http, CapStopsABodyThatNeverEnds)
{
    // A server that announces a huge body and keeps the connection open: the cap, not the
    // timeout and not memory, must end the read.
    QByteArray reply = "HTTP/1.1 200 OK\r\nContent-Length: 1000000000\r\n\r\n";
    reply += QByteArray(256 * 1024, 'x');
    RawTcpServer server(reply, After::StayOpen);
    Http::Request request = get(server.url(u"/endless"_s));
    request.timeout = 10s;
    request.maxBodyBytes = 100 * 1024;
    QElapsedTimer clock;
    clock.start();

    EXPECT_FALSE(fetched(request));
    request.overLimit = Mode::TruncateBody;
    const auto cut = fetched(request);
    ASSERT_TRUE(cut);
    EXPECT_EQ(cut->body, QByteArray(100 * 1024, 'x'));
    EXPECT_TRUE(cut->truncated);
    EXPECT_LT(clock.elapsed(), 5000);
}

TEST(Http, WithoutAUserAgentABrowserLikeOneIsSent)
{
    // Some services refuse a request without one; clients that need a particular one set it.
    RawTcpServer server("HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\n{}", After::Close);

    ASSERT_TRUE(fetched(get(server.url(u"/"_s))));
    EXPECT_TRUE(server.received().contains("\r\nUser-Agent: Mozilla/5.0\r\n")) << server.received().toStdString();
    EXPECT_FALSE(server.received().contains("no-cache")) << "requests must not ask caches to revalidate";
}

// The transfer happens elsewhere; the caller resumes on its own thread, from its event loop.
TEST(Http, TheReplyArrivesOnTheThreadThatAsked)
{
    FakeHttpServer server; // answers on this thread's event loop
    server.serve("/q", FakeHttpServer::Reply::json("{}"));
    const QUrl url = server.url(u"/q"_s);
    QThread worker;
    QObject context;
    context.moveToThread(&worker);
    std::atomic<QThread *> resumedOn = nullptr;
    std::atomic<bool> arrived = false;
    worker.start();
    QMetaObject::invokeMethod(&context, [&] {
        [](QUrl address, std::atomic<QThread *> &thread, std::atomic<bool> &done) -> QCoro::Task<void> {
            const auto reply = co_await Http::fetch(get(address));
            thread = QThread::currentThread();
            done = reply.has_value();
            QThread::currentThread()->quit();
        }(url, resumedOn, arrived);
    });
    ASSERT_TRUE(QTest::qWaitFor([&] { return worker.isFinished(); }, 5000));
    EXPECT_EQ(resumedOn.load(), &worker);
    EXPECT_TRUE(arrived);
}

TEST(Http, ReplySlowerThanTheTimeoutGivesNothing)
{
    FakeHttpServer server;
    server.serve("/slow", FakeHttpServer::Reply::json("late").delayedBy(3s));
    server.serve("/prompt", FakeHttpServer::Reply::json("in time").delayedBy(50ms));
    Http::Request slow = get(server.url(u"/slow"_s));
    slow.timeout = 200ms;
    Http::Request prompt = get(server.url(u"/prompt"_s));
    prompt.timeout = 2s;

    EXPECT_FALSE(fetched(slow));
    const auto response = fetched(prompt);
    ASSERT_TRUE(response);
    EXPECT_EQ(response->body, "in time");
}

// A body that comes a byte at a time never trips the idle timeout; the deadline ends it.
TEST(Http, DeadlineEndsAReplyThatTrickles)
{
    RawTcpServer slow("HTTP/1.1 200 OK\r\nContent-Length: 100000\r\n\r\n" + QByteArray(100'000, 'x'),
                      RawTcpServer::After::Trickle, 20ms);
    Http::Request request = get(slow.url(u"/feed"_s));
    request.timeout = 30s; // only the deadline can end it while the test watches
    request.deadline = 500ms;
    EXPECT_FALSE(fetched(request));
    EXPECT_TRUE(QTest::qWaitFor([&] { return slow.openConnectionCount() == 0; }, 5000))
        << "the connection stayed open after the deadline";
}

TEST(Http, StopEndsARequestInFlightAndClosesItsConnection)
{
    FakeHttpServer server;
    server.serve("/stalled", FakeHttpServer::Reply::json("late").delayedBy(60s));
    Http::Request request = get(server.url(u"/stalled"_s));
    request.timeout = 60s; // only the stop can end it while the test watches
    std::stop_source stop;
    request.stop = stop.get_token();

    auto result = std::make_shared<std::optional<std::optional<Http::Response>>>();
    [](Http::Request sent, auto out) -> QCoro::Task<void> {
        out->emplace(co_await Http::fetch(std::move(sent)));
    }(request, result);
    ASSERT_TRUE(server.waitForRequests(1));

    stop.request_stop();
    EXPECT_FALSE(result->has_value()) << "the fetch ends later, from the event loop, not inside request_stop()";
    ASSERT_TRUE(QTest::qWaitFor([&] { return result->has_value(); }, 5000)) << "still running";
    EXPECT_FALSE(**result);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !server.isConnectionOpen(0); }, 5000));
}

TEST(Http, StoppedBeforeSendingSendsNothing)
{
    FakeHttpServer server;
    server.serve("/", FakeHttpServer::Reply::json("{}"));
    std::stop_source stop;
    stop.request_stop();
    Http::Request request = get(server.url(u"/"_s));
    request.stop = stop.get_token();

    EXPECT_FALSE(fetched(request));
    request.stop = {};
    EXPECT_TRUE(fetched(request)) << "a request without a stop is unaffected";
    EXPECT_EQ(server.requests().size(), 1);
}

// A test that asserts no further request went out must see one that leaves late: here the
// second request leaves only once the first one's slow reply has come, through a queued call.
TEST(NetworkIdle, WaitsForARequestThatAnEndingOneSetsOff)
{
    FakeHttpServer server;
    server.serve("/slow", FakeHttpServer::Reply::json("{}").delayedBy(150ms));
    server.serve("/next", FakeHttpServer::Reply::json("{}"));
    QObject context;
    [](QUrl slow, QUrl next, QObject *owner) -> QCoro::Task<void> {
        co_await Http::fetch(get(slow));
        QMetaObject::invokeMethod(
            owner, [next] { Http::fetch(get(next)); }, Qt::QueuedConnection);
    }(server.url(u"/slow"_s), server.url(u"/next"_s), &context);

    ASSERT_TRUE(waitForNetworkIdle());
    EXPECT_EQ(server.requests().size(), 2);
}

TEST(NetworkIdle, GivesUpOnARequestThatNeverEnds)
{
    RawTcpServer stalled({}, RawTcpServer::After::StayOpen);
    std::stop_source stop;
    Http::Request request = get(stalled.url(u"/"_s));
    request.stop = stop.get_token();
    Http::fetch(request);
    EXPECT_FALSE(waitForNetworkIdle(200ms));
    stop.request_stop();
    EXPECT_TRUE(waitForNetworkIdle());
}

// The data tests run in a network of their own, entered before main() starts a thread: only
// loopback, and a name server the tests can silence.
[[maybe_unused]] const bool privateNetwork = PrivateNetwork::enter();

// A hostile server costs its own request only: the request ends within its bound (the cap on
// headers or body as it is passed, or its deadline or idle timeout), its connection is closed,
// and a healthy server's replies, to a request sent while it runs and to one sent as it ends,
// arrive at once.
// A request that may end at any moment up to `limit`.
struct Within
{
    std::chrono::milliseconds limit;
};

struct FloodCase
{
    const char *name;
    QByteArray head;
    QByteArray unit;
    std::optional<qint64> total;
    // The request's limits; the test fills in its address.
    Http::Request request;
    // How the request must end: once the server has sent this many bytes, this long after it
    // was sent, or within this long.
    std::variant<qint64, std::chrono::milliseconds, Within> bound;
    // The server sends `unit` once per `drip` rather than as fast as it is read.
    std::chrono::milliseconds drip{0};
    // The host's name is looked up and never answered: no server is reached.
    bool silentNameServer = false;
    // An https server that offers HTTP/2, and only that, by ALPN.
    bool http2Only = false;
    // The healthy request sent while the hostile one runs leaves this long after it.
    std::chrono::milliseconds healthyAfter{0};
    // The end of the one line the default log has of a hostile request that gives no reply.
    QString logged{};
    friend void PrintTo(const FloodCase &param, std::ostream *os) { *os << param.name; }
};

class HttpFlood : public ::testing::TestWithParam<FloodCase>
{ };

namespace {

constexpr qint64 bodyCap = 1024 * 1024;
const qint64 defaultBodyCap = Http::Request{}.maxBodyBytes;

// Only the caps can end it while the test watches.
Http::Request capsOnly()
{
    Http::Request request;
    request.timeout = 60s;
    request.deadline = 60s;
    request.maxBodyBytes = bodyCap;
    return request;
}

// As the news loop asks for a feed.
Http::Request feedRequest()
{
    Http::Request request;
    request.timeout = RSSClient::timeout;
    request.deadline = RSSClient::deadline;
    request.maxBodyBytes = RSSClient::maxBodyBytes;
    request.overLimit = Http::Request::OverLimit::TruncateBody;
    return request;
}

Http::Request withTimeout(std::chrono::milliseconds timeout)
{
    Http::Request request;
    request.timeout = timeout;
    return request;
}

// The time from sending a request until its fetch ended, and what it gave.
struct Timed
{
    std::optional<Http::Response> response;
    qint64 ms = -1;
};

std::shared_ptr<std::optional<Timed>> startTimed(Http::Request request)
{
    auto result = std::make_shared<std::optional<Timed>>();
    QElapsedTimer clock;
    clock.start();
    [](Http::Request sent, QElapsedTimer started, auto out) -> QCoro::Task<void> {
        auto response = co_await Http::fetch(std::move(sent));
        out->emplace(Timed{std::move(response), started.elapsed()});
    }(std::move(request), clock, result);
    return result;
}

// Runs requests on a thread of its own, which keeps its own record of the hosts out of reach: a
// request's failure is logged as the first of an outage, whatever an earlier test left on a
// port it happens to share.
class FreshThread
{
public:
    FreshThread()
    {
        m_context.moveToThread(&m_thread);
        m_thread.start();
    }
    ~FreshThread()
    {
        m_thread.quit();
        m_thread.wait();
    }
    FreshThread(const FreshThread &) = delete;
    FreshThread &operator=(const FreshThread &) = delete;

    // As startTimed(), the outcome arriving on the calling thread.
    std::shared_ptr<std::optional<Timed>> startTimed(Http::Request request)
    {
        auto result = std::make_shared<std::optional<Timed>>();
        QElapsedTimer clock;
        clock.start();
        QObject *const home = &m_home;
        QMetaObject::invokeMethod(&m_context, [request = std::move(request), clock, result, home]() mutable {
            [](Http::Request sent, QElapsedTimer started, auto out, QPointer<QObject> back) -> QCoro::Task<void> {
                auto response = co_await Http::fetch(std::move(sent));
                const Timed timed{std::move(response), started.elapsed()};
                if (back)
                    QMetaObject::invokeMethod(back, [out, timed] { out->emplace(timed); });
            }(std::move(request), clock, result, home);
        });
        return result;
    }

private:
    QObject m_home; // on the calling thread
    QObject m_context; // on m_thread
    QThread m_thread;
};

// A healthy server's reply, and how long it took to arrive.
Timed healthyAnswer(const FakeHttpServer &healthy)
{
    const auto answer = startTimed(get(healthy.url(u"/feed"_s)));
    EXPECT_TRUE(QTest::qWaitFor([&] { return answer->has_value(); }, 10'000));
    return answer->value_or(Timed{});
}

// 0 bytes long, never final: a deflate stream that decodes to nothing for as long as it is read.
const QByteArray emptyStoredBlocks = QByteArray("\x00\x00\x00\xff\xff", 5).repeated(800);
const QByteArray trailerLine = "HTTP/1.1-Flood: " + QByteArray(3982, 'a') + "\r\n"; // 4,000 bytes
constexpr char chunkedHead[] =
    "HTTP/1.1 200 OK\r\nContent-Type: application/rss+xml\r\nTransfer-Encoding: chunked\r\n\r\n";

// The loopback server's side of TLS, offering HTTP/2 and nothing else.
QSslConfiguration http2OnlyTls()
{
    QSslConfiguration tls = LoopbackTls::serverConfiguration();
    tls.setAllowedNextProtocols({"h2"});
    return tls;
}

// An HTTP/2 frame: length, type, flags, stream and payload.
QByteArray http2Frame(quint8 type, quint8 flags, quint32 stream, const QByteArray &payload = {})
{
    const auto size = quint32(payload.size());
    QByteArray frame;
    frame += char(size >> 16);
    frame += char(size >> 8);
    frame += char(size);
    frame += char(type);
    frame += char(flags);
    frame += char(stream >> 24 & 0x7f);
    frame += char(stream >> 16);
    frame += char(stream >> 8);
    frame += char(stream);
    return frame + payload;
}

// The server's settings, then ":status 200" (the static table's entry 8) on the first stream.
const QByteArray http2Status200 =
    http2Frame(0x4, 0, 0) + http2Frame(0x1, 0x4 /* END_HEADERS */, 1, QByteArray(1, char(0x88)));
// Frames that carry no byte of the body, without end.
const QByteArray emptyDataFrames = http2Frame(0x0, 0, 1).repeated(7282);
const QByteArray windowUpdates = http2Frame(0x8, 0, 0, QByteArray("\0\0\0\1", 4)).repeated(5041);

constexpr char switchingProtocols[] = "HTTP/1.1 101 Switching Protocols\r\nConnection: Upgrade\r\nUpgrade: h2c\r\n\r\n";
const QString overFeedCap = u"failed: reply over "_s + QString::number(RSSClient::maxBodyBytes) + u" bytes"_s;

} // namespace

TEST_P(HttpFlood, EndsWithinItsBoundWithoutHoldingUpOtherRequests)
{
    const FloodCase &param = GetParam();
    ScopedEnvironment environment;
    if (param.http2Only)
        environment.set("SSL_CERT_FILE", QFile::encodeName(LoopbackTls::authorityPath()));
    FloodServer flood(param.head, param.unit, param.total,
                      param.http2Only ? std::optional(http2OnlyTls()) : std::nullopt);
    if (param.drip > 0ms)
        flood.drip(param.drip);
    SilentNameServer nameServer;
    if (param.silentNameServer && !nameServer.isListening())
        GTEST_SKIP() << "needs a network namespace of its own (root, or user namespaces)";
    FakeHttpServer healthy;
    healthy.serve("/feed", FakeHttpServer::Reply::text("<rss/>", "application/rss+xml"));

    Http::Request hostile = param.request;
    hostile.url = param.silentNameServer ? QUrl(u"http://feeds.never-answered.test/feed"_s) : flood.url(u"/feed"_s);
    LogCapture log("com.caldrumwerk.fennerwhisk.data");
    FreshThread hostileThread;
    const auto ended = hostileThread.startTimed(hostile);

    if (param.healthyAfter > 0ms)
        QTest::qWait(int(param.healthyAfter.count()));
    const Timed meanwhile = healthyAnswer(healthy);
    ASSERT_TRUE(meanwhile.response) << "a healthy server's reply was held up";
    EXPECT_EQ(meanwhile.response->body, "<rss/>");
    EXPECT_LT(meanwhile.ms, 1000) << "a healthy server's reply waited for the hostile one";

    ASSERT_TRUE(QTest::qWaitFor([&] { return ended->has_value(); }, 45'000)) << "the hostile request never ended";
    const Timed hostileEnd = **ended;
    const Timed after = healthyAnswer(healthy);
    ASSERT_TRUE(after.response);
    EXPECT_LT(after.ms, 1000) << "ending the hostile request held up the next one";

    if (param.request.overLimit == Http::Request::OverLimit::FailOverLimit || !hostileEnd.response ||
        !param.logged.isEmpty())
        EXPECT_FALSE(hostileEnd.response);
    else
        EXPECT_TRUE(hostileEnd.response->truncated);
    // A request that gives nothing is one line in the default log; a reply, even cut, none.
    const QString hostileHost =
        hostile.url.port() < 0 ? hostile.url.host() : hostile.url.host() + u':' + QString::number(hostile.url.port());
    const QStringList hostileLines = log.lines().filter(u"HTTP "_s + hostileHost + u' ');
    EXPECT_EQ(hostileLines.size(), hostileEnd.response ? 0 : 1) << log.lines().join(u'\n').toStdString();
    if (!param.logged.isEmpty() && !hostileLines.isEmpty()) {
        EXPECT_TRUE(hostileLines.first().endsWith(param.logged)) << hostileLines.first().toStdString();
    }
    if (param.silentNameServer) {
        EXPECT_GT(nameServer.queries(), 0) << "the name was never looked up";
    } else {
        EXPECT_TRUE(QTest::qWaitFor([&] { return flood.openConnectionCount() == 0; }, 5000))
            << "the hostile connection stayed open";
    }

    if (const auto *cap = std::get_if<qint64>(&param.bound)) {
        // What the server could write before the client stopped reading: the cap, and what the
        // sockets' buffers hold on the way.
        EXPECT_LT(flood.bytesSent(), *cap + 6 * 1024 * 1024);
        const std::optional<qint64> capReachedAt = flood.msUntilSent(*cap);
        ASSERT_TRUE(capReachedAt) << "ended after " << flood.bytesSent() << " bytes, before the cap";
        std::cout << "[ measured ] " << param.name << ": cap passed at " << *capReachedAt << " ms, fetch ended at "
                  << hostileEnd.ms << " ms, " << flood.bytesSent() / 1024 << " KiB sent\n";
        EXPECT_LT(hostileEnd.ms - *capReachedAt, 1000);
    } else if (const auto *within = std::get_if<Within>(&param.bound)) {
        std::cout << "[ measured ] " << param.name << ": ended at " << hostileEnd.ms << " ms, "
                  << flood.bytesSent() / 1024 << " KiB sent\n";
        EXPECT_LT(hostileEnd.ms, within->limit.count() + 1000);
    } else {
        const auto limit = std::get<std::chrono::milliseconds>(param.bound);
        std::cout << "[ measured ] " << param.name << ": ended at " << hostileEnd.ms << " ms, "
                  << flood.bytesSent() / 1024 << " KiB sent\n";
        EXPECT_GE(hostileEnd.ms, limit.count() - 50);
        EXPECT_LT(hostileEnd.ms, limit.count() + 1000);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Floods, HttpFlood,
    ::testing::Values(
        FloodCase{"EndlessHeaders", "HTTP/1.1 200 OK\r\n", headerLine, std::nullopt, capsOnly(), Http::maxHeaderBytes},
        FloodCase{"HeaderBlockOf8MB", "HTTP/1.1 200 OK\r\n", headerLine, 8'000'000, capsOnly(), Http::maxHeaderBytes},
        FloodCase{"HeaderBlockOf32MB", "HTTP/1.1 200 OK\r\n", headerLine, 32'000'000, capsOnly(), Http::maxHeaderBytes},
        FloodCase{"InterimRepliesWithoutEnd",
                  {},
                  "HTTP/1.1 100 Continue\r\n" + headerLine + "\r\n",
                  std::nullopt,
                  capsOnly(),
                  Http::maxHeaderBytes},
        FloodCase{"EndlessBody", "HTTP/1.1 200 OK\r\nContent-Type: application/rss+xml\r\n\r\n", QByteArray(4000, 'x'),
                  std::nullopt, capsOnly(), bodyCap},
        // Each trailer line looks like a status line.
        FloodCase{"EndlessTrailers", chunkedHead + QByteArray("5\r\nhello\r\n0\r\n"), trailerLine, std::nullopt,
                  feedRequest(), Http::maxHeaderBytes},
        FloodCase{"RedirectWithEndlessBody", "HTTP/1.1 301 Moved Permanently\r\nLocation: /elsewhere\r\n\r\n",
                  QByteArray(64 * 1024, 'x'), std::nullopt, Http::Request{}, defaultBodyCap},
        FloodCase{"DeflateOfNothing", "HTTP/1.1 200 OK\r\nContent-Encoding: deflate\r\n\r\n\x78\x01", emptyStoredBlocks,
                  std::nullopt, Http::Request{}, defaultBodyCap},
        FloodCase{"GzipOfNothing",
                  "HTTP/1.1 200 OK\r\nContent-Encoding: gzip\r\n\r\n" + QByteArray("\x1f\x8b\x08\0\0\0\0\0\0\x03", 10),
                  emptyStoredBlocks, std::nullopt, Http::Request{}, defaultBodyCap},
        // Chunk framing is part of the body as it arrives, and counts; cut there, nothing of the
        // body is kept, and that is no reply.
        FloodCase{"EndlessChunkExtension", chunkedHead + QByteArray("5;ext="), QByteArray(4000, 'e'), std::nullopt,
                  feedRequest(), RSSClient::maxBodyBytes, 0ms, false, false, 0ms, overFeedCap},
        FloodCase{"BodyDrippingTwoBytesASecond", "HTTP/1.1 200 OK\r\nContent-Length: 100000\r\n\r\n", "xx",
                  std::nullopt, Http::Request{}, Http::Request{}.deadline, 1s},
        FloodCase{"NameNeverResolves", {}, {}, std::nullopt, withTimeout(1s), 1000ms, 0ms, true},
        // Were HTTP/2 spoken, libcurl would spend seconds at a time taking these frames in,
        // where no bound of the program's is looked at.
        FloodCase{"Http2EmptyDataFrames", http2Status200, emptyDataFrames, std::nullopt, withTimeout(2s),
                  Within{2000ms}, 0ms, false, true, 1s},
        FloodCase{"Http2WindowUpdates", http2Status200, windowUpdates, std::nullopt, withTimeout(2s), Within{2000ms},
                  0ms, false, true, 1s},
        // No request asks to switch protocols: whatever follows is no reply.
        FloodCase{"UnrequestedSwitchToHttp2", switchingProtocols, http2Status200 + emptyDataFrames, std::nullopt,
                  feedRequest(), Within{0ms}, 0ms, false, false, 0ms, u"failed: unrequested protocol switch"_s},
        FloodCase{"UnrequestedSwitchThenClose", switchingProtocols, http2Status200,
                  QByteArray(switchingProtocols).size() + http2Status200.size(), Http::Request{}, Within{0ms}, 0ms,
                  false, false, 0ms, u"failed: unrequested protocol switch"_s}),
    [](const ::testing::TestParamInfo<FloodCase> &param) { return std::string(param.param.name); });

namespace {

// The process's resident memory ("VmRSS:"), or the most of it held since resetPeakMemory()
// ("VmHWM:"), in KiB.
qint64 memoryKiB(QByteArrayView field)
{
    QFile status(u"/proc/self/status"_s);
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(field))
            return line.sliced(field.size()).trimmed().split(' ').value(0).toLongLong();
    }
    return -1;
}

// False where the peak cannot be measured, or says nothing: under AddressSanitizer, whose
// quarantine keeps what the servers free.
bool resetPeakMemory()
{
#if defined(__SANITIZE_ADDRESS__)
    return false;
#else
#if defined(__GLIBC__)
    // Large blocks (a body) get pages of their own, given back when freed, whatever the thread
    // and whatever earlier tests left: else the allocator may serve one from pages already
    // resident, which the peak does not see.
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);
    malloc_trim(0);
#endif
    QFile clearRefs(u"/proc/self/clear_refs"_s);
    return clearRefs.open(QIODevice::WriteOnly) && clearRefs.write("5") == 1 && clearRefs.flush();
#endif
}

// How much the peak rises, in KiB, as a block of `bytes` is filled and let go.
qint64 peakRiseOfABlock(qsizetype bytes)
{
    resetPeakMemory();
    const qint64 before = memoryKiB("VmRSS:");
    {
        const QByteArray block(bytes, 'm');
        Q_UNUSED(block);
    }
    return memoryKiB("VmHWM:") - before;
}

} // namespace

// The body of a redirect is counted against the cap as it arrives, across every hop, and never
// kept: it is no reply, and the transfer does not hold it.
struct RedirectBodyCase
{
    const char *name;
    QList<qint64> redirectBodies; // one redirect after another, with bodies of these sizes
    bool arrives; // the last redirect's target answers
    friend void PrintTo(const RedirectBodyCase &param, std::ostream *os) { *os << param.name; }
};

class HttpRedirectBody : public ::testing::TestWithParam<RedirectBodyCase>
{ };

TEST_P(HttpRedirectBody, IsCountedAndNeverKept)
{
    const RedirectBodyCase &param = GetParam();
    FakeHttpServer target;
    target.serve("/landing", FakeHttpServer::Reply::text("<rss/>", "application/rss+xml"));
    // From the last hop back to the first: each redirect names the next.
    std::vector<std::unique_ptr<FloodServer>> redirects;
    QUrl next = target.url(u"/landing"_s);
    for (auto body = param.redirectBodies.crbegin(); body != param.redirectBodies.crend(); ++body) {
        const QByteArray head = "HTTP/1.1 301 Moved Permanently\r\nLocation: " + next.toEncoded() +
            "\r\nContent-Length: " + QByteArray::number(*body) + "\r\n\r\n";
        redirects.push_back(std::make_unique<FloodServer>(head, QByteArray(64 * 1024, 'r'), head.size() + *body));
        next = redirects.back()->url(u"/moved"_s);
    }
    Http::Request request = get(next);
    request.maxBodyBytes = 12'000'000;
    request.overLimit = Mode::TruncateBody;

    // The first request of the process sets libcurl and its thread up: not measured.
    FakeHttpServer warmUp;
    fetched(get(warmUp.url(u"/"_s)));
    // Were a kept body not seen, the check below would pass blind: it must see one first. The
    // kernel counts the peak roughly (here up to 700 KiB short of a 2.4 MiB block), so the
    // bodies, kept, would be several times the limit.
    const bool measuresPeak = resetPeakMemory();
    if (measuresPeak) {
        const qint64 rise = peakRiseOfABlock(2'500'000);
        ASSERT_GE(rise, 1200) << "KiB: the peak of memory does not see a block of 2.5 MB held for a moment";
        resetPeakMemory();
    }
    const qint64 before = memoryKiB("VmRSS:");
    const auto response = fetched(request);
    const qint64 peakRise = memoryKiB("VmHWM:") - before;

    ASSERT_EQ(response.has_value(), param.arrives);
    EXPECT_EQ(target.requests().size(), param.arrives ? 1 : 0);
    if (response) {
        EXPECT_EQ(response->status, 200);
        EXPECT_EQ(response->body, "<rss/>");
        EXPECT_FALSE(response->truncated);
        EXPECT_EQ(response->url, target.url(u"/landing"_s));
    }
    std::cout << "[ measured ] " << param.name << ": " << peakRise << " KiB more memory at the peak\n";
    if (measuresPeak)
        EXPECT_LT(peakRise, 2048) << "KiB more memory held while the redirects' bodies arrived";
    else
        std::cout << "[ skipped  ] the peak of memory cannot be measured here\n";
}

INSTANTIATE_TEST_SUITE_P(
    Redirects, HttpRedirectBody,
    ::testing::Values(RedirectBodyCase{"BodyOverTheCap", {16'000'000}, false},
                      RedirectBodyCase{"BodyUnderTheCap", {8'000'000}, true},
                      RedirectBodyCase{"TwoBodiesTogetherOverTheCap", {7'000'000, 7'000'000}, false}),
    [](const ::testing::TestParamInfo<RedirectBodyCase> &param) { return std::string(param.param.name); });

// A request that waits for one of its host's connections is not idle: its idle time counts
// from when it has one.
TEST(Http, ARequestWaitingForAConnectionIsNotIdle)
{
    // Each reply comes a byte every quarter of a second, for four seconds, and ends its connection.
    const QByteArray body(16, 'x');
    RawTcpServer busy("HTTP/1.1 200 OK\r\nContent-Length: 16\r\nConnection: close\r\n\r\n" + body, After::Trickle,
                      250ms);
    LogCapture log("com.caldrumwerk.fennerwhisk.data");
    std::vector<std::shared_ptr<std::optional<Timed>>> live;
    for (int i = 0; i < Http::maxConnectionsPerHost; ++i)
        live.push_back(startTimed(get(busy.url(u"/live"_s))));
    ASSERT_TRUE(QTest::qWaitFor([&] { return busy.connectionCount() == Http::maxConnectionsPerHost; }, 5000));

    Http::Request seventh = get(busy.url(u"/seventh"_s));
    seventh.timeout = 3s;
    const auto answered = startTimed(seventh);

    ASSERT_TRUE(QTest::qWaitFor([&] { return answered->has_value(); }, 20'000));
    ASSERT_TRUE((*answered)->response) << "the request ended while it waited for a connection";
    EXPECT_EQ((*answered)->response->body, body);
    EXPECT_GT((*answered)->ms, 3000) << "it did not wait for a connection";
    for (const auto &request : live) {
        ASSERT_TRUE(QTest::qWaitFor([&] { return request->has_value(); }, 5000));
        EXPECT_TRUE((*request)->response);
    }
    EXPECT_TRUE(log.lines().isEmpty()) << log.lines().join(u'\n').toStdString();
}

// Six slow requests to one host hold up a request to another host only where they share its
// connections: through an HTTP proxy, where the seventh waits for one of the proxy's six, its
// idle time standing still, and is answered once one is free. Elsewhere each host has six of its
// own, and the other host answers at once.
class HttpConnectionSharing : public ::testing::TestWithParam<ConnectionSharingCase>
{ };

TEST_P(HttpConnectionSharing, SlowRequestsHoldUpOnlyTheirOwnConnections)
{
    const ConnectionSharingCase &param = GetParam();
    // Each reply comes a byte every quarter of a second, for four seconds, and ends its
    // connection: past the seventh request's idle timeout. As an HTTP proxy, the same server
    // answers every request itself.
    const QByteArray slowBody(16, 'x');
    RawTcpServer slow("HTTP/1.1 200 OK\r\nContent-Length: 16\r\nConnection: close\r\n\r\n" + slowBody, After::Trickle,
                      250ms);
    const QByteArray slowAuthority = "127.0.0.1:" + QByteArray::number(slow.port());
    ScopedEnvironment environment;
    environment.clearNetworkSettings();
    SocksRelay relay;
    for (const auto &[name, value] : param.variables)
        environment.set(name,
                        QByteArray(value).replace("{socks}", relay.authority()).replace("{proxy}", slowAuthority));
    FakeHttpServer healthy;
    healthy.serve("/feed", FakeHttpServer::Reply::text("<rss/>", "application/rss+xml"));
    LogCapture log("com.caldrumwerk.fennerwhisk.data");
    std::stop_source stop;
    for (int i = 0; i < Http::maxConnectionsPerHost; ++i) {
        Http::Request request = get(slow.url(u"/feed"_s));
        request.timeout = 60s;
        request.deadline = 60s;
        request.stop = stop.get_token();
        Http::fetch(request);
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return slow.connectionCount() == Http::maxConnectionsPerHost; }, 5000));

    Http::Request request = get(healthy.url(u"/feed"_s));
    request.timeout = 3s;
    request.deadline = 30s;
    const auto answered = startTimed(request);
    ASSERT_TRUE(QTest::qWaitFor([&] { return answered->has_value(); }, 40'000));
    stop.request_stop();

    ASSERT_TRUE((*answered)->response) << log.lines().join(u'\n').toStdString();
    if (param.sharedThroughTheProxy) {
        EXPECT_EQ((*answered)->response->body, slowBody) << "the proxy did not answer";
        EXPECT_EQ(slow.connectionCount(), Http::maxConnectionsPerHost + 1);
        EXPECT_TRUE(slow.received().contains(QByteArray("GET " + healthy.url(u"/feed"_s).toEncoded() + " HTTP/1.1")))
            << "the other host's request did not go through the proxy";
        EXPECT_TRUE(healthy.requests().isEmpty());
    } else {
        EXPECT_EQ((*answered)->response->body, "<rss/>");
        EXPECT_LT((*answered)->ms, 1000) << "the healthy host's request waited for the slow host's";
        EXPECT_EQ(healthy.requests().size(), 1);
        if (!param.variables.isEmpty()) {
            EXPECT_EQ(relay.targets().size(), Http::maxConnectionsPerHost + 1)
                << "not every request went through the proxy";
        }
    }
    EXPECT_TRUE(waitForNetworkIdle());
}

INSTANTIATE_TEST_SUITE_P(Table, HttpConnectionSharing, ::testing::ValuesIn(connectionSharingCases()),
                         connectionSharingCaseName);

// A proxy string libcurl cannot use fails each request at once, and the default log says why in
// libcurl's words, which quote the string: never with its user and password, and with its
// control characters escaped, so that the environment cannot drive the terminal that shows the
// log or forge lines in it. "{port}" stands for a port nothing listens on.
struct UnusableProxyCase
{
    const char *name;
    const char *proxy;
    const char *shown; // the proxy as the log quotes it
    friend void PrintTo(const UnusableProxyCase &param, std::ostream *os) { *os << param.name; }
};

class HttpUnusableProxy : public ::testing::TestWithParam<UnusableProxyCase>
{ };

TEST_P(HttpUnusableProxy, FailsSayingWhyWithoutItsPassword)
{
    const UnusableProxyCase &param = GetParam();
    FakeHttpServer target;
    target.serve("/feed", FakeHttpServer::Reply::text("<rss/>", "application/rss+xml"));
    // A port that was listened on and is no longer: nothing answers there.
    const QByteArray port = QByteArray::number(FakeHttpServer().port());
    ScopedEnvironment environment;
    environment.clearNetworkSettings();
    environment.set("http_proxy", QByteArray(param.proxy).replace("{port}", port));
    LogCapture log("com.caldrumwerk.fennerwhisk.data");
    FreshThread thread; // an outage record of its own

    const auto answered = thread.startTimed(get(target.url(u"/feed"_s)));
    ASSERT_TRUE(QTest::qWaitFor([&] { return answered->has_value(); }, 10'000));
    EXPECT_FALSE((*answered)->response);
    EXPECT_TRUE(target.requests().isEmpty()) << "the request went around the proxy";

    ASSERT_EQ(log.lines().size(), 1) << log.lines().join(u'\n').toStdString();
    const QString line = log.lines().first();
    EXPECT_TRUE(line.startsWith(u"HTTP 127.0.0.1:"_s + QString::number(target.port()) + u" failed: "_s))
        << line.toStdString();
    EXPECT_TRUE(line.contains(u'\'' + QString::fromLatin1(QByteArray(param.shown).replace("{port}", port)) + u'\''))
        << line.toStdString();
    EXPECT_FALSE(line.contains(u"secret"_s)) << line.toStdString();
    EXPECT_FALSE(std::any_of(line.begin(), line.end(), [](QChar c) { return c.category() == QChar::Other_Control; }))
        << line.toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Table, HttpUnusableProxy,
    ::testing::Values(
        UnusableProxyCase{"BlankInThePassword", "http://user:pa ss-secret@127.0.0.1:{port}",
                          "http://***@127.0.0.1:{port}"},
        UnusableProxyCase{"NoUserButAPassword", "http://:secret@127.0.0.1:{port} ", "http://***@127.0.0.1:{port} "},
        UnusableProxyCase{"WithoutAScheme", "user:pa ss-secret@127.0.0.1:{port}", "***@127.0.0.1:{port}"},
        UnusableProxyCase{"EmptyScheme", "://user:secret@127.0.0.1:{port}", "***@127.0.0.1:{port}"},
        UnusableProxyCase{"EmptySchemeWithThreeSlashes", ":///user:secret@127.0.0.1:{port}", "***@127.0.0.1:{port}"},
        UnusableProxyCase{"FourSlashes", "socks5h:////user:secret@127.0.0.1:{port}",
                          "socks5h:////***@127.0.0.1:{port}"},
        UnusableProxyCase{"AtInThePassword", "socks5h:/user:se@cret@127.0.0.1:{port}", "socks5h:/***@127.0.0.1:{port}"},
        UnusableProxyCase{"UnknownScheme", "bogus://user:secret@127.0.0.1:{port}", "bogus://***@127.0.0.1:{port}"},
        UnusableProxyCase{"ControlCharacters", "http://user:secret@127.0.0.1:{port}\x1b[2J\x07\r\nforged",
                          "http://***@127.0.0.1:{port}\\x1b[2J\\x07\\r\\nforged"}),
    [](const ::testing::TestParamInfo<UnusableProxyCase> &param) { return std::string(param.param.name); });

// libcurl's error text stops at 255 bytes, so a long proxy string is quoted cut short: the cut
// may fall inside the user, inside the password, just after the '@' or past it. Whichever it is,
// the log line holds not one byte of the user ('Z') or the password ('Q'), letters that libcurl's
// words never use, and names the proxy masked. Each refusal libcurl quotes is swept with the '@'
// from 40 bytes before the cut to 20 after; a user and a password longer than the buffer cut
// inside them.
struct LongProxyCase
{
    const char *name;
    const char *proxy; // "{login}" stands for the user and password, "{tail}" for a long path
    friend void PrintTo(const LongProxyCase &param, std::ostream *os) { *os << param.name; }
};

class HttpLongProxy : public ::testing::TestWithParam<LongProxyCase>
{ };

TEST_P(HttpLongProxy, ItsCutQuoteHoldsNoUserNorPassword)
{
    const LongProxyCase &param = GetParam();
    // libcurl's words before the quote are 29 or 30 bytes: the quote holds 225 or 226 bytes of
    // the proxy. The scheme and "//" take 5 to 7 of them, the user one and ':' one more.
    QList<QByteArray> logins = {QByteArray(300, 'Z') + ":QQ", "ZZ:" + QByteArray(300, 'Q')};
    for (int password = 175; password <= 240; ++password)
        logins.append("Z:" + QByteArray(password, 'Q'));
    for (const QByteArray &login : logins) {
        const QByteArray proxy =
            QByteArray(param.proxy).replace("{login}", login).replace("{tail}", QByteArray(300, 'a'));
        ScopedEnvironment environment;
        environment.clearNetworkSettings();
        environment.set("http_proxy", proxy);
        LogCapture log("com.caldrumwerk.fennerwhisk.data");
        FreshThread thread; // an outage record of its own

        const auto answered = thread.startTimed(get(QUrl(u"http://127.0.0.1:9/feed"_s)));
        ASSERT_TRUE(QTest::qWaitFor([&] { return answered->has_value(); }, 10'000));
        EXPECT_FALSE((*answered)->response);
        ASSERT_EQ(log.lines().size(), 1) << log.lines().join(u'\n').toStdString();
        const QString line = log.lines().first();
        const std::string where = std::to_string(login.size()) + " bytes of login: " + line.toStdString();
        EXPECT_TRUE(line.contains(u"Unsupported proxy"_s)) << where;
        EXPECT_TRUE(line.contains(u"***@127.0.0.1"_s)) << where;
        EXPECT_FALSE(line.contains(u'Z') || line.contains(u'Q')) << where;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, HttpLongProxy,
    ::testing::Values(LongProxyCase{"UnknownScheme", "xyz://{login}@127.0.0.1:3128/{tail}"},
                      LongProxyCase{"PortOutOfRange", "http://{login}@127.0.0.1:99999/{tail}"},
                      LongProxyCase{"BlankAtTheEnd", "http://{login}@127.0.0.1:3128/{tail} "},
                      LongProxyCase{"BlankInThePassword", "http://{login} x@127.0.0.1:3128/{tail}"}),
    [](const ::testing::TestParamInfo<LongProxyCase> &param) { return std::string(param.param.name); });

// No request goes around the proxy the environment names: where libcurl would leave it out and
// connect straight to the host, the request fails at once, the default log saying why in one
// line without the proxy's user and password; where libcurl uses it, the request goes through it
// and is answered. Every connection the host takes must have come through a proxy.
class HttpProxyLogin : public ::testing::TestWithParam<ProxyLoginCase>
{ };

TEST_P(HttpProxyLogin, NoRequestGoesAroundTheProxy)
{
    const ProxyLoginCase &param = GetParam();
    ConnectProxy httpProxy; // answers a plain request itself, tunnels CONNECT
    SocksRelay socks;
    RawTcpServer plain("HTTP/1.1 200 OK\r\nContent-Length: 6\r\nConnection: close\r\n\r\ntarget", After::Close);
    TlsPageServer secure;
    const QUrl url = param.secure ? secure.url() : plain.url(u"/feed"_s);
    ScopedEnvironment environment;
    environment.clearNetworkSettings();
    environment.set("SSL_CERT_FILE", QFile::encodeName(LoopbackTls::authorityPath()));
    const QByteArray proxy = proxyLoginValue(param.proxy, httpProxy.address(), socks.authority());
    environment.set(param.variable, proxy);
    LogCapture log("com.caldrumwerk.fennerwhisk.data");
    FreshThread thread; // an outage record of its own

    Http::Request request = get(url);
    request.timeout = 10s;
    request.deadline = 10s;
    const auto answered = thread.startTimed(request);
    ASSERT_TRUE(QTest::qWaitFor([&] { return answered->has_value(); }, 20'000));

    const auto tunnels = std::count_if(httpProxy.requests().begin(), httpProxy.requests().end(),
                                       [](const QByteArray &line) { return line.startsWith("CONNECT "); });
    EXPECT_EQ(param.secure ? secure.connectionCount() : plain.connectionCount(), socks.targets().size() + tunnels)
        << "a connection went around the proxy";
    if (param.used) {
        ASSERT_TRUE((*answered)->response) << log.lines().join(u'\n').toStdString();
        const QByteArray body = param.secure ? "secure" : ProxyAddress::isSocks(proxy) ? "target" : "proxied";
        EXPECT_EQ((*answered)->response->body, body);
        EXPECT_EQ(httpProxy.requests().size() + socks.targets().size(), 1);
        EXPECT_TRUE(log.lines().isEmpty()) << log.lines().join(u'\n').toStdString();
        return;
    }
    EXPECT_FALSE((*answered)->response);
    EXPECT_TRUE(httpProxy.requests().isEmpty());
    EXPECT_TRUE(socks.targets().isEmpty());
    ASSERT_EQ(log.lines().size(), 1) << log.lines().join(u'\n').toStdString();
    const QString line = log.lines().first();
    EXPECT_TRUE(line.startsWith(u"HTTP 127.0.0.1:"_s + QString::number(url.port()) + u" failed: proxy '"_s))
        << line.toStdString();
    EXPECT_TRUE(line.contains(u"***@127.0.0.1:"_s)) << line.toStdString();
    EXPECT_FALSE(line.contains(u"secret"_s)) << line.toStdString();
    EXPECT_FALSE(std::any_of(line.begin(), line.end(), [](QChar c) { return c.category() == QChar::Other_Control; }))
        << line.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Table, HttpProxyLogin, ::testing::ValuesIn(proxyLoginCases()), proxyLoginCaseName);

// A redirect to a host the proxy is for does not go around it either: the first host is reached
// directly (no_proxy), the second only through the proxy, which libcurl would leave out.
TEST(Http, ARedirectDoesNotGoAroundTheProxy)
{
    RawTcpServer second("HTTP/1.1 200 OK\r\nContent-Length: 6\r\nConnection: close\r\n\r\ntarget", After::Close);
    FakeHttpServer first;
    first.serve("/feed",
                FakeHttpServer::Reply::redirect("http://localhost:" + QByteArray::number(second.port()) + "/feed"));
    ConnectProxy proxy;
    ScopedEnvironment environment;
    environment.clearNetworkSettings();
    environment.set("http_proxy", proxyLoginValue("http://user:secret%00@{http}", proxy.address(), {}));
    environment.set("no_proxy", "127.0.0.1");
    LogCapture log("com.caldrumwerk.fennerwhisk.data");
    FreshThread thread; // an outage record of its own

    const auto answered = thread.startTimed(get(first.url(u"/feed"_s)));
    ASSERT_TRUE(QTest::qWaitFor([&] { return answered->has_value(); }, 20'000));

    EXPECT_FALSE((*answered)->response);
    EXPECT_EQ(first.requests().size(), 1);
    EXPECT_EQ(second.connectionCount(), 0) << "the redirect went around the proxy";
    EXPECT_TRUE(proxy.requests().isEmpty());
    ASSERT_EQ(log.lines().size(), 1) << log.lines().join(u'\n').toStdString();
    EXPECT_FALSE(log.lines().first().contains(u"secret"_s)) << log.lines().first().toStdString();
}

// A certificate bundle that is no regular file, or a certificate folder that is no folder, is
// never handed to libcurl: opening a FIFO would wait for ever on the transfer thread, and every
// request of the program with it. Each https request fails at once, saying which path and why,
// the outage logged once; mended, the next request is answered. A plain http request reads no
// certificates: it is answered whatever they are, unless it is sent on to https.
struct UnusableCertificatesCase
{
    const char *name;
    const char *variable;
    const char *value; // "{fifo}" stands for a FIFO's path, "{folder}" for a folder's
    enum Target { Secure, Plain, PlainToSecure } target;
    const char *reason; // after "failed: "; none when the request is answered
    friend void PrintTo(const UnusableCertificatesCase &param, std::ostream *os) { *os << param.name; }
};

class HttpUnusableCertificates : public ::testing::TestWithParam<UnusableCertificatesCase>
{ };

TEST_P(HttpUnusableCertificates, FailEachSecureRequestSayingWhy)
{
    const UnusableCertificatesCase &param = GetParam();
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString fifo = folder.filePath(u"authorities"_s);
    // Should a request open it all the same, it is let go as the test ends.
    const HeldFifo held(fifo);
    ASSERT_TRUE(held.isValid());
    const auto placed = [&](QString text) {
        return text.replace(u"{fifo}"_s, fifo).replace(u"{folder}"_s, folder.path());
    };
    ScopedEnvironment environment;
    environment.clearNetworkSettings();
    environment.set(param.variable, QFile::encodeName(placed(QString::fromLatin1(param.value))));
    TlsPageServer secure;
    FakeHttpServer plain;
    plain.serve("/feed", FakeHttpServer::Reply::text("<rss/>", "application/rss+xml"));
    plain.serve("/moved", FakeHttpServer::Reply::redirect(secure.url().toEncoded()));
    const QUrl url = param.target == UnusableCertificatesCase::Secure ? secure.url()
        : param.target == UnusableCertificatesCase::Plain             ? plain.url(u"/feed"_s)
                                                                      : plain.url(u"/moved"_s);
    const QByteArray body = param.target == UnusableCertificatesCase::Plain ? "<rss/>" : "secure";
    LogCapture log("com.caldrumwerk.fennerwhisk.data");
    FreshThread thread; // an outage record of its own

    for (int pass = 0; pass < 2; ++pass) {
        const auto answered = thread.startTimed(get(url));
        ASSERT_TRUE(QTest::qWaitFor([&] { return answered->has_value(); }, 10'000))
            << "the request waits on the certificates";
        if (!param.reason) {
            ASSERT_TRUE((*answered)->response) << log.lines().join(u'\n').toStdString();
            EXPECT_EQ((*answered)->response->body, body);
        } else {
            EXPECT_FALSE((*answered)->response);
        }
    }
    if (!param.reason) {
        EXPECT_EQ(log.lines(), QStringList());
        return;
    }
    const QString service = u"127.0.0.1:"_s + QString::number(url.port());
    EXPECT_EQ(log.lines(),
              QStringList{u"HTTP "_s + service + u" failed: "_s + placed(QString::fromLatin1(param.reason))});

    environment.set("SSL_CERT_FILE", QFile::encodeName(LoopbackTls::authorityPath()));
    environment.unset("SSL_CERT_DIR");
    const auto mended = thread.startTimed(get(url));
    ASSERT_TRUE(QTest::qWaitFor([&] { return mended->has_value(); }, 10'000));
    ASSERT_TRUE((*mended)->response) << log.lines().join(u'\n').toStdString();
    EXPECT_EQ((*mended)->response->body, body);
}

INSTANTIATE_TEST_SUITE_P(
    Table, HttpUnusableCertificates,
    ::testing::Values(
        UnusableCertificatesCase{"BundleIsAFifo", "SSL_CERT_FILE", "{fifo}", UnusableCertificatesCase::Secure,
                                 "certificate file {fifo} is not a regular file"},
        UnusableCertificatesCase{"BundleIsAFifoForPlainHttp", "SSL_CERT_FILE", "{fifo}",
                                 UnusableCertificatesCase::Plain, nullptr},
        UnusableCertificatesCase{"BundleIsAFifoForARedirectToHttps", "SSL_CERT_FILE", "{fifo}",
                                 UnusableCertificatesCase::PlainToSecure,
                                 "certificate file {fifo} is not a regular file"},
        UnusableCertificatesCase{"OneFolderIsAFifo", "SSL_CERT_DIR", "{folder}:{fifo}",
                                 UnusableCertificatesCase::Secure, "certificate folder {fifo} is not a folder"},
        UnusableCertificatesCase{"OneFolderIsAFifoForPlainHttp", "SSL_CERT_DIR", "{folder}:{fifo}",
                                 UnusableCertificatesCase::Plain, nullptr},
        UnusableCertificatesCase{"BundleIsADevice", "SSL_CERT_FILE", "/dev/zero", UnusableCertificatesCase::Secure,
                                 "certificate file /dev/zero is not a regular file"},
        UnusableCertificatesCase{"BundleIsDevNull", "SSL_CERT_FILE", "/dev/null", UnusableCertificatesCase::Secure,
                                 "certificate file /dev/null is not a regular file"},
        UnusableCertificatesCase{"BundleIsDevNullForPlainHttp", "SSL_CERT_FILE", "/dev/null",
                                 UnusableCertificatesCase::Plain, nullptr}),
    [](const ::testing::TestParamInfo<UnusableCertificatesCase> &param) { return std::string(param.param.name); });

// The certificate folder OpenSSL looks the loopback server's authority up in, with a FIFO under
// the authority's name: a secure request holds the transfer thread in open() until the FIFO is
// released. The bundle lacks the authority, so that the folder is searched.
namespace {
struct HeldAuthorityFolder
{
    HeldAuthorityFolder()
    {
        environment.clearNetworkSettings();
        environment.set("SSL_CERT_FILE", QFile::encodeName(LoopbackTls::serverCertificatePath()));
        environment.set("SSL_CERT_DIR", QFile::encodeName(folder.path()));
    }
    bool isValid() const { return folder.isValid() && fifo.isValid(); }
    static bool holdsTheTransferThread()
    {
        return ThreadProbe::isOpening(QCoreApplication::applicationPid(), u"http-transfer"_s);
    }

    QTemporaryDir folder;
    HeldFifo fifo{folder.filePath(LoopbackTls::authorityHashedName())};
    ScopedEnvironment environment;
};
} // namespace

// OpenSSL looks the server's authority up in the certificate folder, where a FIFO stands under
// its name, as a file on a hung mount would: the transfer thread waits in open() for as long as
// nothing writes. Every request still ends at its deadline, that one and any other, and one
// line says what holds the thread up; once let go, the thread serves requests again.
TEST(Http, RequestsEndAtTheirDeadlinesWhileTheTransferThreadIsHeldUp)
{
    HeldAuthorityFolder authorities;
    ASSERT_TRUE(authorities.isValid());
    TlsPageServer secure;
    FakeHttpServer plain;
    plain.serve("/feed", FakeHttpServer::Reply::text("<rss/>", "application/rss+xml"));
    LogCapture log("com.caldrumwerk.fennerwhisk.data");

    Http::Request held = get(secure.url());
    held.deadline = 2s;
    const auto heldEnded = startTimed(held);
    ASSERT_TRUE(QTest::qWaitFor(HeldAuthorityFolder::holdsTheTransferThread, 10'000))
        << "the transfer thread never waited in open()";
    Http::Request other = get(plain.url(u"/feed"_s));
    other.deadline = 1500ms;
    const auto otherEnded = startTimed(other);

    // Generous: the deadline is what counts, and the asking side ends a request half a second
    // after it at the latest.
    ASSERT_TRUE(QTest::qWaitFor([&] { return heldEnded->has_value() && otherEnded->has_value(); }, 30'000))
        << "a request waits for the held-up thread";
    EXPECT_FALSE((*heldEnded)->response);
    EXPECT_FALSE((*otherEnded)->response);
    EXPECT_GE((*heldEnded)->ms, 2000);
    EXPECT_GE((*otherEnded)->ms, 1500);
    EXPECT_TRUE(HeldAuthorityFolder::holdsTheTransferThread()) << "the thread was let go: nothing was held up";

    const QStringList lines = log.lines();
    const QString secureService = u"127.0.0.1:"_s + QString::number(secure.url().port());
    const QString plainService = u"127.0.0.1:"_s + QString::number(plain.url().port());
    EXPECT_TRUE(lines.contains(u"HTTP "_s + secureService + u" failed: no complete reply within 2000 ms"_s))
        << lines.join(u'\n').toStdString();
    EXPECT_TRUE(lines.contains(u"HTTP "_s + plainService + u" failed: no complete reply within 1500 ms"_s))
        << lines.join(u'\n').toStdString();
    const QRegularExpression heldUp(
        u"^HTTP transfer thread busy for \\d+ s in libcurl with https://"_s +
        QRegularExpression::escape(secureService) + u" \\(certificates: "_s +
        QRegularExpression::escape(LoopbackTls::serverCertificatePath() + u", "_s + authorities.folder.path()) +
        u"\\); every request ends at its deadline until it is free$"_s);
    EXPECT_EQ(lines.filter(heldUp).size(), 1) << lines.join(u'\n').toStdString();
    EXPECT_EQ(lines.filter(u"busy for"_s).size(), 1) << "said more than once";

    // With the FIFO gone, OpenSSL's next look-up finds nothing there instead of waiting again.
    authorities.fifo.release();
    const auto afterwards = startTimed(get(plain.url(u"/feed"_s)));
    ASSERT_TRUE(QTest::qWaitFor([&] { return afterwards->has_value(); }, 10'000));
    ASSERT_TRUE((*afterwards)->response) << log.lines().join(u'\n').toStdString();
    EXPECT_EQ((*afterwards)->response->body, "<rss/>");
    EXPECT_TRUE(waitForNetworkIdle());
}

// Held up for a while, the transfer thread comes back to requests whose askers gave up on them
// meanwhile: the one it was held up with, in its TLS handshake, and those that waited behind it,
// past their deadlines or stopped, one of them only just past its deadline, its asker not yet
// answered. Once it is free, none of them is sent, not even the held one as its handshake ends;
// a request still wanted is.
TEST(Http, RequestsGivenUpOnWhileTheTransferThreadIsHeldUpAreNeverSent)
{
    HeldAuthorityFolder authorities;
    ASSERT_TRUE(authorities.isValid());
    TlsPageServer secure;
    FakeHttpServer plain;
    plain.serve("/wanted", FakeHttpServer::Reply::text("<rss/>", "application/rss+xml"));

    Http::Request held = get(secure.url());
    held.deadline = 1s;
    const auto heldEnded = startTimed(held);
    ASSERT_TRUE(QTest::qWaitFor(HeldAuthorityFolder::holdsTheTransferThread, 10'000))
        << "the transfer thread never waited in open()";
    Http::Request pastDeadline = get(plain.url(u"/past-deadline"_s));
    pastDeadline.deadline = 1s;
    std::stop_source stop;
    Http::Request stopped = get(plain.url(u"/stopped"_s));
    stopped.stop = stop.get_token();
    stopped.deadline = 120s;
    Http::Request wanted = get(plain.url(u"/wanted"_s));
    wanted.deadline = 120s;
    const auto pastDeadlineEnded = startTimed(pastDeadline);
    const auto stoppedEnded = startTimed(stopped);
    const auto wantedEnded = startTimed(wanted);
    stop.request_stop();
    // The stopped one ends as the thread comes to it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return heldEnded->has_value() && pastDeadlineEnded->has_value(); }, 30'000))
        << "a request waits for the held-up thread";
    // Past its deadline once the thread is free, its asker still to be answered (half a second
    // after the deadline).
    Http::Request late = get(plain.url(u"/late"_s));
    late.deadline = 100ms;
    QElapsedTimer sinceLate;
    sinceLate.start();
    const auto lateEnded = startTimed(late);
    ASSERT_TRUE(QTest::qWaitFor([&] { return sinceLate.elapsed() > 200; }, 10'000));
    ASSERT_TRUE(HeldAuthorityFolder::holdsTheTransferThread()) << "the thread was let go before its time";

    // The authority comes through the FIFO: the held handshake goes on, trusting the server.
    ASSERT_TRUE(authorities.fifo.release(readFile(LoopbackTls::authorityPath())));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return wantedEnded->has_value() && lateEnded->has_value() && stoppedEnded->has_value(); }, 30'000));
    ASSERT_TRUE((*wantedEnded)->response) << "the request still wanted was not answered";
    EXPECT_EQ((*wantedEnded)->response->body, "<rss/>");
    EXPECT_FALSE((*lateEnded)->response);
    EXPECT_FALSE((*stoppedEnded)->response);
    // Whatever went out on the held connection has come in by the time it is closed.
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return secure.acceptedConnections() == 1 && secure.openConnections() == 0; }, 30'000))
        << "the held handshake never ended";
    EXPECT_TRUE(waitForNetworkIdle());

    QList<QByteArray> sent;
    for (const FakeHttpServer::Recorded &request : plain.requests())
        sent.append(request.path);
    EXPECT_EQ(sent, QList<QByteArray>{"/wanted"});
    EXPECT_EQ(secure.requests(), QList<QByteArray>()) << "the held request went out once its handshake ended";
}

// A stop ends a request whose host name is still being looked up at once, as any other.
TEST(Http, StopEndsARequestStillResolving)
{
    SilentNameServer nameServer;
    if (!nameServer.isListening())
        GTEST_SKIP() << "needs a network namespace of its own (root, or user namespaces)";
    std::stop_source stop;
    Http::Request request = get(QUrl(u"http://never-answered.test/"_s));
    request.stop = stop.get_token();
    const auto ended = startTimed(request);
    ASSERT_TRUE(QTest::qWaitFor([&] { return nameServer.queries() > 0; }, 5000));

    QElapsedTimer clock;
    clock.start();
    stop.request_stop();
    ASSERT_TRUE(QTest::qWaitFor([&] { return ended->has_value(); }, 15'000));
    EXPECT_FALSE((*ended)->response);
    EXPECT_LT(clock.elapsed(), 1000);
}

// The caller's headers (the count server's token, a cookie) go to the request's own scheme,
// host and port, and to no other that a redirect names.
struct RedirectHeadersCase
{
    const char *name;
    // Where the first server sends the request: a path of its own, or the other server.
    bool toOtherServer;
    QString otherHost;
    bool headersFollow;
    friend void PrintTo(const RedirectHeadersCase &param, std::ostream *os) { *os << param.name; }
};

class HttpRedirectHeaders : public ::testing::TestWithParam<RedirectHeadersCase>
{ };

TEST_P(HttpRedirectHeaders, CallersHeadersStayWithTheirOrigin)
{
    const RedirectHeadersCase &param = GetParam();
    FakeHttpServer first;
    FakeHttpServer other;
    other.serve("/landing", FakeHttpServer::Reply::json("{}"));
    first.serve("/landing", FakeHttpServer::Reply::json("{}"));
    QUrl target = (param.toOtherServer ? other : first).url(u"/landing"_s);
    target.setHost(param.otherHost);
    first.serve("/start", FakeHttpServer::Reply::redirect(target.toEncoded(), 302));
    Http::Request request = get(first.url(u"/start"_s));
    request.headers = {{"X-Secret", "s3cret"}, {"Authorization", "Bearer t0ken"}, {"Cookie", "session=1"}};

    const auto response = fetched(request);

    ASSERT_TRUE(response);
    const FakeHttpServer &landed = param.toOtherServer ? other : first;
    ASSERT_FALSE(landed.requests().isEmpty());
    const auto &seen = landed.requests().last();
    EXPECT_EQ(seen.path, "/landing");
    for (const char *name : {"X-Secret", "Authorization", "Cookie"})
        EXPECT_EQ(!seen.header(name).isEmpty(), param.headersFollow) << name;
    EXPECT_FALSE(seen.header("User-Agent").isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Redirects, HttpRedirectHeaders,
                         ::testing::Values(RedirectHeadersCase{"SameOrigin", false, u"127.0.0.1"_s, true},
                                           RedirectHeadersCase{"AnotherPort", true, u"127.0.0.1"_s, false},
                                           RedirectHeadersCase{"AnotherHost", false, u"localhost"_s, false}),
                         [](const ::testing::TestParamInfo<RedirectHeadersCase> &param) {
                             return std::string(param.param.name);
                         });

// A body sent on to another origin keeps the headers that describe it; one that is no longer
// sent takes them along.
struct RedirectedBodyCase
{
    const char *name;
    int status;
    bool toOtherServer;
    QByteArray method; // as the redirect's target sees it
    bool bodyFollows;
    bool secretFollows;
    friend void PrintTo(const RedirectedBodyCase &param, std::ostream *os) { *os << param.name; }
};

class HttpRedirectedBody : public ::testing::TestWithParam<RedirectedBodyCase>
{ };

TEST_P(HttpRedirectedBody, KeepsTheHeadersThatDescribeIt)
{
    const RedirectedBodyCase &param = GetParam();
    FakeHttpServer first;
    FakeHttpServer other;
    FakeHttpServer &landing = param.toOtherServer ? other : first;
    landing.serve("/landing", FakeHttpServer::Reply::json("{}"));
    first.serve("/start", FakeHttpServer::Reply::redirect(landing.url(u"/landing"_s).toEncoded(), param.status));
    Http::Request request = get(first.url(u"/start"_s));
    request.method = "POST";
    request.body = R"({"type":"meta"})";
    request.headers = {{"Content-Type", "application/json"}, {"X-Secret", "s3cret"}};

    ASSERT_TRUE(fetched(request));

    ASSERT_FALSE(landing.requests().isEmpty());
    const auto &seen = landing.requests().last();
    EXPECT_EQ(seen.path, "/landing");
    EXPECT_EQ(seen.method, param.method);
    EXPECT_EQ(seen.body, param.bodyFollows ? request.body : QByteArray());
    EXPECT_EQ(seen.header("Content-Type"), param.bodyFollows ? "application/json" : "");
    EXPECT_EQ(seen.header("X-Secret"), param.secretFollows ? "s3cret" : "");
}

INSTANTIATE_TEST_SUITE_P(
    Redirects, HttpRedirectedBody,
    ::testing::Values(RedirectedBodyCase{"TemporaryToAnotherOrigin", 307, true, "POST", true, false},
                      RedirectedBodyCase{"PermanentToAnotherOrigin", 308, true, "POST", true, false},
                      RedirectedBodyCase{"TemporaryOnTheSameOrigin", 307, false, "POST", true, true},
                      RedirectedBodyCase{"SeeOtherOnTheSameOrigin", 303, false, "GET", false, true},
                      RedirectedBodyCase{"FoundToAnotherOrigin", 302, true, "GET", false, false}),
    [](const ::testing::TestParamInfo<RedirectedBodyCase> &param) { return std::string(param.param.name); });

// A redirect is followed to the first Location that has a value, as libcurl reads the headers;
// one without any is handed back as it is.
struct LocationCase
{
    const char *name;
    QByteArray locations; // header lines; "{landing}" and "{elsewhere}" stand for the target's pages
    std::optional<QByteArray> landsOn; // the path the redirect leads to; none for the 302 itself
    friend void PrintTo(const LocationCase &param, std::ostream *os) { *os << param.name; }
};

class HttpRedirectLocation : public ::testing::TestWithParam<LocationCase>
{ };

TEST_P(HttpRedirectLocation, TheFirstWithAValueDecides)
{
    const LocationCase &param = GetParam();
    FakeHttpServer target;
    target.serve("/landing", FakeHttpServer::Reply::json("{}"));
    target.serve("/elsewhere", FakeHttpServer::Reply::json("[]"));
    const QByteArray locations = QByteArray(param.locations)
                                     .replace("{landing}", target.url(u"/landing"_s).toEncoded())
                                     .replace("{elsewhere}", target.url(u"/elsewhere"_s).toEncoded());
    RawTcpServer redirect("HTTP/1.1 302 Found\r\n" + locations + "Content-Length: 5\r\n\r\nmoved", After::Close);

    const auto response = fetched(get(redirect.url(u"/start"_s)));

    ASSERT_TRUE(response);
    if (param.landsOn) {
        EXPECT_EQ(response->status, 200);
        EXPECT_EQ(response->url, target.url(QString::fromLatin1(*param.landsOn)));
        EXPECT_EQ(target.requests().size(), 1);
    } else {
        EXPECT_EQ(response->status, 302);
        EXPECT_EQ(response->body, "moved");
        EXPECT_TRUE(target.requests().isEmpty());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Redirects, HttpRedirectLocation,
    ::testing::Values(LocationCase{"One", "Location: {landing}\r\n", "/landing"},
                      LocationCase{"Empty", "Location:\r\n", std::nullopt},
                      LocationCase{"OnlySpaces", "Location:   \r\n", std::nullopt},
                      LocationCase{"None", "", std::nullopt},
                      LocationCase{"GoodThenEmpty", "Location: {landing}\r\nLocation:\r\n", "/landing"},
                      LocationCase{"EmptyThenGood", "Location:\r\nLocation: {landing}\r\n", "/landing"},
                      LocationCase{"TwoGood", "Location: {landing}\r\nlocation: {elsewhere}\r\n", "/landing"}),
    [](const ::testing::TestParamInfo<LocationCase> &param) { return std::string(param.param.name); });

// No more than six connections to one server at a time, however many requests wait for it.
TEST(Http, AtMostSixConnectionsToOneHost)
{
    RawTcpServer stalled({}, After::StayOpen);
    std::stop_source stop;
    for (int i = 0; i < 10; ++i) {
        Http::Request request = get(stalled.url(u"/"_s));
        request.stop = stop.get_token();
        Http::fetch(request);
    }
    EXPECT_FALSE(QTest::qWaitFor([&] { return stalled.connectionCount() > Http::maxConnectionsPerHost; }, 500));
    EXPECT_EQ(stalled.connectionCount(), Http::maxConnectionsPerHost);
    stop.request_stop();
    EXPECT_TRUE(waitForNetworkIdle());
}

// The transfers run on a thread that `top -H` names.
TEST(Http, TheTransferThreadHasAName)
{
    FakeHttpServer server;
    server.serve("/", FakeHttpServer::Reply::json("{}"));
    ASSERT_TRUE(fetched(get(server.url(u"/"_s))));
    QStringList names;
    for (const QString &task : QDir(u"/proc/self/task"_s).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile comm(u"/proc/self/task/"_s + task + u"/comm"_s);
        if (comm.open(QIODevice::ReadOnly))
            names.append(QString::fromUtf8(comm.readAll().trimmed()));
    }
    EXPECT_TRUE(names.contains(u"http-transfer"_s)) << names.join(u", "_s).toStdString();
}

// Compressed bodies are decoded, and the cap counts the decoded bytes: a small reply that
// inflates to far more than the cap gives nothing, or its first bytes.
struct EncodedCase
{
    const char *name;
    QByteArray decoded;
    qint64 cap;
    Http::Request::OverLimit mode;
    std::optional<QByteArray> expected;
    friend void PrintTo(const EncodedCase &param, std::ostream *os) { *os << param.name; }
};

class HttpEncoded : public ::testing::TestWithParam<EncodedCase>
{ };

TEST_P(HttpEncoded, DecodesWithinTheCap)
{
    const EncodedCase &param = GetParam();
    // HTTP's "deflate" is a zlib stream: qCompress's output without its length prefix.
    const QByteArray deflated = qCompress(param.decoded, 9).mid(4);
    FakeHttpServer server;
    server.serve("/z", FakeHttpServer::Reply::text(deflated, "text/plain").withHeader("Content-Encoding", "deflate"));
    Http::Request request = get(server.url(u"/z"_s));
    request.maxBodyBytes = param.cap;
    request.overLimit = param.mode;

    const auto response = fetched(request);

    EXPECT_TRUE(server.requests().first().header("Accept-Encoding").contains("deflate"));
    ASSERT_EQ(response.has_value(), param.expected.has_value());
    if (response) {
        EXPECT_EQ(response->body, *param.expected);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Encodings, HttpEncoded,
    ::testing::Values(EncodedCase{"Small", "<rss>news</rss>", 1024, Mode::FailOverLimit, "<rss>news</rss>"},
                      EncodedCase{"BombFails", QByteArray(64 * 1024 * 1024, '0'), 1024 * 1024, Mode::FailOverLimit,
                                  std::nullopt},
                      EncodedCase{"BombCut", QByteArray(64 * 1024 * 1024, '0'), 1024 * 1024, Mode::TruncateBody,
                                  QByteArray(1024 * 1024, '0')}),
    [](const ::testing::TestParamInfo<EncodedCase> &param) { return std::string(param.param.name); });

// Redirects lead to web addresses only.
TEST(Http, RedirectToAnotherSchemeGivesNothing)
{
    FakeHttpServer server;
    server.serve("/file", FakeHttpServer::Reply::redirect("file:///etc/passwd"));
    server.serve("/ftp", FakeHttpServer::Reply::redirect("ftp://127.0.0.1/feed.xml", 301));

    EXPECT_FALSE(fetched(get(server.url(u"/file"_s))));
    EXPECT_FALSE(fetched(get(server.url(u"/ftp"_s))));
}

TEST(Http, PostRedirectedBy303IsFetchedWithGet)
{
    FakeHttpServer server;
    server.serve("/submit", FakeHttpServer::Reply::redirect("/result", 303));
    server.serve("/result", FakeHttpServer::Reply::json("done"));
    Http::Request request = get(server.url(u"/submit"_s));
    request.method = "POST";
    request.body = "{}";

    const auto response = fetched(request);

    ASSERT_TRUE(response);
    EXPECT_EQ(response->body, "done");
    EXPECT_EQ(response->url, server.url(u"/result"_s));
    ASSERT_EQ(server.requests().size(), 2);
    EXPECT_EQ(server.requests()[1].method, "GET");
}

// A header value cannot smuggle in a header of its own.
TEST(Http, HeaderWithALineBreakIsNotSent)
{
    RawTcpServer server("HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\n{}", After::Close);
    Http::Request request = get(server.url(u"/"_s));
    request.headers = {{"X-Note", "a\r\nX-Injected: yes"}, {"X-Kept", "fine"}};

    ASSERT_TRUE(fetched(request));
    EXPECT_FALSE(server.received().contains("X-Injected")) << server.received().toStdString();
    EXPECT_TRUE(server.received().contains("\r\nX-Kept: fine\r\n"));
}
