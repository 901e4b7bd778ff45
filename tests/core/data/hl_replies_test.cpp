#include "core/data/hl_replies.h"

#include "fake_http_server.h"
#include "qt_printers.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace HLReplies;

namespace {

QJsonObject objectOf(const QByteArray &json)
{
    return QJsonDocument::fromJson(json).object();
}

QByteArray fixture(const char *name)
{
    return FakeHttpServer::fixture(u"data/hl/"_s + QString::fromLatin1(name));
}

QDateTime at(qint64 ms)
{
    return QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC);
}

constexpr qint64 now = 1'700'000'000'000;

} // namespace

TEST(HLRequestBodies, MetaCarriesDexOnlyWhenNamed)
{
    EXPECT_EQ(objectOf(metaBody(std::nullopt)), (QJsonObject{{"type"_L1, "meta"_L1}}));
    EXPECT_EQ(objectOf(metaBody(u"xyz"_s)), (QJsonObject{{"type"_L1, "meta"_L1}, {"dex"_L1, "xyz"_L1}}));
    EXPECT_EQ(objectOf(metaAndAssetCtxsBody(std::nullopt)), (QJsonObject{{"type"_L1, "metaAndAssetCtxs"_L1}}));
    EXPECT_EQ(objectOf(metaAndAssetCtxsBody(u"xyz"_s)),
              (QJsonObject{{"type"_L1, "metaAndAssetCtxs"_L1}, {"dex"_L1, "xyz"_L1}}));
    // An empty dex is still a dex: the caller named one.
    EXPECT_EQ(objectOf(metaBody(u""_s)), (QJsonObject{{"type"_L1, "meta"_L1}, {"dex"_L1, ""_L1}}));
}

TEST(HLRequestBodies, CandleSnapshotPutsDexBesideTypeWithIntegerTimes)
{
    const QByteArray body = candleSnapshotBody(u"xyz:TSLA"_s, u"5m"_s, now - 10'200'000, now, u"xyz"_s);

    const QJsonObject req{
        {"coin"_L1, "xyz:TSLA"_L1}, {"interval"_L1, "5m"_L1}, {"startTime"_L1, now - 10'200'000}, {"endTime"_L1, now}};
    EXPECT_EQ(objectOf(body), (QJsonObject{{"type"_L1, "candleSnapshot"_L1}, {"req"_L1, req}, {"dex"_L1, "xyz"_L1}}));
    // Plain integers on the wire, not 1.6999898e+12.
    EXPECT_TRUE(body.contains("\"startTime\":1699989800000")) << body.toStdString();
    EXPECT_TRUE(body.contains("\"endTime\":1700000000000")) << body.toStdString();
    EXPECT_FALSE(objectOf(candleSnapshotBody(u"BTC"_s, u"1m"_s, 0, 1, std::nullopt)).contains("dex"_L1));
}

TEST(HLRequestWindows, FollowTheOperations)
{
    EXPECT_EQ(historyWindow(now, 3600), (Window{now - 3'600'000, now}));
    EXPECT_EQ(priceAtWindow(now), (Window{now - 5'400'000, now + 5'400'000}));
    // 32 bars of 5 minutes: a window of 34.
    EXPECT_EQ(candlesWindow(now, u"5m", 32), (Window{now - 34 * 300 * 1000, now}));
    EXPECT_EQ(candlesWindow(now, u"1d", 10), (Window{now - 12 * 86400 * 1000LL, now}));
    // An interval outside the table counts as 5 minutes.
    EXPECT_EQ(candlesWindow(now, u"2h", 32), (Window{now - 34 * 300 * 1000, now}));
    // A negative count counts as none: just the two spare bars.
    EXPECT_EQ(candlesWindow(now, u"1m", -5), (Window{now - 2 * 60 * 1000, now}));
    // Counts near the limit do not overflow.
    EXPECT_EQ(candlesWindow(now, u"1d", std::numeric_limits<int>::max()).startMs,
              now - 86'400'000LL * (qint64(std::numeric_limits<int>::max()) + 2));
}

TEST(HLRequestWindows, SecondsPerBar)
{
    EXPECT_EQ(tfSeconds(),
              (QHash<QString, int>{{u"1m"_s, 60}, {u"5m"_s, 300}, {u"15m"_s, 900}, {u"1h"_s, 3600}, {u"1d"_s, 86400}}));
}

TEST(HLReplies, MetaNamesSorted)
{
    EXPECT_EQ(parseMeta(fixture("meta.json")), (QStringList{u"BTC"_s, u"ETH"_s, u"SOL"_s}));
}

TEST(HLReplies, PrevDayPricesPairedByPosition)
{
    // BTC and ETH read from a text and a number; the nameless market and DOGE's "abc" are left
    // out; SOL's "+142.5" reads.
    const QHash<QString, double> expected{{u"BTC"_s, 67012.5}, {u"ETH"_s, 3512.25}, {u"SOL"_s, 142.5}};
    EXPECT_EQ(parsePrevDayPrices(fixture("meta_and_asset_ctxs.json")), expected);
}

