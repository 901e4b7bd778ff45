/*
 * Drives the exchange operations against a loopback HTTP server and checks both the request that
 * goes out and the value read from the reply. A test installs a canned reply, runs the operation's
 * coroutine to its end, then inspects the one request the server recorded. The exchange address
 * sits in the shared Endpoints::current(), so the fixture replaces it for each test and puts it
 * back afterwards. Further tests use malformed replies, broken connections and a server that never
 * answers; there the outcome must be an empty result.
 */
#include "core/data/hl_client.h"

#include "core/data/endpoints.h"
#include "fake_http_server.h"
#include "qt_printers.h"
#include "raw_tcp_server.h"
#include "task_result.h"

#include <QDateTime>
#include <QJsonObject>

#include <gtest/gtest.h>

using namespace std::chrono_literals;
using namespace Qt::StringLiterals;
using Reply = FakeHttpServer::Reply;

namespace {

// Points the client at a loopback fake for the length of a test.
class HLClientTest : public ::testing::Test
{
protected:
    // Both members are initialised before this body runs, so m_saved already holds the old address
    // when it is overwritten.
    HLClientTest() { Endpoints::current().exchange = server.url(); }
    // Restores the whole structure, so a test that points the exchange at a server of its own
    // needs no cleanup.
    ~HLClientTest() override { Endpoints::current() = m_saved; }

    // The one request the server saw, checked for what every operation sends.
    QJsonObject onlyRequestBody()
    {
        EXPECT_EQ(server.requests().size(), 1);
        // gtest's ASSERT macros need a function returning void, so the count check above only
        // records a failure. This return keeps first() off an empty list.
        if (server.requests().isEmpty())
            return {};
        const FakeHttpServer::Recorded &request = server.requests().first();
        EXPECT_EQ(request.method, "POST");
        EXPECT_EQ(request.path, "/info");
        // The builder exchange travels in the JSON body, never in the URL.
        EXPECT_EQ(request.query, "");
        EXPECT_EQ(request.header("Content-Type"), "application/json");
        EXPECT_EQ(request.header("User-Agent"), "Fennerwhisk/1.0 (+local)");
        EXPECT_TRUE(request.json().isObject()) << request.body.toStdString();
        return request.json().object();
    }

    FakeHttpServer server;

private:
    // Held by value: a reference would follow the change the constructor makes.
    Endpoints m_saved = Endpoints::current();
};

// Runs an operation to its end. One that does not finish records a failure and yields T{}, which
// looks like an empty result; the recorded failure is what tells the two apart.
template<typename T>
T run(QCoro::Task<T> task)
{
    auto result = resultOf(std::move(task));
    EXPECT_TRUE(result.has_value()) << "the operation did not finish";
    return result.value_or(T{});
}

QByteArray fixture(const char *name)
{
    return FakeHttpServer::fixture(u"data/hl/"_s + QString::fromLatin1(name));
}

} // namespace

TEST_F(HLClientTest, FetchMetaAsksTheMainExchangeWithoutDex)
{
    server.serve("/info", Reply::json(fixture("meta.json")));

    // The extra parentheses keep the commas inside the braces from splitting the macro's
    // arguments.
    EXPECT_EQ(run(HLClient::fetchMeta()), (QStringList{u"BTC"_s, u"ETH"_s, u"SOL"_s}));
    // Comparing the whole object also rules out a "dex" key, even one set to null.
    EXPECT_EQ(onlyRequestBody(), (QJsonObject{{"type"_L1, "meta"_L1}}));
}

TEST_F(HLClientTest, FetchMetaNamesTheBuilderExchange)
{
    server.serve("/info", Reply::json(fixture("meta.json")));

    EXPECT_EQ(run(HLClient::fetchMeta(u"xyz"_s)).size(), 3);
    EXPECT_EQ(onlyRequestBody(), (QJsonObject{{"type"_L1, "meta"_L1}, {"dex"_L1, "xyz"_L1}}));
}

TEST_F(HLClientTest, FetchPrevDayPrices)
{
    server.serve("/info", Reply::json(fixture("meta_and_asset_ctxs.json")));

    // These values are exact in binary, so comparing them with == is sound.
    const QHash<QString, double> expected{{u"BTC"_s, 67012.5}, {u"ETH"_s, 3512.25}, {u"SOL"_s, 142.5}};
    EXPECT_EQ(run(HLClient::fetchPrevDayPrices(u"xyz"_s)), expected);
    EXPECT_EQ(onlyRequestBody(), (QJsonObject{{"type"_L1, "metaAndAssetCtxs"_L1}, {"dex"_L1, "xyz"_L1}}));
}

