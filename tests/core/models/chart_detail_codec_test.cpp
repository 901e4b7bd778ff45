// Candles, chart series and the chart-detail reply: good replies, stale ones and damaged ones.
#include "core/models/chart_detail_codec.h"

#include "qt_printers.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSet>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace Qt::StringLiterals;

namespace {

// Stands in for the current time in the placeholder tests, so the expected bar times are fixed
// offsets from it.
const QDateTime T = QDateTime::fromSecsSinceEpoch(1'700'000'000, Qt::UTC);

// Returns a value, so it can't use ASSERT_TRUE, which needs a void function. If the file doesn't
// open, the failure is recorded and the caller goes on with empty bytes.
QByteArray fixture(const char *name)
{
    QFile file(QStringLiteral(FIXTURES_DIR "/models/chart_detail/") + QString::fromLatin1(name));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name;
    return file.readAll();
}

QJsonObject object(const char *json)
{
    const QJsonDocument document = QJsonDocument::fromJson(json);
    EXPECT_TRUE(document.isObject()) << json;
    return document.object();
}

// The default volume of 0 is also what the parser gives a bar whose volume is missing or unusable,
// so expected bars can leave it out.
Candle bar(qint64 seconds, double o, double h, double l, double c, double v = 0)
{
    return Candle{QDateTime::fromSecsSinceEpoch(seconds, Qt::UTC), o, h, l, c, v};
}

// Only open and close decide the direction: 10 to 10 is up, 10 to 9.5 is not. The id of a bar is
// its time.
TEST(Candle, FlatBarCountsAsUp)
{
    EXPECT_TRUE(bar(0, 10, 11, 9, 10).isUp());
    EXPECT_TRUE(bar(0, 10, 11, 9, 10.5).isUp());
    EXPECT_FALSE(bar(0, 10, 11, 9, 9.5).isUp());
    EXPECT_EQ(bar(60, 1, 1, 1, 1).id(), QDateTime::fromSecsSinceEpoch(60, Qt::UTC));
}

// Two series with the same candles but different request ids are different values. A hashed set
// relies on equal series having equal hashes, which is why {a, b, a} must shrink to two members.
TEST(ChartSeries, RequestIdTakesPartInEquality)
{
    const ChartSeries a{u"BTC"_s, u"1h"_s, true, {bar(0, 1, 2, 0.5, 1.5, 3)}, u"A"_s};
    ChartSeries b = a;
    EXPECT_EQ(a, b);
    EXPECT_EQ(qHash(a), qHash(b));
    b.requestID = u"B"_s;
    EXPECT_NE(a, b);
    EXPECT_EQ(QSet<ChartSeries>({a, b, a}).size(), 2);
    EXPECT_FALSE(a.isEmpty());
    EXPECT_TRUE(ChartSeries().isEmpty());
}

struct TimeframeCase
{
    const char16_t *timeframe;
    int seconds;
};

class TimeframeSeconds : public testing::TestWithParam<TimeframeCase>
{ };

TEST_P(TimeframeSeconds, KnownFiveElseFiveMinutes)
{
    EXPECT_EQ(ChartDetailCodec::timeframeSeconds(GetParam().timeframe), GetParam().seconds);
}

// The match is exact: case counts, so 1H is not 1h, and a leading space is not trimmed. Whatever
// is not one of the five known names, 4h included, falls back to 300 seconds instead of failing.
INSTANTIATE_TEST_SUITE_P(Table, TimeframeSeconds,
                         testing::Values(TimeframeCase{u"1m", 60}, TimeframeCase{u"5m", 300},
                                         TimeframeCase{u"15m", 900}, TimeframeCase{u"1h", 3600},
                                         TimeframeCase{u"1d", 86400}, TimeframeCase{u"1H", 300},
                                         TimeframeCase{u"4h", 300}, TimeframeCase{u"", 300},
                                         TimeframeCase{u" 1m", 300}));

// The last row is placed at the given time and the earlier ones count back from it. With three
// rows and a step of 300 seconds they land at T - 600, T - 300 and T, each with volume 0.
TEST(ChartDetailPlaceholder, RowsEndAtNowOneTimeframeApart)
{
    const auto candles =
        ChartDetailCodec::placeholder({{1, 2, 0.5, 1.5}, {1.5, 3, 1, 2}, {2, 2.5, 1.5, 1.8}}, u"5m", T);
    ASSERT_EQ(candles.size(), 3);
    EXPECT_EQ(candles[0], (Candle{T.addSecs(-600), 1, 2, 0.5, 1.5, 0}));
    EXPECT_EQ(candles[1], (Candle{T.addSecs(-300), 1.5, 3, 1, 2, 0}));
    EXPECT_EQ(candles[2], (Candle{T, 2, 2.5, 1.5, 1.8, 0}));
}

// Times come from a row's position in the input, not from its position in the output. The middle
// row has five numbers instead of four and is dropped, yet the first bar stays at T - 600;
// counting only the good rows would move it to T - 300.
TEST(ChartDetailPlaceholder, MalformedRowKeepsItsTimeSlot)
{
    const auto candles =
        ChartDetailCodec::placeholder({{1, 2, 0.5, 1.5}, {1, 2, 3, 4, 5}, {2, 2.5, 1.5, 1.8}}, u"5m", T);
    ASSERT_EQ(candles.size(), 2);
    EXPECT_EQ(candles[0].t, T.addSecs(-600));
    EXPECT_EQ(candles[1].t, T);

    EXPECT_TRUE(ChartDetailCodec::placeholder({}, u"1h", T).isEmpty());
    // An empty row is malformed as well and still takes up its hour, so the first bar is 2 × 3600
    // seconds before T.
    const auto hourly = ChartDetailCodec::placeholder({{1, 1, 1, 1}, {}, {1, 1, 1, 1}}, u"1h", T);
    ASSERT_EQ(hourly.size(), 2);
    EXPECT_EQ(hourly[0].t, T.addSecs(-7200));
}

TEST(ChartDetailParse, ReadsAReplyAndDropsUnreadableBars)
{
    const auto series = ChartDetailCodec::parse(fixture("reply-valid.json"));
    ASSERT_TRUE(series);
    EXPECT_EQ(series->requestID, u"5C0F4E0A-8D43-4E0B-9B53-2A8C1F1E7D21"_s);
    EXPECT_EQ(series->symbol, u"BTC"_s);
    EXPECT_EQ(series->timeframe, u"1h"_s);
    EXPECT_TRUE(series->hasVolume);
    // The bar with a numeric string for its open and the one with a null close are gone; a
    // null volume reads as 0.
    const QList<Candle> expected{bar(1700000000, 37000.5, 37250, 36900.25, 37100, 812.5),
                                 bar(1700003600, 37100, 37300, 37050, 37050, 640),
                                 bar(1700010800, 36900, 37000, 36850, 36990, 0)};
    EXPECT_EQ(series->candles, expected);
}

// A text volume costs only the volume, which reads as 0, while a text open would cost the whole
// bar. The bar here does have a v member, yet hasVolume stays false: it follows has_volume alone.
TEST(ChartDetailParse, OptionalMembersTakeTheirDefaults)
{
    const auto series = ChartDetailCodec::parse(
        object(R"({"id":"r","ok":true,"candles":[{"t":60,"o":1,"h":2,"l":0.5,"c":1.5,"v":"9"}]})"));
    ASSERT_TRUE(series);
    EXPECT_EQ(series->symbol, u""_s);
    EXPECT_EQ(series->timeframe, u"1h"_s);
    EXPECT_FALSE(series->hasVolume);
    EXPECT_EQ(series->candles, QList<Candle>{bar(60, 1, 2, 0.5, 1.5, 0)});

    // Of the wrong type counts as absent.
    const auto wrong = ChartDetailCodec::parse(object(
        R"({"id":"r","ok":true,"sym":5,"tf":null,"has_volume":"yes","candles":[{"t":60,"o":1,"h":2,"l":0.5,"c":1.5}]})"));
    ASSERT_TRUE(wrong);
    EXPECT_EQ(wrong->symbol, u""_s);
    EXPECT_EQ(wrong->timeframe, u"1h"_s);
    EXPECT_FALSE(wrong->hasVolume);
}

// The parser neither sorts by time nor merges equal times, so code that needs rising or unique
// times can't count on a parsed series for them.
TEST(ChartDetailParse, KeepsTheOrderAndDuplicatesOfTheReply)
{
    const auto series = ChartDetailCodec::parse(object(R"({"id":"r","ok":true,"candles":[
        {"t":120,"o":2,"h":2,"l":2,"c":2},{"t":60,"o":1,"h":1,"l":1,"c":1},{"t":120,"o":2,"h":2,"l":2,"c":2}]})"));
    ASSERT_TRUE(series);
    const QList<Candle> expected{bar(120, 2, 2, 2, 2), bar(60, 1, 1, 1, 1), bar(120, 2, 2, 2, 2)};
    EXPECT_EQ(series->candles, expected);
}

struct DamagedReply
{
    const char *name;
    const char *json;
};

class ChartDetailDamaged : public testing::TestWithParam<DamagedReply>
{ };

// Goes through the byte overload, so broken JSON text and well-formed JSON of the wrong shape are
// both covered.
TEST_P(ChartDetailDamaged, GivesNoSeries)
{
    EXPECT_FALSE(ChartDetailCodec::parse(QByteArray(GetParam().json)));
}

// A macro and not a constant, because adjacent string literals are joined only while compiling.
// The bar is good by itself, so a reply that contains it must be refused for some other reason.
#define GOOD_BAR R"({"t":60,"o":1,"h":2,"l":0.5,"c":1.5})"
// Two levels of damage meet here. A bar with an unusable member is merely dropped, and the reply
// fails only when no bar is left; a list element that is not an object fails the whole reply, even
// beside a good bar. The ok member must be a real true, so 1 and "true" don't count. 1e400 is past
// the largest double, about 1.8e308. The names become test name suffixes, so they must be unique
// and hold only letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Table, ChartDetailDamaged,
    testing::Values(
        DamagedReply{"NoOk", R"({"id":"r","candles":[)" GOOD_BAR "]}"},
        DamagedReply{"OkFalse", R"({"id":"r","ok":false,"candles":[)" GOOD_BAR "]}"},
        DamagedReply{"OkAsText", R"({"id":"r","ok":"true","candles":[)" GOOD_BAR "]}"},
        DamagedReply{"OkAsNumber", R"({"id":"r","ok":1,"candles":[)" GOOD_BAR "]}"},
        DamagedReply{"NoId", R"({"ok":true,"candles":[)" GOOD_BAR "]}"},
        DamagedReply{"IdAsNumber", R"({"id":7,"ok":true,"candles":[)" GOOD_BAR "]}"},
        DamagedReply{"NoCandles", R"({"id":"r","ok":true})"},
        DamagedReply{"EmptyCandles", R"({"id":"r","ok":true,"candles":[]})"},
        DamagedReply{"CandlesAsObject", R"({"id":"r","ok":true,"candles":{"0":)" GOOD_BAR "}}"},
        DamagedReply{"OneBarNotAnObject", R"({"id":"r","ok":true,"candles":[)" GOOD_BAR R"(,[60,1,2,0.5,1.5]]})"},
        DamagedReply{"OnlyBarHasNullClose",
                     R"({"id":"r","ok":true,"candles":[{"t":60,"o":1,"h":2,"l":0.5,"c":null}]})"},
        DamagedReply{"OnlyBarHasTextOpen", R"({"id":"r","ok":true,"candles":[{"t":60,"o":"1","h":2,"l":0.5,"c":1}]})"},
        DamagedReply{"OnlyBarHasBooleanHigh",
                     R"({"id":"r","ok":true,"candles":[{"t":60,"o":1,"h":true,"l":0.5,"c":1}]})"},
        DamagedReply{"OnlyBarBeyondYear9999",
                     R"({"id":"r","ok":true,"candles":[{"t":1e300,"o":1,"h":2,"l":0.5,"c":1}]})"},
        DamagedReply{"OverflowingNumber", R"({"id":"r","ok":true,"candles":[{"t":60,"o":1e400,"h":2,"l":0.5,"c":1}]})"},
        DamagedReply{"Truncated", R"({"id":"r","ok":true,"candles":[{"t":60,"o":1,"h":2,)"},
        DamagedReply{"ArrayAtTop", "[" GOOD_BAR "]"}, DamagedReply{"Empty", ""},
        DamagedReply{"NotJson", "\x89PNG\r\n\x1a\n"}),
    [](const testing::TestParamInfo<DamagedReply> &param) { return std::string(param.param.name); });
