// Symbol search against the quote service: reading its reply, the request on the wire, and
// every way a search can come back empty.
#include "core/engine/yahoo_search.h"

#include "core/data/endpoints.h"
#include "fake_http_server.h"
#include "qt_printers.h"
#include "raw_tcp_server.h"
#include "task_result.h"

#include <QJsonDocument>
#include <QSet>
#include <QUrlQuery>

#include <gtest/gtest.h>

using namespace std::chrono_literals;
using namespace Qt::StringLiterals;
using YahooSearch::YahooMatch;

namespace YahooSearch {
// Has to live in the namespace of YahooMatch, because GoogleTest finds PrintTo by
// argument-dependent lookup; in the unnamed namespace below it would be missed.
static void PrintTo(const YahooMatch &m, std::ostream *os)
{
    *os << '{' << m.symbol.toStdString() << " | " << m.name.toStdString() << " | " << m.exchange.toStdString() << " | "
        << m.type.toStdString() << '}';
}
} // namespace YahooSearch

namespace {

// Points the search at a loopback fake for one test and puts the real host back after.
struct EndpointsGuard
{
    // Copied when the guard is built, so the guard must be declared before the test writes its own
    // address.
    Endpoints saved = Endpoints::current();
    // Runs as well when a failed ASSERT leaves the test early, so one failure doesn't send later
    // tests to a dead server.
    ~EndpointsGuard() { Endpoints::current() = saved; }
};

// What the recorded reply must give, in this order; the parser test and the loopback test both
// compare against it.
const QList<YahooMatch> fixtureMatches{
    {u"AAPL"_s, u"Apple Inc."_s, u"NMS"_s, u"EQUITY"_s},
    {u"^GSPC"_s, u"S&P 500"_s, u"SNP"_s, u"INDEX"_s}, // no short name: the long one
    {u"ES=F"_s, u"E-Mini S&P 500 Mar 26"_s, u"CME"_s, u"FUTURE"_s},
    {u"MYSTERY"_s, {}, {}, {}}, // nothing but a symbol
    {u"spy"_s, u"SPDR S&P 500"_s, u"PCX"_s, u"ETF"_s}, // the short name wins over the long one
};

QByteArray fixture()
{
    return FakeHttpServer::fixture(u"engine/yahoo_search.json"_s);
}

// --- Reading a reply -------------------------------------------------------------------------

// A recorded-style reply: the second AAPL listing and a quote without a symbol are dropped.
TEST(ParseYahoo, RecordedReplyGivesOneMatchPerSymbolInOrder)
{
    // An unreadable fixture would give an empty object and so no matches, which fails against the
    // list instead of passing unnoticed.
    EXPECT_EQ(YahooSearch::parseYahoo(QJsonDocument::fromJson(fixture()).object()), fixtureMatches);
}

struct ParseCase
{
    const char *name;
    const char *json;
    QList<YahooMatch> expected;
};

void PrintTo(const ParseCase &c, std::ostream *os)
{
    *os << c.name;
}

class ParseYahooShapes : public testing::TestWithParam<ParseCase>
{ };

TEST_P(ParseYahooShapes, ReadFieldByField)
{
    const QJsonDocument document = QJsonDocument::fromJson(GetParam().json);
    // A slip in the table's JSON would give a null document, whose object() is empty. The cases
    // that expect no matches would then pass for the wrong reason, so the text must first prove to
    // be an object.
    ASSERT_TRUE(document.isObject()) << GetParam().json;
    EXPECT_EQ(YahooSearch::parseYahoo(document.object()), GetParam().expected);
}

// The cases pin three choices. A wrong type counts as absent: a shortname of 7 falls back to the
// long name, while an empty text is a text and wins. Duplicates go by exact symbol, first one
// kept: aapl, AAPL, aapl gives two matches, and two empty symbols give one. Unstorable characters
// are removed from names and labels, but in a symbol they cost the whole quote.
INSTANTIATE_TEST_SUITE_P(
    Table, ParseYahooShapes,
    testing::Values(
        ParseCase{"Empty", "{}", {}}, ParseCase{"NoQuotes", R"({"news":[{"title":"Apple"}],"count":1})", {}},
        ParseCase{"QuotesNull", R"({"quotes":null})", {}},
        ParseCase{"QuotesAnObject", R"({"quotes":{"symbol":"AAPL"}})", {}},
        ParseCase{"QuotesAText", R"({"quotes":"AAPL"})", {}}, ParseCase{"QuotesEmpty", R"({"quotes":[]})", {}},
        // One element that is not an object spoils the whole list.
        ParseCase{"QuotesHoldANonObject", R"({"quotes":[{"symbol":"AAPL"},"MSFT"]})", {}},
        ParseCase{"QuotesHoldNull", R"({"quotes":[{"symbol":"AAPL"},null]})", {}},
        ParseCase{"FirstListingWins",
                  R"({"quotes":[{"symbol":"AAPL","shortname":"Apple Inc.","exchange":"NMS"},
                                {"symbol":"AAPL","shortname":"APPLE CDR","exchange":"NEO"}]})",
                  {{u"AAPL"_s, u"Apple Inc."_s, u"NMS"_s, {}}}},
        ParseCase{"SymbolsCompareCaseSensitively",
                  R"({"quotes":[{"symbol":"aapl"},{"symbol":"AAPL"},{"symbol":"aapl"}]})",
                  {{u"aapl"_s, {}, {}, {}}, {u"AAPL"_s, {}, {}, {}}}},
        ParseCase{"LongNameWithoutShortName",
                  R"({"quotes":[{"symbol":"^GSPC","longname":"S&P 500"}]})",
                  {{u"^GSPC"_s, u"S&P 500"_s, {}, {}}}},
        ParseCase{"ShortNameNotATextFallsBackToLongName",
                  R"({"quotes":[{"symbol":"X","shortname":null,"longname":"Long"},
                                {"symbol":"Y","shortname":7,"longname":"Other"}]})",
                  {{u"X"_s, u"Long"_s, {}, {}}, {u"Y"_s, u"Other"_s, {}, {}}}},
        ParseCase{"EmptyShortNameStillWins",
                  R"({"quotes":[{"symbol":"X","shortname":"","longname":"Long"}]})",
                  {{u"X"_s, {}, {}, {}}}},
        ParseCase{"FieldsNotTextsAreEmpty",
                  R"({"quotes":[{"symbol":"X","shortname":["A"],"longname":{},"exchange":1,"quoteType":true}]})",
                  {{u"X"_s, {}, {}, {}}}},
        ParseCase{"QuotesWithoutATextSymbolAreSkipped",
                  R"({"quotes":[{"shortname":"None"},{"symbol":null},{"symbol":42},{"symbol":["A"]},
                                {"symbol":"OK","quoteType":"ETF"}]})",
                  {{u"OK"_s, {}, {}, u"ETF"_s}}},
        ParseCase{"EmptySymbolIsKept", R"({"quotes":[{"symbol":""},{"symbol":""}]})", {{{}, {}, {}, {}}}},
        // Names and labels lose what a settings file cannot hold before they can reach a slot.
        ParseCase{"UnstorableCharactersDroppedFromTexts",
                  R"({"quotes":[{"symbol":"ABC","shortname":"Na\u0001me","exchange":"N\ufffeMS",
                                 "quoteType":"E\ud800TF"}]})",
                  {{u"ABC"_s, u"Name"_s, u"NMS"_s, u"ETF"_s}}},
        // A symbol is never cleaned into another one: such a quote is left out before
        // duplicates are dropped, so it cannot hide the real "ABC" after it.
        ParseCase{"UnstorableSymbolsLeftOut",
                  R"({"quotes":[{"symbol":"AB\ufffeC","shortname":"Fake"},{"symbol":"ABC\uffff"},
                                {"symbol":"\uffff"},{"symbol":"A\u0001BC"},{"symbol":"AB\ud800C"},
                                {"symbol":"ABC","shortname":"Real"}]})",
                  {{u"ABC"_s, u"Real"_s, {}, {}}}},
        ParseCase{"ServiceError", R"({"finance":{"result":null,"error":{"code":"Bad Request"}}})", {}}),
    [](const testing::TestParamInfo<ParseCase> &param) { return std::string(param.param.name); });

