/*
 * Checks how YahooChartReply turns raw chart JSON into bars, a quote, a list of closes and the
 * close nearest an instant, with no network involved. Bodies come from a recorded fixture or are
 * spliced together as text, so that a single value can be damaged while the rest stays valid.
 * Parameterised tables carry the cases: a struct holds the input and, where it varies, the
 * expected result, and one short test body compares the two. The rule running through them is that
 * unreadable input leads to a dropped entry or an empty result.
 */
#include "core/data/yahoo_chart_reply.h"

#include "qt_printers.h"

#include <gtest/gtest.h>

#include <QFile>

using namespace Qt::StringLiterals;

namespace {

// Reads a recorded reply from the directory that the FIXTURES_DIR macro gives as a string literal.
// A file that cannot be opened fails the test without stopping it, because a fatal assertion
// cannot be used in a function that returns a value; the caller then parses an empty body.
QByteArray fixture(const char *name)
{
    QFile file(QStringLiteral(FIXTURES_DIR "/data/yahoo/") + QString::fromLatin1(name));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name;
    return file.readAll();
}

// A one-result chart reply around the given timestamp array and first quote object.
QByteArray chart(const QByteArray &timestamps, const QByteArray &quote)
{
    // Both arguments are pasted in unquoted and unchecked. Callers rely on this to pass null or an
    // object as the timestamps, or two comma-separated objects as the quote. The meta carries a
    // valid price, so parseQuote can succeed on a body whose bars are broken.
    return R"({"chart":{"result":[{"meta":{"regularMarketPrice":1},"timestamp":)" + timestamps +
        R"(,"indicators":{"quote":[)" + quote + "]}}]}}";
}

QDateTime at(qint64 seconds)
{
    return QDateTime::fromSecsSinceEpoch(seconds, Qt::UTC);
}

// The numbers are positional: open, high, low, close, volume. For example bar(10, 1, 3, 0, 2, 5)
// opens at 1, peaks at 3, bottoms at 0, closes at 2 and has volume 5.
Candle bar(qint64 seconds, double o, double h, double l, double c, double v)
{
    return Candle{at(seconds), o, h, l, c, v};
}

TEST(YahooChartReply, ReadsTheBarsOfARecordedReply)
{
    // The third bar has no open and is dropped; a null volume reads as 0; prices and volumes
    // sent as text read as numbers.
    const QList<Candle> expected{bar(1700000000, 189.0, 189.3, 188.9, 189.2, 1200),
                                 bar(1700000300, 189.2, 189.6, 189.1, 189.4, 0),
                                 bar(1700000900, 189.4, 189.8, 189.3, 189.5, 700)};
    EXPECT_EQ(YahooChartReply::parseCandles(fixture("chart_good.json")), expected);
}

TEST(YahooChartReply, ReadsTheQuoteOfARecordedReply)
{
    // The price comes first and the previous close second.
    EXPECT_EQ(YahooChartReply::parseQuote(fixture("chart_good.json")), (YahooChartReply::Quote{189.5, 187.25}));
    // Four closes against three bars: 189.3 belongs to the bar that is dropped for its missing
    // open, since a close counts here even when the rest of its bar is incomplete.
    EXPECT_EQ(YahooChartReply::parseCloses(fixture("chart_good.json")), (QList<double>{189.2, 189.4, 189.3, 189.5}));
}

struct CandleCase
{
    // Also becomes the last part of the test's name, so it must be unique in its table and hold
    // just letters, digits and underscores.
    const char *name;
    QByteArray body;
    QList<Candle> expected;
};

// GoogleTest finds this by argument-dependent lookup. Without it a failing case would be shown as
// a dump of the struct's bytes.
void PrintTo(const CandleCase &c, std::ostream *os)
{
    *os << c.name;
}

class YahooCandleTable : public testing::TestWithParam<CandleCase>
{ };

TEST_P(YahooCandleTable, ReadsWhatIsReadable)
{
    // Compares whole lists, so an extra bar, a lost bar or a changed order fails as well as a
    // wrong number.
    EXPECT_EQ(YahooChartReply::parseCandles(GetParam().body), GetParam().expected);
}

// Two complete bars for cases that vary the timestamps alone: 1, 3, 0.5, 2 with volume 10, then 2,
// 4, 1.5, 3 with volume 20.
const QByteArray fullQuote = R"({"open":[1,2],"high":[3,4],"low":[0.5,1.5],"close":[2,3],"volume":[10,20]})";

// A bar needs a readable time and all four prices; failing that, it is dropped and its neighbours
// stay. With closes 1, null, 3 at times 10, 20, 30, the bars at 10 and 30 remain. Volume is the
// exception and falls back to 0. Text counts as a number, even "+20", but not with a space around
// it or when it spells nan or inf. A time of 10.25 becomes 10250 ms. Bars are neither sorted nor
// merged: times 20, 10, 10 come back in that order.
INSTANTIATE_TEST_SUITE_P(
    Shapes, YahooCandleTable,
    testing::Values(
        CandleCase{"NullCloseDropsTheBar",
                   chart("[10,20,30]", R"({"open":[1,1,1],"high":[2,2,2],"low":[0,0,0],"close":[1.0,null,3.0]})"),
                   {bar(10, 1, 2, 0, 1, 0), bar(30, 1, 2, 0, 3, 0)}},
        CandleCase{"NullVolumeKeepsTheBar",
                   chart("[10,20]", R"({"open":[1,2],"high":[3,4],"low":[0,1],"close":[2,3],"volume":[null,5]})"),
                   {bar(10, 1, 3, 0, 2, 0), bar(20, 2, 4, 1, 3, 5)}},
        CandleCase{"NoVolumeArray",
                   chart("[10]", R"({"open":[1],"high":[3],"low":[0],"close":[2],"volume":"n/a"})"),
                   {bar(10, 1, 3, 0, 2, 0)}},
        CandleCase{"ShortPriceArrayEndsTheBars",
                   chart("[10,20,30]", R"({"open":[1,2,3],"high":[3,4,5],"low":[0,1,2],"close":[2,3]})"),
                   {bar(10, 1, 3, 0, 2, 0), bar(20, 2, 4, 1, 3, 0)}},
        CandleCase{"TimestampsAsText",
                   chart(R"(["10","+20"])", fullQuote),
                   {bar(10, 1, 3, 0.5, 2, 10), bar(20, 2, 4, 1.5, 3, 20)}},
        CandleCase{"FractionalTimeKeepsMilliseconds",
                   chart("[10.25]", R"({"open":[1],"high":[1],"low":[1],"close":[1]})"),
                   {Candle{QDateTime::fromMSecsSinceEpoch(10250, Qt::UTC), 1, 1, 1, 1, 0}}},
        CandleCase{"OrderAndDuplicatesKept",
                   chart("[20,10,10]", R"({"open":[1,2,3],"high":[1,2,3],"low":[1,2,3],"close":[1,2,3]})"),
                   {bar(20, 1, 1, 1, 1, 0), bar(10, 2, 2, 2, 2, 0), bar(10, 3, 3, 3, 3, 0)}},
        CandleCase{
            "OnlyTheFirstQuoteObject",
            chart("[10]",
                  R"({"open":[1],"high":[1],"low":[1],"close":[1]},{"open":[9],"high":[9],"low":[9],"close":[9]})"),
            {bar(10, 1, 1, 1, 1, 0)}},
        CandleCase{
            "MissingOpenArraySkipsEveryBar", chart("[10,20]", R"({"high":[3,4],"low":[0,1],"close":[2,3]})"), {}},
        CandleCase{"PriceArrayOfWrongType", chart("[10]", R"({"open":{"0":1},"high":[3],"low":[0],"close":[2]})"), {}},
        CandleCase{
            "WhitespaceAroundTextNumber", chart("[10]", R"({"open":[" 1"],"high":[3],"low":[0],"close":[2]})"), {}},
        CandleCase{
            "NonFiniteTexts",
            chart("[10,20,30]", R"({"open":["nan","inf","-infinity"],"high":[3,3,3],"low":[0,0,0],"close":[2,2,2]})"),
            {}},
        CandleCase{"OverflowingNumber", chart("[10]", R"({"open":[1e999],"high":[3],"low":[0],"close":[2]})"), {}},
        CandleCase{"NonFiniteVolumeReadsAsZero",
                   chart("[10]", R"({"open":[1],"high":[3],"low":[0],"close":[2],"volume":["inf"]})"),
                   {bar(10, 1, 3, 0, 2, 0)}},
        CandleCase{"TimeBeyondAnyCalendar",
                   chart("[1e300,-1e300,10]", R"({"open":[1,1,1],"high":[1,1,1],"low":[1,1,1],"close":[1,1,1]})"),
                   {bar(10, 1, 1, 1, 1, 0)}},
        CandleCase{"BooleansAreNotNumbers", chart("[10]", R"({"open":[true],"high":[3],"low":[0],"close":[2]})"), {}}),
    [](const testing::TestParamInfo<CandleCase> &param) { return std::string(param.param.name); });

// Has no expected value, because every row must give the same empty results.
struct BadReply
{
    const char *name;
    QByteArray body;
};

void PrintTo(const BadReply &c, std::ostream *os)
{
    *os << c.name;
}

class YahooBadReplyTable : public testing::TestWithParam<BadReply>
{ };

// Every reader gives its empty result, and none crashes.
TEST_P(YahooBadReplyTable, GivesTheEmptyResult)
{
    EXPECT_EQ(YahooChartReply::parseCandles(GetParam().body), QList<Candle>());
    // A missing quote is nullopt, not a quote of zeros, so callers can tell it from a real price.
    EXPECT_EQ(YahooChartReply::parseQuote(GetParam().body), std::nullopt);
    EXPECT_EQ(YahooChartReply::parseCloses(GetParam().body), QList<double>());
}

// Readable as it stands, so the rows that halve it or wrap it in an array fail because of that
// damage alone.
const QByteArray goodReply = chart("[10]", R"({"open":[1],"high":[1],"low":[1],"close":[1]})");

// The damage ranges from bodies that are not JSON to a wrong type at one level of the tree.
// ResultWithANonObject is the subtle row: its first result is usable, but the null beside it makes
// the whole reply unreadable. A bare NaN is not valid JSON, unlike the text "nan".
INSTANTIATE_TEST_SUITE_P(
    Damaged, YahooBadReplyTable,
    testing::Values(
        BadReply{"Empty", ""}, BadReply{"NotJson", "Service Unavailable"},
        BadReply{"Html", "<!DOCTYPE html><html><body>500</body></html>"},
        BadReply{"Truncated", goodReply.first(goodReply.size() / 2)}, BadReply{"ArrayRoot", "[" + goodReply + "]"},
        BadReply{"EmptyObject", "{}"}, BadReply{"ChartIsArray", R"({"chart":[]})"},
        BadReply{"ResultNull", R"({"chart":{"result":null}})"}, BadReply{"ResultEmpty", R"({"chart":{"result":[]}})"},
        BadReply{"ResultOfNumbers", R"({"chart":{"result":[1,2]}})"},
        BadReply{
            "ResultWithANonObject",
            R"({"chart":{"result":[{"meta":{"regularMarketPrice":1},"timestamp":[1],"indicators":{"quote":[{"close":[1]}]}},null]}})"},
        BadReply{"ErrorBody", R"({"chart":{"result":null,"error":{"code":"Not Found"}}})"},
        BadReply{"NaNLiteral", R"({"chart":{"result":[{"meta":{"regularMarketPrice":NaN}}]}})"}),
    [](const testing::TestParamInfo<BadReply> &param) { return std::string(param.param.name); });

// Shapes that break the bars but not the quote.
TEST(YahooChartReply, BarsNeedTimestampsAndAQuoteObject)
{
    // In turn: no timestamps, timestamps as an object, indicators as an array, no quote object, a
    // null in its place, and a quote object not wrapped in an array. The body is streamed on
    // failure because a loop has no case name to show.
    for (const QByteArray &body :
         {QByteArray(
              R"({"chart":{"result":[{"indicators":{"quote":[{"open":[1],"high":[1],"low":[1],"close":[1]}]}}]}})"),
          chart(R"({"0":10})", R"({"open":[1],"high":[1],"low":[1],"close":[1]})"),
          QByteArray(R"({"chart":{"result":[{"timestamp":[10],"indicators":[]}]}})"),
          QByteArray(R"({"chart":{"result":[{"timestamp":[10],"indicators":{"quote":[]}}]}})"),
          QByteArray(R"({"chart":{"result":[{"timestamp":[10],"indicators":{"quote":[null]}}]}})"),
          QByteArray(R"({"chart":{"result":[{"timestamp":[10],"indicators":{"quote":{"close":[1]}}}]}})")})
        EXPECT_EQ(YahooChartReply::parseCandles(body), QList<Candle>()) << body.toStdString();
}

struct QuoteCase
{
    const char *name;
    QByteArray meta;
    // Absence has two levels: nullopt here means no quote at all, while a Quote whose second
    // member is nullopt has a price but no previous close.
    std::optional<YahooChartReply::Quote> expected;
};

void PrintTo(const QuoteCase &c, std::ostream *os)
{
    *os << c.name;
}

class YahooQuoteTable : public testing::TestWithParam<QuoteCase>
{ };

TEST_P(YahooQuoteTable, ReadsTheMeta)
{
    // The reply has no timestamps or indicators, which shows that the quote is read from the meta
    // alone.
    const QByteArray body = R"({"chart":{"result":[{"meta":)" + GetParam().meta + "}]}}";
    EXPECT_EQ(YahooChartReply::parseQuote(body), GetParam().expected);
}

// The price is required and the previous close is optional: without the first there is no quote,
// without the second the price still comes through. Text such as "5.5" reads as a number, but an
// object holding a number is not unwrapped.
INSTANTIATE_TEST_SUITE_P(
    Meta, YahooQuoteTable,
    testing::Values(
        QuoteCase{"Both", R"({"regularMarketPrice":5.5,"chartPreviousClose":5})", YahooChartReply::Quote{5.5, 5.0}},
        QuoteCase{"NoPreviousClose", R"({"regularMarketPrice":5.5})", YahooChartReply::Quote{5.5, std::nullopt}},
        QuoteCase{"PreviousCloseNull", R"({"regularMarketPrice":5.5,"chartPreviousClose":null})",
                  YahooChartReply::Quote{5.5, std::nullopt}},
        QuoteCase{"PriceAsText", R"({"regularMarketPrice":"5.5","chartPreviousClose":"5"})",
                  YahooChartReply::Quote{5.5, 5.0}},
        QuoteCase{"NoPrice", R"({"chartPreviousClose":5})", std::nullopt},
        QuoteCase{"PriceNull", R"({"regularMarketPrice":null})", std::nullopt},
        QuoteCase{"PriceNotFinite", R"({"regularMarketPrice":"Infinity"})", std::nullopt},
        QuoteCase{"PriceOverflows", R"({"regularMarketPrice":-1e400})", std::nullopt},
        QuoteCase{"PriceIsObject", R"({"regularMarketPrice":{"raw":5}})", std::nullopt},
        QuoteCase{"MetaIsArray", R"([5.5])", std::nullopt}),
    [](const testing::TestParamInfo<QuoteCase> &param) { return std::string(param.param.name); });

TEST(YahooChartReply, ClosesSkipGaps)
{
    // Gaps are closed up, not filled: 1, null, 2 gives two entries, so an index into the result no
    // longer matches one into the timestamps.
    EXPECT_EQ(YahooChartReply::parseCloses(chart("[1,2,3]", R"({"close":[1,null,2]})")), (QList<double>{1, 2}));
    EXPECT_EQ(YahooChartReply::parseCloses(chart("[1,2,3]", R"({"close":["1.5","nan",true]})")), (QList<double>{1.5}));
    // The closes do not depend on the timestamps.
    EXPECT_EQ(YahooChartReply::parseCloses(chart("null", R"({"close":[4]})")), (QList<double>{4}));
    // A missing close array and a bare number in its place both give an empty list; the 4 is not
    // taken as a list of one.
    EXPECT_EQ(YahooChartReply::parseCloses(chart("[1]", R"({"open":[4]})")), QList<double>());
    EXPECT_EQ(YahooChartReply::parseCloses(chart("[1]", R"({"close":4})")), QList<double>());
}

struct NearestCase
{
    const char *name;
    QList<Candle> candles;
    // Seconds since the epoch, the same unit that bar() takes.
    qint64 target;
    std::optional<double> expected;
};

void PrintTo(const NearestCase &c, std::ostream *os)
{
    *os << c.name;
}

class YahooCloseNearestTable : public testing::TestWithParam<NearestCase>
{ };

TEST_P(YahooCloseNearestTable, PicksTheBar)
{
    EXPECT_EQ(YahooChartReply::closeNearest(GetParam().candles, GetParam().target), GetParam().expected);
}

// The latest bar at or before the target wins, and the earliest later bar is used just when there
// is none. Each close identifies its bar: for target 250 with bars at 100, 200 and 300, the answer
// is 2, from the bar at 200, although 300 is equally near. List order matters for equal times
// alone, where the first one listed wins. A target long after the last bar still gets that bar's
// close.
INSTANTIATE_TEST_SUITE_P(
    Instants, YahooCloseNearestTable,
    testing::Values(
        NearestCase{"NoBars", {}, 100, std::nullopt},
        NearestCase{"BeforeEveryBarTakesTheNearestAfter", {bar(300, 0, 0, 0, 3, 0), bar(200, 0, 0, 0, 2, 0)}, 100, 2.0},
        NearestCase{"InsideTakesTheLatestAtOrBefore",
                    {bar(100, 0, 0, 0, 1, 0), bar(200, 0, 0, 0, 2, 0), bar(300, 0, 0, 0, 3, 0)},
                    250,
                    2.0},
        NearestCase{"ExactlyAtABar", {bar(100, 0, 0, 0, 1, 0), bar(200, 0, 0, 0, 2, 0)}, 200, 2.0},
        NearestCase{"AfterEveryBar", {bar(100, 0, 0, 0, 1, 0), bar(200, 0, 0, 0, 2, 0)}, 10'000, 2.0},
        NearestCase{
            "UnsortedBars", {bar(300, 0, 0, 0, 3, 0), bar(100, 0, 0, 0, 1, 0), bar(200, 0, 0, 0, 2, 0)}, 250, 2.0},
        NearestCase{"TieGoesToTheEarlierInTheList", {bar(100, 0, 0, 0, 1, 0), bar(100, 0, 0, 0, 2, 0)}, 150, 1.0},
        NearestCase{"TieAfterGoesToTheEarlierInTheList", {bar(200, 0, 0, 0, 1, 0), bar(200, 0, 0, 0, 2, 0)}, 150, 1.0}),
    [](const testing::TestParamInfo<NearestCase> &param) { return std::string(param.param.name); });

} // namespace