TEST_F(HLClientTest, HistoryAsksForTheLookBackInMinutes)
{
    server.serve("/info", Reply::json(fixture("candle_snapshot.json")));
    // The client reads the clock itself, so the end time can only be bracketed between two
    // readings taken around the call.
    const qint64 before = QDateTime::currentMSecsSinceEpoch();

    // The prices go down and up again, so a list sorted by value would fail.
    EXPECT_EQ(run(HLClient::history(u"BTC"_s, std::nullopt, 3600)), (QList<double>{36510.5, 36480.0, 36495.0}));

    const qint64 after = QDateTime::currentMSecsSinceEpoch();
    const QJsonObject body = onlyRequestBody();
    // QJsonObject lists its keys in sorted order, hence the alphabetical lists here and below.
    EXPECT_EQ(body.keys(), (QStringList{u"req"_s, u"type"_s}));
    EXPECT_EQ(body["type"_L1], "candleSnapshot"_L1);
    const QJsonObject req = body["req"_L1].toObject();
    EXPECT_EQ(req.keys(), (QStringList{u"coin"_s, u"endTime"_s, u"interval"_s, u"startTime"_s}));
    EXPECT_EQ(req["coin"_L1], "BTC"_L1);
    EXPECT_EQ(req["interval"_L1], "1m"_L1);
    const qint64 end = req["endTime"_L1].toInteger();
    EXPECT_GE(end, before);
    EXPECT_LE(end, after);
    // The look-back is given in seconds and sent in milliseconds: 3600 s is 3'600'000 ms.
    EXPECT_EQ(req["startTime"_L1].toInteger(), end - 3'600'000);
}

TEST_F(HLClientTest, PriceAtAsksNinetyMinutesEitherSide)
{
    // The first candle starts 60 s before the moment asked for, the second 30 s after it. The
    // expected 36400.5 is the first one's open, so neither its close nor the nearer but later
    // candle may be taken.
    server.serve("/info", Reply::json(R"([{"t":1699999940000,"o":"36400.5","c":"1"},{"t":1700000030000,"o":"2"}])"));
    const qint64 at = 1'700'000'000'000;

    EXPECT_EQ(run(HLClient::priceAt(u"xyz:TSLA"_s, u"xyz"_s, at)), 36400.5);

    // Ninety minutes are 90 * 60 * 1000 = 5'400'000 ms. The coin keeps its "xyz:" prefix although
    // the exchange is also named, beside "req" and not inside it.
    const QJsonObject req{{"coin"_L1, "xyz:TSLA"_L1},
                          {"interval"_L1, "1m"_L1},
                          {"startTime"_L1, at - 5'400'000},
                          {"endTime"_L1, at + 5'400'000}};
    EXPECT_EQ(onlyRequestBody(),
              (QJsonObject{{"type"_L1, "candleSnapshot"_L1}, {"req"_L1, req}, {"dex"_L1, "xyz"_L1}}));
}

TEST_F(HLClientTest, CandlesAskForTwoBarsMoreAndKeepTheLastN)
{
    // This fixture gives history() three prices, so asking for two candles shows that the surplus
    // is dropped from the front.
    server.serve("/info", Reply::json(fixture("candle_snapshot.json")));
    const qint64 before = QDateTime::currentMSecsSinceEpoch();

    const QList<Candle> candles = run(HLClient::candles(u"BTC"_s, u"5m"_s, 2, u"xyz"_s));

    const qint64 after = QDateTime::currentMSecsSinceEpoch();
    // Must stop the test on a mismatch, as first() and last() need a non-empty list.
    ASSERT_EQ(candles.size(), 2);
    EXPECT_EQ(candles.first().t, QDateTime::fromMSecsSinceEpoch(1'700'000'300'000, Qt::UTC));
    EXPECT_EQ(candles.last().c, 36495.0);
    const QJsonObject body = onlyRequestBody();
    EXPECT_EQ(body["dex"_L1], "xyz"_L1);
    const QJsonObject req = body["req"_L1].toObject();
    EXPECT_FALSE(req.contains("dex"_L1));
    EXPECT_EQ(req["interval"_L1], "5m"_L1);
    const qint64 end = req["endTime"_L1].toInteger();
    EXPECT_GE(end, before);
    EXPECT_LE(end, after);
    // Two bars wanted and two spare, at 300 s each: 4 * 300 * 1000 = 1'200'000 ms.
    EXPECT_EQ(req["startTime"_L1].toInteger(), end - 4 * 300 * 1000);
}

TEST_F(HLClientTest, CandlesSendAnUnknownIntervalUnchanged)
{
    server.serve("/info", Reply::json("[]"));

    EXPECT_TRUE(run(HLClient::candles(u"ETH"_s, u"2h"_s, 32)).isEmpty());

    const QJsonObject req = onlyRequestBody()["req"_L1].toObject();
    EXPECT_EQ(req["interval"_L1], "2h"_L1);
    // An interval the client does not know is counted as 300 s a bar: (32 + 2) * 300 * 1000 =
    // 10'200'000 ms. Both ends come from the same request, so no clock bracket is needed.
    EXPECT_EQ(req["endTime"_L1].toInteger() - req["startTime"_L1].toInteger(), 34 * 300 * 1000);
}

TEST_F(HLClientTest, ErrorStatusWithJsonIsReadLikeSuccess)
{
    // The status is not consulted, only the body. Html500 in the table below comes out empty
    // because its body is not JSON.
    server.serve("/info", Reply::json(fixture("meta.json"), 500));

    EXPECT_EQ(run(HLClient::fetchMeta()), (QStringList{u"BTC"_s, u"ETH"_s, u"SOL"_s}));
}