// A set relies on equality and hash agreeing, so both are tested together.
TEST(YahooMatch, EqualAndHashedOverAllFourFields)
{
    const YahooMatch apple{u"AAPL"_s, u"Apple Inc."_s, u"NMS"_s, u"EQUITY"_s};
    // Six entries, of which apple appears twice. The other four each differ from it in a single
    // field, in turn type, exchange, name and symbol, so five remain; a field left out of the
    // comparison would lower the count.
    const QSet<YahooMatch> set{apple,
                               apple,
                               {u"AAPL"_s, u"Apple Inc."_s, u"NMS"_s, u"ETF"_s},
                               {u"AAPL"_s, u"Apple Inc."_s, u"NEO"_s, u"EQUITY"_s},
                               {u"AAPL"_s, u"Apple"_s, u"NMS"_s, u"EQUITY"_s},
                               {u"aapl"_s, u"Apple Inc."_s, u"NMS"_s, u"EQUITY"_s}};
    EXPECT_EQ(set.size(), 5);
    // Equal values must hash alike under the same seed, so both calls pass 7.
    EXPECT_EQ(qHash(apple, 7), qHash(YahooMatch(apple), 7));
}

// --- The request -----------------------------------------------------------------------------

class BlankQueries : public testing::TestWithParam<const char16_t *>
{ };

