/*
 * Checks YahooClient from the query text it builds to the values it returns. The first tests call
 * the query and URL builders directly with a fixed clock, so whole strings can be compared. The
 * rest run each operation as a coroutine against a loopback server, then look at the recorded
 * request, the returned value or both. The endpoint and the request timeout are process-wide
 * settings, so the fixture saves them before a test and restores them afterwards. Bad replies and
 * broken connections must all end in the operation's empty result.
 */
#include "core/data/yahoo_client.h"

#include "core/data/endpoints.h"

#include "fake_http_server.h"
#include "qt_printers.h"
#include "raw_tcp_server.h"
#include "task_result.h"

#include <gtest/gtest.h>

#include <QDateTime>

using namespace std::chrono_literals;
using namespace Qt::StringLiterals;

namespace {

// The path a request for AAPL must arrive on, and the one the canned replies are registered under.
const QByteArray chartPath = "/v8/finance/chart/AAPL";

// Points the client at a loopback server for one test and puts everything back afterwards.
class YahooClientTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // Both values must be saved before anything is changed, since the accessors return
        // references to the live settings and a test may overwrite either one.
        m_savedEndpoints = Endpoints::current();
        m_savedTimeout = YahooClient::requestTimeout();
        // The server is a member, so it is already constructed when SetUp runs.
        Endpoints::current().quoteService = server.url();
    }
    // Runs even when a test stops at a fatal assertion, so a shortened timeout or a diverted
    // endpoint does not leak into the next test.
    void TearDown() override
    {
        Endpoints::current() = m_savedEndpoints;
        YahooClient::requestTimeout() = m_savedTimeout;
    }

    // The one request the server received.
    FakeHttpServer::Recorded onlyRequest() const
    {
        EXPECT_EQ(server.requests().size(), 1);
        // value(0) gives a default-constructed record when nothing arrived, so the failed count is
        // reported and the test goes on without reading past the end of the list.
        return server.requests().value(0);
    }

    // Waits for a client call and unwraps its result. A call that does not finish gives T(), which
    // may equal the empty result a test expects, so the expectation inside is what tells a hang
    // from a proper empty answer.
    template<typename T>
    static T finished(QCoro::Task<T> task)
    {
        auto result = resultOf(std::move(task), 10s);
        EXPECT_TRUE(result.has_value()) << "the call did not finish";
        return result ? std::move(*result) : T();
    }

    FakeHttpServer server;

private:
    Endpoints m_savedEndpoints;
    std::chrono::milliseconds m_savedTimeout{};
};

// Returns the first value under the key. A missing key is reported as a failure and read as 0;
// text that is not a number also reads as 0, but without a report of its own.
qint64 queryNumber(const FakeHttpServer::Recorded &request, const QString &key)
{
    for (const auto &[name, value] : request.queryItems())
        if (name == key)
            return value.toLongLong();
    ADD_FAILURE() << "no " << key.toStdString() << " in the query";
    return 0;
}

// Keeps the order and any repeats, so comparing with a fixed list also catches an extra, doubled
// or moved parameter.
QStringList queryKeys(const FakeHttpServer::Recorded &request)
{
    QStringList keys;
    for (const auto &item : request.queryItems())
        keys.append(item.first);
    return keys;
}

Candle bar(qint64 seconds, double o, double h, double l, double c, double v)
{
    return Candle{QDateTime::fromSecsSinceEpoch(seconds, Qt::UTC), o, h, l, c, v};
}

// What chart_good.json must read as. The step from 1700000300 to 1700000900 is twice the usual 300
// s because the bar without an open is left out.
const QList<Candle> fixtureBars{bar(1700000000, 189.0, 189.3, 188.9, 189.2, 1200),
                                bar(1700000300, 189.2, 189.6, 189.1, 189.4, 0),
                                bar(1700000900, 189.4, 189.8, 189.3, 189.5, 700)};

// Request building, without a server.

TEST(YahooClientQuery, IntervalTable)
{
    EXPECT_EQ(YahooClient::intervalFor(u"1m"), u"1m"_s);
    EXPECT_EQ(YahooClient::intervalFor(u"5m"), u"5m"_s);
    EXPECT_EQ(YahooClient::intervalFor(u"15m"), u"15m"_s);
    // The one timeframe in the table whose name changes on the way out.
    EXPECT_EQ(YahooClient::intervalFor(u"1h"), u"60m"_s);
    EXPECT_EQ(YahooClient::intervalFor(u"1d"), u"1d"_s);
    // Anything unknown, the empty string included, falls back to five minutes.
    EXPECT_EQ(YahooClient::intervalFor(u"2h"), u"5m"_s);
    EXPECT_EQ(YahooClient::intervalFor(u""), u"5m"_s);
}