TEST(HLReplies, PrevDayPricesEdges)
{
    // Fewer contexts than markets: only the first ones pair.
    EXPECT_EQ(parsePrevDayPrices(R"([{"universe":[{"name":"A"},{"name":"B"}]},[{"prevDayPx":"1"}]])"),
              (QHash<QString, double>{{u"A"_s, 1}}));
    // A later duplicate name wins.
    EXPECT_EQ(parsePrevDayPrices(R"([{"universe":[{"name":"A"},{"name":"A"}]},[{"prevDayPx":"1"},{"prevDayPx":2}]])"),
              (QHash<QString, double>{{u"A"_s, 2}}));
    // Elements after the contexts are ignored.
    EXPECT_EQ(parsePrevDayPrices(R"([{"universe":[{"name":"A"}]},[{"prevDayPx":"3"}],"extra"])"),
              (QHash<QString, double>{{u"A"_s, 3}}));
    // Prices with spaces, non-finite texts, booleans and nulls are unreadable.
    EXPECT_TRUE(
        parsePrevDayPrices(
            R"([{"universe":[{"name":"A"},{"name":"B"},{"name":"C"},{"name":"D"},{"name":"E"}]},)"
            R"([{"prevDayPx":" 1"},{"prevDayPx":"nan"},{"prevDayPx":"Infinity"},{"prevDayPx":true},{"prevDayPx":null}]])")
            .isEmpty());
}

TEST(HLReplies, CandleRowsKeepOrderAndReadTextsAndNumbers)
{
    const QList<Candle> candles = parseCandles(fixture("candle_snapshot.json"), 10);

    const QList<Candle> expected{
        {at(1'700'000'000'000), 36500.0, 36520.0, 36490.0, 36510.5, 12.25},
        {at(1'700'000'300'000), 36510.5, 36530.0, 36470.0, 36480.0, 8.5},
        {at(1'700'000'600'000), 36480.0, 36501.0, 36460.5, 36495.0, 0}, // no "v"
    };
    EXPECT_EQ(candles, expected);
}

TEST(HLReplies, CandleRowsSkipUnreadableRows)
{
    const QJsonArray rows = QJsonDocument::fromJson(R"([
        {"t":1000,"o":"1","h":"2","l":"0.5","c":"1.5","v":"3"},
        {"t":2000,"o":"1","l":"0.5","c":"1.5"},
        {"t":"3000","o":" 1","h":"2","l":"0.5","c":"1.5"},
        {"t":"4000.5","o":1,"h":2,"l":0.5,"c":1.5,"v":"x"},
        {"t":1e300,"o":1,"h":2,"l":0.5,"c":1.5},
        {"t":-1e17,"o":1,"h":2,"l":0.5,"c":1.5},
        {"t":5000,"o":"+1","h":2,"l":0.5,"c":1.5,"v":null}
    ])")
                                .array();

    const QList<Candle> expected{
        {at(1000), 1, 2, 0.5, 1.5, 3}, {at(4001), 1, 2, 0.5, 1.5, 0}, {at(5000), 1, 2, 0.5, 1.5, 0}};
    EXPECT_EQ(parseCandleRows(rows), expected);
}

TEST(HLReplies, CandlesKeepTheLastN)
{
    const QByteArray reply = fixture("candle_snapshot.json");
    const QList<Candle> all = parseCandles(reply, 3);
    ASSERT_EQ(all.size(), 3);
    EXPECT_EQ(parseCandles(reply, 2), all.mid(1));
    EXPECT_EQ(parseCandles(reply, 1000), all);
    EXPECT_TRUE(parseCandles(reply, 0).isEmpty());
    EXPECT_TRUE(parseCandles(reply, -3).isEmpty());
}

TEST(HLReplies, HistoryClosesInReplyOrder)
{
    EXPECT_EQ(parseHistory(fixture("candle_snapshot.json")), (QList<double>{36510.5, 36480.0, 36495.0}));
    EXPECT_EQ(parseHistory(R"([{"c":"3"},{"o":"1"},{"c":1},{"c":"1 "},{"c":"2"}])"), (QList<double>{3, 1, 2}));
}

struct PriceAtCase
{
    const char *name;
    const char *reply;
    std::optional<double> expected;
    friend void PrintTo(const PriceAtCase &param, std::ostream *os) { *os << param.name; }
};

class HLPriceAt : public ::testing::TestWithParam<PriceAtCase>
{ };