TEST_P(BlankQueries, AskNothing)
{
    EXPECT_EQ(YahooSearch::searchRequest(QString::fromUtf16(GetParam())), std::nullopt);
}

// Spaces of every kind and tabs are trimmed; half a surrogate pair is not text.
INSTANTIATE_TEST_SUITE_P(Table, BlankQueries,
                         testing::Values(u"", u" ", u"   ", u"\t", u" \t ", u"\u00A0\u3000\u2009", u"\xD800",
                                         u" AB\xDC00 "));

// Builds the request without sending it. There is no guard or fake here: the test reads the
// address as it stands, and so depends on the other tests having put theirs back.
TEST(SearchRequest, GoesToTheRealServiceWithItsUserAgentAndTimeout)
{
    const auto request = YahooSearch::searchRequest(u"apple"_s);
    ASSERT_TRUE(request);
    EXPECT_EQ(request->method, "GET");
    EXPECT_EQ(request->url.toString(),
              u"https://query1.finance.yahoo.com/v1/finance/search?q=apple&quotesCount=12&newsCount=0"_s);
    EXPECT_EQ(request->userAgent, "Mozilla/5.0 (Macintosh) Fennerwhisk/1.0");
    EXPECT_EQ(request->timeout, 10s);
}

// Line breaks are not trimmed: only spaces and tabs are.
TEST(SearchRequest, LineBreaksAreKept)
{
    // The tab before the line break and the space at the end go; trimming stops at the line break,
    // so it stays at the front.
    const auto request = YahooSearch::searchRequest(u"\t\nAAPL "_s);
    ASSERT_TRUE(request);
    // The line break is percent-encoded in the URL, so the value must be fully decoded before
    // comparing.
    EXPECT_EQ(QUrlQuery(request->url).queryItemValue(u"q"_s, QUrl::FullyDecoded), u"\nAAPL"_s);
}

// --- On the wire -----------------------------------------------------------------------------

TEST(SearchYahooLoopback, SendsTheTrimmedQueryAndReadsTheMatches)
{
    EndpointsGuard guard;
    FakeHttpServer server;
    server.serve("/v1/finance/search", FakeHttpServer::Reply::json(fixture()));
    // Set after the guard has saved the old address and before the search starts, since the search
    // takes its host from here.
    Endpoints::current().quoteService = server.url();

    const auto matches = resultOf(YahooSearch::searchYahoo(u" \tapple  "_s));

    ASSERT_TRUE(matches);
    EXPECT_EQ(*matches, fixtureMatches);
    // ASSERT rather than EXPECT, because first() below must not be called on an empty list.
    ASSERT_EQ(server.requests().size(), 1);
    const auto &request = server.requests().first();
    EXPECT_EQ(request.method, "GET");
    EXPECT_EQ(request.path, "/v1/finance/search");
    // A list, not a map: the order of the parameters and any repeated key count in the comparison.
    const QList<std::pair<QString, QString>> items{
        {u"q"_s, u"apple"_s}, {u"quotesCount"_s, u"12"_s}, {u"newsCount"_s, u"0"_s}};
    EXPECT_EQ(request.queryItems(), items);
    EXPECT_EQ(request.header("User-Agent"), "Mozilla/5.0 (Macintosh) Fennerwhisk/1.0");
}

// The query is data: query syntax in what the user types must reach the service as typed.
class SearchQueries : public testing::TestWithParam<const char16_t *>
{ };