#undef GOOD_BAR

TEST(ChartDetailParse, TruncatedFileGivesNoSeries)
{
    EXPECT_FALSE(ChartDetailCodec::parse(fixture("reply-truncated.json")));
}

TEST(ChartDetailParse, NonFiniteNumbersAreRefused)
{
    // JSON text cannot carry them, but a dictionary built in memory can.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    auto reply = [](const QJsonArray &candles) {
        return QJsonObject{{u"id"_s, u"r"_s}, {u"ok"_s, true}, {u"candles"_s, candles}};
    };
    // High and low are fixed at finite values, so a refusal can come only from the time, open or
    // close passed in.
    auto candle = [](double t, double o, double c, double v) {
        return QJsonObject{{u"t"_s, t}, {u"o"_s, o}, {u"h"_s, 2}, {u"l"_s, 0.5}, {u"c"_s, c}, {u"v"_s, v}};
    };
    EXPECT_FALSE(ChartDetailCodec::parse(reply(QJsonArray{candle(60, nan, 1, 1)})));
    EXPECT_FALSE(ChartDetailCodec::parse(reply(QJsonArray{candle(inf, 1, 1, 1)})));
    EXPECT_FALSE(ChartDetailCodec::parse(reply(QJsonArray{candle(60, 1, -inf, 1)})));

    // The first bar goes because its open is NaN. The second stays although its volume is
    // infinite, since a bad volume is replaced by 0.
    const auto series = ChartDetailCodec::parse(reply(QJsonArray{candle(60, nan, 1, 1), candle(120, 1, 1.5, inf)}));
    ASSERT_TRUE(series);
    EXPECT_EQ(series->candles, QList<Candle>{bar(120, 1, 2, 0.5, 1.5, 0)});
}