TEST_P(HLPriceAt, PicksTheOpenOfTheNearestEarlierBar)
{
    // The instant is 1,000,000 ms.
    EXPECT_EQ(parsePriceAt(GetParam().reply, 1'000'000), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Table, HLPriceAt,
    ::testing::Values(
        PriceAtCase{"OnlyEarlierBarsCount", R"([{"t":940000,"o":"1","c":"9"},{"t":1030000,"o":"2"}])", 1.0},
        PriceAtCase{"NearestEarlier", R"([{"t":880000,"o":"1"},{"t":940000,"o":"2"},{"t":900000,"o":"3"}])", 2.0},
        PriceAtCase{"ExactInstant", R"([{"t":940000,"o":"1"},{"t":1000000,"o":"2"}])", 2.0},
        PriceAtCase{"AllLaterNearestOfAll", R"([{"t":1090000,"o":"1"},{"t":1030000,"o":"2"}])", 2.0},
        PriceAtCase{"TieFirstInReplyWins", R"([{"t":1060000,"o":"1"},{"t":1060000,"o":"2"}])", 1.0},
        PriceAtCase{"UnreadableTimeIsZero", R"([{"t":"soon","o":"5"},{"t":1090000,"o":"6"}])", 5.0},
        PriceAtCase{"PickedOpenUnreadable", R"([{"t":940000,"o":"x"},{"t":880000,"o":"2"}])", std::nullopt},
        PriceAtCase{"PickedOpenMissing", R"([{"t":940000,"c":"1"}])", std::nullopt},
        PriceAtCase{"Empty", "[]", std::nullopt}),
    [](const ::testing::TestParamInfo<PriceAtCase> &param) { return std::string(param.param.name); });

// Damaged replies of every kind give each reader its empty result.
struct BadReply
{
    const char *name;
    QByteArray body;
    friend void PrintTo(const BadReply &param, std::ostream *os) { *os << param.name; }
};

class HLBadReply : public ::testing::TestWithParam<BadReply>
{ };

TEST_P(HLBadReply, GivesTheEmptyResult)
{
    const QByteArray &body = GetParam().body;
    EXPECT_TRUE(parseMeta(body).isEmpty());
    EXPECT_TRUE(parsePrevDayPrices(body).isEmpty());
    EXPECT_TRUE(parseHistory(body).isEmpty());
    EXPECT_EQ(parsePriceAt(body, now), std::nullopt);
    EXPECT_TRUE(parseCandles(body, 100).isEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Table, HLBadReply,
    ::testing::Values(
        BadReply{"Empty", ""}, BadReply{"Whitespace", " \n"}, BadReply{"NotJson", "upstream timed out"},
        BadReply{"HtmlErrorPage", "<html><body><h1>500 Internal Server Error</h1></body></html>"},
        BadReply{"Null", "null"}, BadReply{"Number", "42"}, BadReply{"Text", R"("meta")"},
        BadReply{"EmptyObject", "{}"}, BadReply{"EmptyArray", "[]"}, BadReply{"ArrayOfNulls", "[null,null]"},
        BadReply{"ArrayOfEmptyObjects", "[{}]"}, BadReply{"ArrayOfNumbers", "[1,2,3]"},
        BadReply{"UniverseNull", R"({"universe":null})"}, BadReply{"UniverseObject", R"({"universe":{"name":"BTC"}})"},
        BadReply{"UniverseOfTexts", R"({"universe":["BTC","ETH"]})"},
        BadReply{"MetaPairWithoutUniverse", R"([{"x":1},[{"prevDayPx":"1"}]])"},
        BadReply{"MetaPairEmptyMeta", R"([{},[{"prevDayPx":"1"}]])"},
        BadReply{"MetaPairContextsNotArray", R"([{"universe":[{"name":"A"}]},{"prevDayPx":"1"}])"},
        BadReply{"MetaPairContextsWithNull", R"([{"universe":[{"name":"A"}]},[null]])"},
        BadReply{"MetaPairUniverseWithNull", R"([{"universe":[null,{"name":"A"}]},[{},{"prevDayPx":"1"}]])"},
        BadReply{"RowsWithOneNonObject",
                 R"([{"t":1,"o":"1","h":"1","l":"1","c":"1"},"row",{"t":2,"o":"1","h":"1","l":"1","c":"1"}])"},
        BadReply{"RowsOfWrongTypes", R"([{"t":true,"o":[1],"h":{},"l":null,"c":false}])"},
        BadReply{"RowsNonFinite", R"([{"t":1700000000000,"o":"nan","h":"inf","l":"-inf","c":"NaN","v":"1"}])"},
        BadReply{"RowsOverflowing", R"([{"t":1700000000000,"o":1e400,"h":1e400,"l":1e400,"c":-1e400}])"},
        BadReply{"Truncated", R"([{"t":1700000000000,"o":"1","h":"2","l":"0.5","c":"1.5"},{"t":17000)"},
        BadReply{"BareNanLiteral", R"([{"t":1700000000000,"o":NaN,"h":1,"l":1,"c":1}])"},
        BadReply{"DeepNesting", QByteArray(5000, '[') + QByteArray(5000, ']')}),
    [](const ::testing::TestParamInfo<BadReply> &param) { return std::string(param.param.name); });