// The queries have no blanks at their ends, so trimming leaves them alone and what arrives must
// equal what was typed.
TEST_P(SearchQueries, ArriveWholeAndInjectNothing)
{
    const QString query = QString::fromUtf16(GetParam());
    EndpointsGuard guard;
    FakeHttpServer server;
    server.serve("/v1/finance/search", FakeHttpServer::Reply::json(R"({"quotes":[]})"));
    Endpoints::current().quoteService = server.url();

    const auto matches = resultOf(YahooSearch::searchYahoo(query));

    ASSERT_TRUE(matches);
    // The served list is empty, so this shows nothing more than that the reply was read; the point
    // of the test is the recorded request.
    EXPECT_TRUE(matches->isEmpty());
    ASSERT_EQ(server.requests().size(), 1);
    const auto &request = server.requests().first();
    const QList<std::pair<QString, QString>> items{
        {u"q"_s, query}, {u"quotesCount"_s, u"12"_s}, {u"newsCount"_s, u"0"_s}};
    // Exactly three items, with the decoded q equal to the input, means that nothing in the query
    // was cut off, decoded early or split into a parameter of its own.
    EXPECT_EQ(request.queryItems(), items) << request.query.toStdString();
    // Form decoding reads "+" as a space, so a plus sign must go out encoded.
    EXPECT_FALSE(request.query.contains('+')) << request.query.toStdString();
}

// Each text would go wrong in its own way if sent raw. x&quotesCount=100 would add a second
// quotesCount, AAPL#news would lose everything from the # as a fragment, and %41APL would arrive
// as AAPL. The last ones cover letters outside ASCII and a character that takes a surrogate pair
// in UTF-16.
INSTANTIATE_TEST_SUITE_P(Table, SearchQueries,
                         testing::Values(u"S&P 500", u"ES=F", u"BRK+B", u"^GSPC", u"x&quotesCount=100", u"100% sure",
                                         u"%41APL", u"AAPL#news", u"what?/who", u"Nestlé", u"東京", u"\U0001F34E"));

// The test above compares decoded items; this one pins the raw bytes.
TEST(SearchYahooLoopback, AmpersandIsEncodedOnTheWire)
{
    EndpointsGuard guard;
    FakeHttpServer server;
    server.serve("/v1/finance/search", FakeHttpServer::Reply::json(R"({"quotes":[]})"));
    Endpoints::current().quoteService = server.url();

    ASSERT_TRUE(resultOf(YahooSearch::searchYahoo(u"S&P 500"_s)));

    ASSERT_EQ(server.requests().size(), 1);
    // The typed ampersand becomes %26, so it differs from the two that separate parameters, and
    // the space becomes %20 rather than a plus sign.
    EXPECT_EQ(server.requests().first().query, "q=S%26P%20500&quotesCount=12&newsCount=0");
}

TEST(SearchYahooLoopback, BlankQuerySendsNothing)
{
    EndpointsGuard guard;
    FakeHttpServer server;
    Endpoints::current().quoteService = server.url();

    // A space, a tab and a no-break space: once trimmed, nothing is left to ask.
    const auto matches = resultOf(YahooSearch::searchYahoo(u" \t \u00A0"_s));

    // The search still finishes, with an empty list, so a caller waiting for it isn't left
    // hanging.
    ASSERT_TRUE(matches);
    EXPECT_TRUE(matches->isEmpty());
    EXPECT_TRUE(server.requests().isEmpty());
}

// The body decides, not the status. The 404 and 429 cases further down come back empty because
// their bodies hold no quotes, not because of their codes.
TEST(SearchYahooLoopback, AnErrorStatusWithAGoodBodyIsStillRead)
{
    EndpointsGuard guard;
    FakeHttpServer server;
    server.serve("/v1/finance/search", FakeHttpServer::Reply::json(R"({"quotes":[{"symbol":"AAPL"}]})", 503));
    Endpoints::current().quoteService = server.url();

    const auto matches = resultOf(YahooSearch::searchYahoo(u"AAPL"_s));

    ASSERT_TRUE(matches);
    // The one match carries just its symbol, since the reply gave no other field.
    EXPECT_EQ(*matches, (QList<YahooMatch>{{u"AAPL"_s, {}, {}, {}}}));
}

struct BadReply
{
    const char *name;
    // Held by value, so each case brings a ready reply with its body, content type and status.
    FakeHttpServer::Reply reply;
};

void PrintTo(const BadReply &c, std::ostream *os)
{
    *os << c.name;
}

class SearchYahooBadReplies : public testing::TestWithParam<BadReply>
{ };