// With no request pending, even a good reply gives nothing. The ids are compared with case, so the
// same id in lower case belongs to another request.
TEST(ChartDetailParseMatching, AcceptsOnlyTheReplyToThePendingRequest)
{
    const QByteArray json = fixture("reply-valid.json");
    const QJsonObject reply = QJsonDocument::fromJson(json).object();
    const QString id = u"5C0F4E0A-8D43-4E0B-9B53-2A8C1F1E7D21"_s;

    EXPECT_EQ(ChartDetailCodec::parseMatching(reply, id), ChartDetailCodec::parse(reply));
    EXPECT_FALSE(ChartDetailCodec::parseMatching(reply, std::nullopt));
    EXPECT_FALSE(ChartDetailCodec::parseMatching(reply, u"5c0f4e0a-8d43-4e0b-9b53-2a8c1f1e7d21"_s));
    EXPECT_FALSE(ChartDetailCodec::parseMatching(reply, u"an older request"_s));
}

// The times go from the first moment of year 1 to the last second of year 9999, 253402300799, and
// are deliberately out of order. A reply counts time in seconds, so the 123 milliseconds of the
// first bar survive only as a fraction. The text round trip also needs enough digits to give back
// values such as 0.1 and 1e-9 exactly.
TEST(ChartDetailEncode, RoundTripsThroughJsonText)
{
    const ChartSeries series{
        u"ETH"_s,
        u"15m"_s,
        true,
        {Candle{QDateTime::fromMSecsSinceEpoch(1'700'000'000'123, Qt::UTC), 0.1, 0.3, 0.05, 0.2, 1e-9},
         Candle{QDateTime::fromMSecsSinceEpoch(-62'135'596'800'000, Qt::UTC), -1, 1e300, -1e300, 0, 0},
         bar(253'402'300'799, 5, 5, 5, 5, 123456789.25)},
        u"req-1"_s};
    const auto reply = ChartDetailCodec::encode(series);
    ASSERT_TRUE(reply);
    EXPECT_EQ(ChartDetailCodec::parse(*reply), series);
    EXPECT_EQ(ChartDetailCodec::parse(QJsonDocument(*reply).toJson(QJsonDocument::Compact)), series);
}

// One unusable candle makes the encoder refuse the whole series, where the parser would drop just
// that bar. The candle is replaced before each check, so each refusal has a single cause: a NaN
// close, an invalid time, and 253402300800, the first second of year 10000.
TEST(ChartDetailEncode, RefusesWhatParseCouldNotReadBack)
{
    ChartSeries series{u"ETH"_s, u"1h"_s, false, {bar(60, 1, 1, 1, 1)}, u"r"_s};
    series.candles[0].c = std::numeric_limits<double>::quiet_NaN();
    EXPECT_FALSE(ChartDetailCodec::encode(series));
    series.candles[0] = Candle{QDateTime(), 1, 1, 1, 1, 0};
    EXPECT_FALSE(ChartDetailCodec::encode(series));
    series.candles[0] = bar(253'402'300'800, 1, 1, 1, 1);
    EXPECT_FALSE(ChartDetailCodec::encode(series));
}

} // namespace