TEST_F(HLClientTest, RequestTimesOutAfterTenSeconds)
{
    // Only builds the request and sends nothing, so the limits are checked without waiting for
    // them.
    const Http::Request request = HLClient::infoRequest("{}");
    EXPECT_EQ(request.timeout, 10s);
    EXPECT_EQ(request.url, server.url(u"/info"_s));
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.maxBodyBytes, 16 * 1024 * 1024);
    EXPECT_EQ(request.overLimit, Http::Request::OverLimit::FailOverLimit);
}

// Every way a reply can go wrong leaves each operation with its empty result.
struct BadServer
{
    const char *name;
    Reply reply;
    // gtest finds this by argument lookup and prints the case name instead of the object's raw
    // bytes.
    friend void PrintTo(const BadServer &param, std::ostream *os) { *os << param.name; }
};

// WithParamInterface adds only the parameter; TestWithParam would bring in a second
// ::testing::Test base beside the fixture's.
class HLClientBadReply : public HLClientTest, public ::testing::WithParamInterface<BadServer>
{ };

// Five operations run against one server here, so onlyRequestBody(), which expects a single
// request, does not apply.
TEST_P(HLClientBadReply, EveryOperationGivesItsEmptyResult)
{
    server.serve("/info", GetParam().reply);

    EXPECT_TRUE(run(HLClient::fetchMeta()).isEmpty());
    EXPECT_TRUE(run(HLClient::fetchPrevDayPrices()).isEmpty());
    EXPECT_TRUE(run(HLClient::history(u"BTC"_s, std::nullopt, 60)).isEmpty());
    // No price is std::nullopt, which cannot be confused with a price of zero.
    EXPECT_EQ(run(HLClient::priceAt(u"BTC"_s, std::nullopt, 1'700'000'000'000)), std::nullopt);
    EXPECT_TRUE(run(HLClient::candles(u"BTC"_s, u"1m"_s, 10)).isEmpty());
}

// The cases range from bodies that are not JSON, through valid JSON of the wrong shape, to
// well-formed candles whose numbers are "nan" or "inf", text that some number parsers accept. The
// names become part of the test names, so they must be unique.
INSTANTIATE_TEST_SUITE_P(
    Table, HLClientBadReply,
    ::testing::Values(
        BadServer{"Html500",
                  Reply::text("<html><body><h1>500 Internal Server Error</h1></body></html>", "text/html", 500)},
        BadServer{"Empty404", Reply::json({}, 404)},
        BadServer{"NotJson", Reply::text("rate limited", "text/plain", 429)}, BadServer{"Null", Reply::json("null")},
        BadServer{"WrongTypes", Reply::json(R"({"universe":"BTC"})")}, BadServer{"EmptyArray", Reply::json("[]")},
        BadServer{"Nulls", Reply::json("[null,null]")},
        BadServer{"NonFinite", Reply::json(R"([{"t":"inf","o":"nan","h":"nan","l":"nan","c":"Infinity"}])")},
        BadServer{"Truncated", Reply::json(R"([{"t":1700000000000,"o":"1","h")")}),
    [](const ::testing::TestParamInfo<BadServer> &param) { return std::string(param.param.name); });

TEST_F(HLClientTest, BrokenConnectionsGiveEmptyResults)
{
    for (const auto after : {RawTcpServer::After::Reset, RawTcpServer::After::Close}) {
        // Promises 500 bytes and sends 7, so a 200 status arrives with a body cut short.
        RawTcpServer broken("HTTP/1.1 200 OK\r\nContent-Length: 500\r\n\r\n[{\"t\":1", after);
        Endpoints::current().exchange = broken.url();
        EXPECT_TRUE(run(HLClient::fetchMeta()).isEmpty());
        EXPECT_TRUE(run(HLClient::candles(u"BTC"_s, u"1m"_s, 10)).isEmpty());
        // Shows that the empty results came from this server's broken replies and not from failing
        // to reach it.
        EXPECT_GT(broken.connectionCount(), 0);
    }
}

TEST_F(HLClientTest, StalledServerGivesNothingOnceTheTimeoutPasses)
{
    // The operations' own 10 s would slow the suite; the same request with a short timeout
    // shows what the transport hands the readers.
    RawTcpServer stalled({}, RawTcpServer::After::StayOpen);
    Endpoints::current().exchange = stalled.url();
    // Built after the address is changed, because infoRequest() takes the URL from the current
    // endpoints.
    Http::Request request = HLClient::infoRequest(HLReplies::metaBody(std::nullopt));
    request.timeout = 300ms;

    const auto response = resultOf(Http::fetch(request));

    ASSERT_TRUE(response.has_value()) << "the timeout did not end the request";
    // Two layers: the outer value says the fetch finished, the inner one whether it brought a
    // response.
    EXPECT_FALSE(response->has_value());
    EXPECT_TRUE(HLReplies::parseMeta(Http::bodyOf(*response).value_or(QByteArray())).isEmpty());
}