// A bad reply must look to the caller like a search without hits: finished and empty.
TEST_P(SearchYahooBadReplies, GiveNoMatches)
{
    EndpointsGuard guard;
    FakeHttpServer server;
    server.serve("/v1/finance/search", GetParam().reply);
    Endpoints::current().quoteService = server.url();

    const auto matches = resultOf(YahooSearch::searchYahoo(u"AAPL"_s));

    // Tells a search that ended with nothing from one that did not end, which the emptiness check
    // alone could not do.
    ASSERT_TRUE(matches) << "the search did not finish";
    EXPECT_TRUE(matches->isEmpty());
    // One request per search: a bad reply isn't followed by a second try.
    EXPECT_EQ(server.requests().size(), 1);
}

using Reply = FakeHttpServer::Reply;

// The cases fail at different stages. Some bodies aren't JSON at all or break off in the middle,
// others are valid JSON with something other than an object at the top, and QuotesWrongType is an
// object whose quotes aren't a list. TopLevelArray holds a proper quote, which must not be picked
// up from there.
INSTANTIATE_TEST_SUITE_P(
    Table, SearchYahooBadReplies,
    testing::Values(BadReply{"EmptyBody", Reply::json("")},
                    BadReply{"Garbage", Reply::text("\x01\xff\xfe garbage {{", "application/octet-stream")},
                    BadReply{"TruncatedJson", Reply::json(R"({"quotes":[{"symbol":"AAPL","shortname":"Ap)")},
                    BadReply{"TopLevelArray", Reply::json(R"([{"symbol":"AAPL"}])")},
                    BadReply{"TopLevelNull", Reply::json("null")},
                    BadReply{"QuotesWrongType", Reply::json(R"({"quotes":{"0":{"symbol":"AAPL"}}})")},
                    BadReply{"Http404Empty", Reply::json("", 404)},
                    BadReply{"Http429Html",
                             Reply::text("<html><body>Too Many Requests</body></html>", "text/html", 429)}),
    [](const testing::TestParamInfo<BadReply> &param) { return std::string(param.param.name); });

TEST(SearchYahooLoopback, OversizedReplyGivesNoMatches)
{
    EndpointsGuard guard;
    FakeHttpServer server;
    // The reply is well-formed, with one AAPL quote and a name of 2 MiB (2,097,152 characters).
    // Parsed normally it would give one match, so an empty result can come just from its size.
    QByteArray huge = R"({"quotes":[{"symbol":"AAPL","shortname":")";
    huge.append(QByteArray(2 * 1024 * 1024, 'x'));
    huge.append(R"("}]})");
    server.serve("/v1/finance/search", Reply::json(huge));
    Endpoints::current().quoteService = server.url();

    const auto matches = resultOf(YahooSearch::searchYahoo(u"AAPL"_s));

    ASSERT_TRUE(matches);
    // The whole reply is given up; the name isn't shortened to save the match.
    EXPECT_TRUE(matches->isEmpty());
}

// A connection that breaks before the reply is complete gives no matches.
class SearchYahooBrokenConnections : public testing::TestWithParam<RawTcpServer::After>
{ };

// Both ways of ending the connection early must lead to the same finished, empty search.
TEST_P(SearchYahooBrokenConnections, GiveNoMatches)
{
    // The header promises 400 bytes and 30 follow. Those 30 are complete JSON with a valid quote,
    // chosen so that code which parsed whatever had arrived would return AAPL and fail the test;
    // truncated JSON would come back empty either way.
    RawTcpServer server("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: 400\r\n\r\n"
                        R"({"quotes":[{"symbol":"AAPL"}]})",
                        GetParam());
    EndpointsGuard guard;
    // The guard already holds the old address, so declaring it after the server makes no
    // difference to what is restored.
    Endpoints::current().quoteService = server.url();

    const auto matches = resultOf(YahooSearch::searchYahoo(u"AAPL"_s));

    ASSERT_TRUE(matches) << "the search did not finish";
    EXPECT_TRUE(matches->isEmpty());
    // One connection means the broken transfer isn't tried again.
    EXPECT_EQ(server.connectionCount(), 1);
}

// The values are enumerators without a printable name, so the generator below supplies one for
// each.
INSTANTIATE_TEST_SUITE_P(Table, SearchYahooBrokenConnections,
                         testing::Values(RawTcpServer::After::Close, RawTcpServer::After::Reset),
                         [](const testing::TestParamInfo<RawTcpServer::After> &param) {
                             // Tells two values apart; a third would also be called Reset and
                             // clash, because GoogleTest requires unique names.
                             return param.param == RawTcpServer::After::Close ? std::string("ClosedMidBody")
                                                                              : std::string("Reset");
                         });

} // namespace