struct QueryCase
{
    const char16_t *timeframe;
    int n;
    const char16_t *query;
};

// The texts are UTF-16 pointers, which a stream would not print as text, so they are converted
// first.
void PrintTo(const QueryCase &c, std::ostream *os)
{
    *os << QString::fromUtf16(c.timeframe).toStdString() << " n=" << c.n;
}

class YahooCandlesQuery : public testing::TestWithParam<QueryCase>
{ };

TEST_P(YahooCandlesQuery, ExactText)
{
    // The current time is an argument, which lets the windows be compared to the second.
    EXPECT_EQ(YahooClient::candlesQuery(GetParam().timeframe, GetParam().n, 1'700'000'000),
              QString::fromUtf16(GetParam().query));
}

// Intraday windows end now and reach back n plus 6 bars, a negative n counting as 0: 5m with 32 is
// 38 * 300 = 11400 s, so period1 is 1699988600. Daily requests give a number of days instead, n
// plus 6 but at least 30: 24 gives 30 and 25 gives 31. The largest int gives 2147483653, so the
// addition must be done in more than 32 bits.
INSTANTIATE_TEST_SUITE_P(Table, YahooCandlesQuery,
                         testing::Values(
                             // 38 bars of an hour: n plus 6.
                             QueryCase{u"1h", 32, u"?interval=60m&period1=1699863200&period2=1700000000"},
                             QueryCase{u"1d", 300, u"?interval=1d&range=306d"},
                             QueryCase{u"1d", 10, u"?interval=1d&range=30d"},
                             QueryCase{u"1d", 24, u"?interval=1d&range=30d"},
                             QueryCase{u"1d", 25, u"?interval=1d&range=31d"},
                             QueryCase{u"5m", 32, u"?interval=5m&period1=1699988600&period2=1700000000"},
                             QueryCase{u"1m", 0, u"?interval=1m&period1=1699999640&period2=1700000000"},
                             // Outside the table: sent as 5m, spaced by 300 s a bar.
                             QueryCase{u"2h", 4, u"?interval=5m&period1=1699997000&period2=1700000000"},
                             // A negative count asks for the same window as 0.
                             QueryCase{u"15m", -50, u"?interval=15m&period1=1699994600&period2=1700000000"},
                             QueryCase{u"1d", -50, u"?interval=1d&range=30d"},
                             QueryCase{u"1d", std::numeric_limits<int>::max(), u"?interval=1d&range=2147483653d"}));

TEST(YahooClientQuery, HistoryAndPriceAtWindows)
{
    EXPECT_EQ(YahooClient::historyQuery(3600, 1'700'000'000), u"?interval=1m&period1=1699996400&period2=1700000000"_s);
    // Taking the smallest 64-bit number from the current time would overflow, so there is no query
    // at all.
    EXPECT_EQ(YahooClient::historyQuery(std::numeric_limits<qint64>::min(), 1'700'000'000), std::nullopt);
    // S = 1700000123: three days before, one day after.
    EXPECT_EQ(YahooClient::priceAtQuery(1'700'000'123'456), u"?interval=5m&period1=1699740923&period2=1700086523"_s);
    // Milliseconds are cut to whole seconds, so 999 counts as second 0. The window then starts
    // before the epoch, and its negative start is sent as it is.
    EXPECT_EQ(YahooClient::priceAtQuery(999), u"?interval=5m&period1=-259200&period2=86400"_s);
}

TEST(YahooClientQuery, SymbolIsEncodedAsAPathSegment)
{
    const auto path = [](const QString &symbol) {
        const auto url = YahooClient::chartUrl(symbol, u"?interval=1d&range=30d");
        return url ? url->toEncoded() : QByteArray("<none>");
    };
    // Taken from the live settings, so the test holds whatever the service address is.
    const QString base = Endpoints::current().quoteService.toString();
    // The caret has to be escaped in a path, while the equals sign, hyphen and dot below go
    // through unchanged.
    EXPECT_EQ(path(u"^GSPC"_s), (base + u"/v8/finance/chart/%5EGSPC?interval=1d&range=30d"_s).toUtf8());
    EXPECT_EQ(path(u"EURUSD=X"_s), (base + u"/v8/finance/chart/EURUSD=X?interval=1d&range=30d"_s).toUtf8());
    EXPECT_EQ(path(u"BTC-USD"_s), (base + u"/v8/finance/chart/BTC-USD?interval=1d&range=30d"_s).toUtf8());
    EXPECT_EQ(path(u"RDS.A"_s), (base + u"/v8/finance/chart/RDS.A?interval=1d&range=30d"_s).toUtf8());
    // A lone surrogate is not text that can be encoded: no request at all.
    EXPECT_EQ(path(QString(QChar(0xD800))), QByteArray("<none>"));
}

// Requests as the server sees them.

struct PathCase
{
    const char16_t *symbol;
    const char *path;
};

void PrintTo(const PathCase &c, std::ostream *os)
{
    *os << QString::fromUtf16(c.symbol).toStdString();
}

// YahooClientTest already derives from testing::Test, so the parameter comes from
// WithParamInterface; TestWithParam would bring in that base a second time.
class YahooClientPath : public YahooClientTest, public testing::WithParamInterface<PathCase>
{ };

TEST_P(YahooClientPath, ArrivesEncoded)
{
    // The returned quote is ignored, as the request is what matters here.
    finished(YahooClient::quote(QString::fromUtf16(GetParam().symbol)));
    EXPECT_EQ(onlyRequest().path, QByteArray(GetParam().path));
    EXPECT_EQ(onlyRequest().query, QByteArray("interval=1m&range=1d"));
}

// A question mark or hash left bare would end the path and start a query or fragment, so X?Y#Z
// must arrive as X%3FY%23Z. The percent sign is itself escaped, and the euro sign becomes its
// three UTF-8 bytes.
INSTANTIATE_TEST_SUITE_P(
    Symbols, YahooClientPath,
    testing::Values(PathCase{u"^GSPC", "/v8/finance/chart/%5EGSPC"}, PathCase{u"ES=F", "/v8/finance/chart/ES=F"},
                    PathCase{u"eth-usd", "/v8/finance/chart/eth-usd"}, PathCase{u"RDS.A", "/v8/finance/chart/RDS.A"},
                    PathCase{u"A B", "/v8/finance/chart/A%20B"}, PathCase{u"X?Y#Z", "/v8/finance/chart/X%3FY%23Z"},
                    PathCase{u"50%", "/v8/finance/chart/50%25"}, PathCase{u"€", "/v8/finance/chart/%E2%82%AC"}));

TEST_F(YahooClientTest, CandlesRequestForAnHourTimeframe)
{
    server.serve(chartPath, FakeHttpServer::Reply::json(FakeHttpServer::fixture(u"data/yahoo/chart_good.json"_s)));
    // The client reads the clock itself here, so the time is taken on both sides of the call and
    // period2 must lie between the two.
    const qint64 before = QDateTime::currentSecsSinceEpoch();
    finished(YahooClient::candles(u"AAPL"_s, u"1h"_s, 32));
    const qint64 after = QDateTime::currentSecsSinceEpoch();

    const auto request = onlyRequest();
    EXPECT_EQ(request.method, QByteArray("GET"));
    EXPECT_EQ(request.path, chartPath);
    EXPECT_EQ(queryKeys(request), (QStringList{u"interval"_s, u"period1"_s, u"period2"_s}));
    EXPECT_EQ(request.queryItems().value(0).second, u"60m"_s);
    const qint64 period2 = queryNumber(request, u"period2"_s);
    EXPECT_GE(period2, before);
    EXPECT_LE(period2, after);
    // The width of the window does not depend on the clock, so it can be exact: 32 bars plus 6, an
    // hour each.
    EXPECT_EQ(period2 - queryNumber(request, u"period1"_s), 38 * 3600);
    EXPECT_EQ(request.header("User-Agent"), QByteArray("Mozilla/5.0 (Macintosh) Fennerwhisk/1.0"));
    EXPECT_TRUE(request.body.isEmpty());
}

TEST_F(YahooClientTest, DailyCandlesAskForARange)
{
    finished(YahooClient::candles(u"AAPL"_s, u"1d"_s, 300));
    // A daily query contains no time, so it can be compared whole: 300 plus 6 days.
    EXPECT_EQ(onlyRequest().query, QByteArray("interval=1d&range=306d"));
}

TEST_F(YahooClientTest, HistoryAndPriceAtRequests)
{
    const qint64 before = QDateTime::currentSecsSinceEpoch();
    finished(YahooClient::history(u"AAPL"_s, 7200));
    // Fatal, because the next line indexes the list and must not run when it is empty.
    ASSERT_EQ(server.requests().size(), 1);
    const auto history = server.requests()[0];
    EXPECT_EQ(queryKeys(history), (QStringList{u"interval"_s, u"period1"_s, u"period2"_s}));
    EXPECT_EQ(history.queryItems().value(0).second, u"1m"_s);
    EXPECT_GE(queryNumber(history, u"period2"_s), before);
    EXPECT_EQ(queryNumber(history, u"period2"_s) - queryNumber(history, u"period1"_s), 7200);

    finished(YahooClient::priceAt(u"AAPL"_s, 1'700'000'123'456));
    // The same server has now seen both calls, so the second one is at index 1.
    ASSERT_EQ(server.requests().size(), 2);
    EXPECT_EQ(server.requests()[1].query, QByteArray("interval=5m&period1=1699740923&period2=1700086523"));
    EXPECT_EQ(server.requests()[1].header("User-Agent"), QByteArray("Mozilla/5.0 (Macintosh) Fennerwhisk/1.0"));
}

TEST_F(YahooClientTest, ReadsAGoodReply)
{
    server.serve(chartPath, FakeHttpServer::Reply::json(FakeHttpServer::fixture(u"data/yahoo/chart_good.json"_s)));

    EXPECT_EQ(finished(YahooClient::candles(u"AAPL"_s, u"5m"_s, 300)), fixtureBars);
    // The last n, oldest first.
    EXPECT_EQ(finished(YahooClient::candles(u"AAPL"_s, u"5m"_s, 2)), fixtureBars.mid(1));
    // Each row is open, high, low, close; the time and volume are left out.
    EXPECT_EQ(finished(YahooClient::compactOHLC(u"AAPL"_s, u"5m"_s, 2)),
              (QList<QList<double>>{{189.2, 189.6, 189.1, 189.4}, {189.4, 189.8, 189.3, 189.5}}));
    EXPECT_EQ(finished(YahooClient::quote(u"AAPL"_s)), (YahooChartReply::Quote{189.5, 187.25}));
    // Four closes, although the same reply gives three bars: history keeps the 189.3 of the bar
    // that has no open.
    EXPECT_EQ(finished(YahooClient::history(u"AAPL"_s, 3600)), (QList<double>{189.2, 189.4, 189.3, 189.5}));
    // 1700000700 lies between the second and the last bar: the second bar's close.
    EXPECT_EQ(finished(YahooClient::priceAt(u"AAPL"_s, 1'700'000'700'000)), 189.4);
    // Before every bar: the first one after.
    EXPECT_EQ(finished(YahooClient::priceAt(u"AAPL"_s, 1'600'000'000'000)), 189.2);
}

TEST_F(YahooClientTest, ManyBarsGiveTheLastN)
{
    QByteArray timestamps = "[";
    QByteArray closes = "[";
    // Forty bars 300 s apart, each with its index as its price, so a wrong slice shows directly in
    // the numbers.
    for (int i = 0; i < 40; ++i) {
        timestamps += (i ? "," : "") + QByteArray::number(1'700'000'000 + i * 300);
        closes += (i ? "," : "") + QByteArray::number(i);
    }
    // Both arrays were left open above and are closed here. One array serves as all four prices,
    // and there is no volume.
    server.serve(chartPath,
                 FakeHttpServer::Reply::json(R"({"chart":{"result":[{"timestamp":)" + timestamps +
                                             R"(],"indicators":{"quote":[{"open":)" + closes + "],\"high\":" + closes +
                                             "],\"low\":" + closes + "],\"close\":" + closes + "]}]}}]}}"));
    const QList<Candle> last = finished(YahooClient::candles(u"AAPL"_s, u"5m"_s, 5));
    // Fatal, since first() and last() need a list that is not empty.
    ASSERT_EQ(last.size(), 5);
    // The last five of the indexes 0 to 39 are 35 to 39, still oldest first.
    EXPECT_EQ(last.first().c, 35);
    EXPECT_EQ(last.last().c, 39);
    EXPECT_EQ(last.last().t, QDateTime::fromSecsSinceEpoch(1'700'000'000 + 39 * 300, Qt::UTC));
}

TEST_F(YahooClientTest, NegativeCountGivesNoCandles)
{
    server.serve(chartPath, FakeHttpServer::Reply::json(FakeHttpServer::fixture(u"data/yahoo/chart_good.json"_s)));
    EXPECT_EQ(finished(YahooClient::candles(u"AAPL"_s, u"5m"_s, -3)), QList<Candle>());
    EXPECT_EQ(finished(YahooClient::compactOHLC(u"AAPL"_s, u"5m"_s, -3)), QList<QList<double>>());
    ASSERT_EQ(server.requests().size(), 2);
    const auto request = server.requests()[0];
    // The request is still sent, sized as for a count of 0: six bars of 300 s. It is the result
    // that is cut to nothing, although the reply holds three good bars.
    EXPECT_EQ(queryNumber(request, u"period2"_s) - queryNumber(request, u"period1"_s), 6 * 300);
}

TEST_F(YahooClientTest, ErrorStatusWithAChartBodyIsStillRead)
{
    // The body decides, not the status: a 404 that carries a readable chart gives the same bars as
    // a 200.
    server.serve(chartPath, FakeHttpServer::Reply::json(FakeHttpServer::fixture(u"data/yahoo/chart_good.json"_s), 404));
    EXPECT_EQ(finished(YahooClient::candles(u"AAPL"_s, u"5m"_s, 300)), fixtureBars);
}

TEST_F(YahooClientTest, SymbolThatCannotBeEncodedSendsNothing)
{
    // Half of a surrogate pair, which has no UTF-8 form. The URL test uses the other half.
    const QString broken(QChar(0xDC00));
    EXPECT_EQ(finished(YahooClient::candles(broken, u"5m"_s, 10)), QList<Candle>());
    EXPECT_EQ(finished(YahooClient::quote(broken)), std::nullopt);
    EXPECT_EQ(finished(YahooClient::history(broken, 60)), QList<double>());
    EXPECT_EQ(finished(YahooClient::priceAt(broken, 0)), std::nullopt);
    // The empty results above could also come from failed requests; this is what shows that none
    // was sent.
    EXPECT_TRUE(server.requests().isEmpty());
}

// Every operation's empty result, for replies that carry nothing usable.
struct BadReplyCase
{
    const char *name;
    FakeHttpServer::Reply reply;
};

void PrintTo(const BadReplyCase &c, std::ostream *os)
{
    *os << c.name;
}

class YahooClientBadReply : public YahooClientTest, public testing::WithParamInterface<BadReplyCase>
{ };

TEST_P(YahooClientBadReply, GivesTheEmptyResult)
{
    // The one reply answers all five calls below, so each row covers every operation.
    server.serve(chartPath, GetParam().reply);
    EXPECT_EQ(finished(YahooClient::candles(u"AAPL"_s, u"5m"_s, 300)), QList<Candle>());
    EXPECT_EQ(finished(YahooClient::compactOHLC(u"AAPL"_s, u"1d"_s, 30)), QList<QList<double>>());
    EXPECT_EQ(finished(YahooClient::quote(u"AAPL"_s)), std::nullopt);
    EXPECT_EQ(finished(YahooClient::history(u"AAPL"_s, 3600)), QList<double>());
    EXPECT_EQ(finished(YahooClient::priceAt(u"AAPL"_s, 1'700'000'000'000)), std::nullopt);
    // One request for each of the five calls: a bad reply is not retried.
    EXPECT_EQ(server.requests().size(), 5);
}

using Reply = FakeHttpServer::Reply;

// Some rows fail as JSON, others parse but hold nothing usable. In Nulls, the first bar has a
// valid time but no prices, and the second has an open, high and low but neither a time nor a
// close, so no bar, close or quote can be made from it.
INSTANTIATE_TEST_SUITE_P(
    Replies, YahooClientBadReply,
    testing::Values(
        BadReplyCase{"NotJson", Reply::text("upstream connect error", "text/plain")},
        BadReplyCase{"Html500",
                     Reply::text(FakeHttpServer::fixture(u"data/yahoo/server_error.html"_s), "text/html", 500)},
        BadReplyCase{"NotFoundBody", Reply::json(FakeHttpServer::fixture(u"data/yahoo/chart_not_found.json"_s), 404)},
        BadReplyCase{"EmptyBody", Reply::json("")}, BadReplyCase{"ArrayRoot", Reply::json("[]")},
        BadReplyCase{"WrongTypes",
                     Reply::json(R"({"chart":{"result":[{"meta":"AAPL","timestamp":"now",)"
                                 R"("indicators":{"quote":"x"}}]}})")},
        BadReplyCase{"EmptyResult", Reply::json(R"({"chart":{"result":[]}})")},
        BadReplyCase{"EmptyArrays",
                     Reply::json(R"({"chart":{"result":[{"meta":{},"timestamp":[],)"
                                 R"("indicators":{"quote":[{"open":[],"high":[],"low":[],"close":[]}]}}]}})")},
        BadReplyCase{"Nulls",
                     Reply::json(R"({"chart":{"result":[{"meta":{"regularMarketPrice":null},)"
                                 R"("timestamp":[1700000000,null],"indicators":{"quote":[{"open":[null,1],)"
                                 R"("high":[null,1],"low":[null,1],"close":[null,null]}]}}]}})")},
        BadReplyCase{"NonFinite",
                     Reply::json(R"({"chart":{"result":[{"meta":{"regularMarketPrice":"nan"},)"
                                 R"("timestamp":[1700000000],"indicators":{"quote":[{"open":["inf"],)"
                                 R"("high":[1e999],"low":["-Infinity"],"close":["NaN"]}]}}]}})")}),
    [](const testing::TestParamInfo<BadReplyCase> &param) { return std::string(param.param.name); });

// Faults below HTTP: each gives the empty result, without waiting out the real timeout.
TEST_F(YahooClientTest, StalledServerTimesOut)
{
    // Needed because the default of 10 s is as long as finished() waits, so the call could be
    // reported as hanging before its own timeout ended it.
    YahooClient::requestTimeout() = 300ms;
    // Given no bytes to send and told to keep the connection open, so the timeout is what must end
    // the call.
    RawTcpServer stalled({}, RawTcpServer::After::StayOpen);
    Endpoints::current().quoteService = stalled.url();
    EXPECT_EQ(finished(YahooClient::candles(u"AAPL"_s, u"5m"_s, 30)), QList<Candle>());
    EXPECT_EQ(finished(YahooClient::quote(u"AAPL"_s)), std::nullopt);
    // Shows that both calls did reach the server and did not come back empty for some earlier
    // reason.
    EXPECT_EQ(stalled.connectionCount(), 2);
}

TEST_F(YahooClientTest, SlowReplyPastTheTimeoutIsDropped)
{
    YahooClient::requestTimeout() = 300ms;
    // The body is a good one and comes ten times later than the timeout allows, so an empty quote
    // can be put down to the delay.
    server.serve(chartPath, Reply::json(FakeHttpServer::fixture(u"data/yahoo/chart_good.json"_s)).delayedBy(3s));
    EXPECT_EQ(finished(YahooClient::quote(u"AAPL"_s)), std::nullopt);
}

TEST_F(YahooClientTest, CutAndResetConnectionsGiveNothing)
{
    const QByteArray good = FakeHttpServer::fixture(u"data/yahoo/chart_good.json"_s);
    // The header promises the full length, but half the body follows before the connection closes,
    // so the client must notice that the reply is incomplete.
    RawTcpServer cut("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: " +
                         QByteArray::number(good.size()) + "\r\n\r\n" + good.first(good.size() / 2),
                     RawTcpServer::After::Close);
    Endpoints::current().quoteService = cut.url();
    EXPECT_EQ(finished(YahooClient::candles(u"AAPL"_s, u"5m"_s, 30)), QList<Candle>());

    // Here the connection is reset with no reply at all, a different network error from an early
    // close.
    RawTcpServer reset({}, RawTcpServer::After::Reset);
    Endpoints::current().quoteService = reset.url();
    EXPECT_EQ(finished(YahooClient::quote(u"AAPL"_s)), std::nullopt);
}

TEST_F(YahooClientTest, RequestTimeoutIsTenSeconds)
{
    // Reads the default, which holds in any test order because TearDown puts back the timeouts
    // that other tests shorten.
    EXPECT_EQ(YahooClient::requestTimeout(), 10s);
}

} // namespace
