/*
 * Checks how feed documents turn into news items, using stored fixture files and XML assembled in
 * the tests. The helpers load or build the bytes, `parse` feeds them to a fresh FeedXMLParser with
 * a fixed source name and address, and the tests compare titles, links and times. The table suite
 * covers encodings, entities, dates and broken documents, while the single tests cover the item
 * cap, the first-value rule and the separation of items. The last tests go through RSSClient,
 * which adds the body cut, the display name and the request settings, and they work on bytes and
 * values without a server.
 */
#include "core/data/feed_client.h"
#include "core/data/feed_parser.h"

#include "qt_printers.h"

#include <gtest/gtest.h>

#include <QFile>

#include <cctype>
#include <string>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// A fixture that cannot be opened is reported as a failure but does not end the test. The caller
// then gets an empty array, so its own comparison usually fails as well; the message with the file
// name is the one to read first.
QByteArray feedFixture(const char *name)
{
    QFile file(QStringLiteral(FIXTURES_DIR "/data/feeds/") + QString::fromLatin1(name));
    if (!file.open(QIODevice::ReadOnly))
        ADD_FAILURE() << "missing fixture " << name;
    return file.readAll();
}

// Null stands for an item without a readable date, which the parser places at the epoch in UTC.
// The ISO form with milliseconds is needed for rows such as 06:00:00.250.
QDateTime utc(const char *iso)
{
    return iso ? QDateTime::fromString(QString::fromLatin1(iso), Qt::ISODateWithMs)
               : QDateTime::fromMSecsSinceEpoch(0, Qt::UTC);
}

// Builds a new parser for each call, so no state can pass from one document to the next. The name
// and address are the ones the fixture test expects to find again on each item.
QList<NewsItem> parse(const QByteArray &document, int cap = 40)
{
    return FeedXMLParser(u"Desk"_s, cap, u"https://feeds.example.com/rss"_s).parse(document);
}

// Reducing the items to titles lets one comparison check number, order and identity, and gives a
// readable list when it fails.
QStringList titlesOf(const QList<NewsItem> &items)
{
    QStringList titles;
    for (const NewsItem &item : items)
        titles.append(item.title);
    return titles;
}

// A feed of `count` items titled "Item 1" … with the given filler in each.
QByteArray generatedFeed(int count, const QByteArray &filler = {})
{
    // The number in a title is the item's position from 1, so the last title also tells how many
    // items were read. The filler only sets the size of an item; with a count of 0 the channel is
    // empty but still well formed.
    QByteArray xml = "<?xml version=\"1.0\"?><rss version=\"2.0\"><channel>";
    for (int i = 1; i <= count; ++i)
        xml +=
            "<item><title>Item " + QByteArray::number(i) + "</title><description>" + filler + "</description></item>\n";
    return xml + "</channel></rss>";
}

// The pointers refer to string literals, which live as long as the program, so nothing has to be
// freed. An empty link means that the item gives none or a blank one.
struct Expected
{
    const char16_t *title;
    const char16_t *link;
    const char *ts; // ISO 8601 in UTC; null for the epoch
};

// One fixture file with the items it must yield, in document order. An empty list means that the
// document yields no items, as for an HTML page or an empty file.
struct FeedCase
{
    const char *file;
    std::vector<Expected> items;
};

// GoogleTest finds this by the type of its argument and uses it in failure messages, where a case
// would otherwise show up as raw bytes.
void PrintTo(const FeedCase &c, std::ostream *os)
{
    *os << c.file;
}

class FeedFixtureTest : public testing::TestWithParam<FeedCase>
{ };

TEST_P(FeedFixtureTest, ReadsTheCompleteItems)
{
    const QList<NewsItem> items = parse(feedFixture(GetParam().file));
    const std::vector<Expected> &expected = GetParam().items;
    // The size has to be asserted, not just expected: the loop below indexes `items` by the
    // expected count and would run past the end of a shorter list. The titles in the message show
    // which item is missing or extra.
    ASSERT_EQ(items.size(), qsizetype(expected.size())) << titlesOf(items).join(u" / "_s).toStdString();
    for (std::size_t i = 0; i < expected.size(); ++i) {
        // Adds the item's index to each failure in this round of the loop.
        SCOPED_TRACE(i);
        const NewsItem &item = items[qsizetype(i)];
        EXPECT_EQ(item.title, QString::fromUtf16(expected[i].title));
        EXPECT_EQ(item.link, QString::fromUtf16(expected[i].link));
        EXPECT_EQ(item.ts, utc(expected[i].ts));
        // Comparing two QDateTime values compares instants, so a time in another zone could pass
        // the line above. The zone is therefore checked on its own.
        EXPECT_EQ(item.ts.timeSpec(), Qt::UTC);
        // Source and address come from the parser's constructor and not from the document, so they
        // are the same for each fixture.
        EXPECT_EQ(item.source, u"Desk"_s);
        EXPECT_EQ(item.feedURL, u"https://feeds.example.com/rss"_s);
    }
}

// A missing or unreadable date leaves an item in the list with the epoch as its time, while a
// missing title removes the item. The truncated file and the two entity files named "undeclared"
// and "billion laughs" show that a fault in the XML ends the reading but keeps the items completed
// before it.
INSTANTIATE_TEST_SUITE_P(
    Fixtures, FeedFixtureTest,
    testing::Values(
        FeedCase{"rss2.xml",
                 {{u"Markets rally as rates hold", u"https://news.example.com/a/1", "2025-07-01T12:30:00Z"},
                  {u"Oil slips", u"https://news.example.com/a/2", "2025-06-30T09:00:00Z"},
                  {u"Central bank minutes due", u"https://news.example.com/a/3", "2025-06-30T04:59:59Z"}}},
        // The first link with an href wins whatever its rel; the first date met wins.
        FeedCase{"atom.xml",
                 {{u"Chip makers report record quarter", u"https://atom.example.org/e/1.atom", "2025-07-01T10:15:30Z"},
                  {u"Bonds &amp; yields", u"https://atom.example.org/e/2", "2025-07-01T06:00:00.250Z"},
                  {u"No link at all", u"", "2025-07-01T04:30:00Z"}}},
        FeedCase{"rss_cdata_entities.xml",
                 {{u"Fed & ECB: \"rates <unchanged>\"", u"https://example.com/a?x=1&y=2", "2025-07-02T06:00:00Z"},
                  {u"AT&T <up> \u201925 \u20AC5 \"quoted\" 'single'", u"https://example.com/b?x=1&y=2", nullptr},
                  {u"Example Corp beats & raises <guidance> again", u"", nullptr}}},
        // Escaped markup is text and stays as written; real markup inside a title leaves the
        // title empty, and the item is dropped.
        FeedCase{"rss_html_titles.xml",
                 {{u"<b>Bold</b> move by regulators", u"https://example.com/1", nullptr},
                  {u"<i>Italic</i> in CDATA", u"https://example.com/3", nullptr}}},
        FeedCase{"rss_dates.xml",
                 {{u"rfc822 numeric", u"", "2025-07-01T18:30:00Z"},
                  {u"rfc822 named zone", u"", "2025-07-01T21:30:00Z"},
                  {u"rfc822 no weekday", u"", "2025-07-01T13:30:00Z"},
                  {u"iso", u"", "2025-07-01T09:00:00Z"},
                  {u"iso fraction", u"", "2025-07-01T14:30:00.123Z"},
                  {u"missing", u"", nullptr},
                  {u"unreadable", u"", nullptr},
                  {u"no seconds", u"", nullptr},
                  {u"first wins", u"", "2025-01-02T03:04:05Z"}}},
        // Links are kept exactly as the item gives them; opening them is checked elsewhere.
        FeedCase{"rss_relative_links.xml",
                 {{u"Root relative", u"/news/2025/07/story", nullptr},
                  {u"Path relative", u"../story.html", nullptr},
                  {u"Scheme relative", u"//cdn.example.com/story", nullptr},
                  {u"Script link", u"javascript:alert(1)", nullptr},
                  {u"Empty link", u"", nullptr}}},
        FeedCase{"rss_bom.xml", {{u"Byte order mark \u00E9t\u00E9", u"https://example.com/bom", nullptr}}},
        FeedCase{"rss_latin1.xml", {{u"Caf\u00E9 cr\u00E8me \u00BD price", u"https://example.fr/1", nullptr}}},
        FeedCase{"rss_windows1252.xml", {{u"\u201CQuoted\u201D \u20AC 5", u"https://example.com/1252", nullptr}}},
        FeedCase{"rss_truncated.xml",
                 {{u"Complete one", u"https://example.com/1", nullptr},
                  {u"Complete two", u"https://example.com/2", nullptr}}},
        // Undeclared prefixes are no error; names match by their part after the last ":" and
        // exactly in case; a blank title drops its item.
        FeedCase{"rss_namespaces.xml",
                 {{u"Undeclared prefixes are fine", u"https://example.com/self", "2025-07-03T00:00:00Z"}}},
        FeedCase{"html_page.html", {}}, FeedCase{"empty.xml", {}},
        FeedCase{"rss_undeclared_entity.xml", {{u"Before the fault", u"", nullptr}}},
        FeedCase{"rss_billion_laughs.xml", {{u"Before the bomb", u"", nullptr}}},
        // External entities are never read.
        FeedCase{"rss_external_entity.xml", {{u"StartEnd", u"", nullptr}}}),
    [](const testing::TestParamInfo<FeedCase> &param) {
        // GoogleTest allows only letters, digits and underscores here, so "rss2.xml" becomes
        // "rss2_xml". Two file names that differ only in punctuation would give the same test
        // name, which is not allowed.
        std::string name = param.param.file;
        // The cast to unsigned char matters because std::isalnum is undefined for negative values,
        // which a plain char can hold.
        for (char &c : name)
            if (!std::isalnum(static_cast<unsigned char>(c)))
                c = '_';
        return name;
    });

TEST(FeedXMLParser, StopsAtTheCap)
{
    // The cap keeps the first 40 items in document order; dates play no part in the choice.
    const QList<NewsItem> items = parse(generatedFeed(100), 40);
    ASSERT_EQ(items.size(), 40);
    EXPECT_EQ(items.first().title, u"Item 1"_s);
    EXPECT_EQ(items.last().title, u"Item 40"_s);
}

TEST(FeedXMLParser, CapBelowOneStopsAfterTheFirstItem)
{
    // The cap takes effect only once an item has ended, so 0 and -3 both still let one item
    // through. That item is the first in the document, titled or not, which is why the last check
    // finds nothing although "B" has a title.
    EXPECT_EQ(titlesOf(parse(generatedFeed(5), 0)), QStringList{u"Item 1"_s});
    EXPECT_EQ(titlesOf(parse(generatedFeed(5), -3)), QStringList{u"Item 1"_s});
    // The first item ends the parse even when it had no title.
    EXPECT_TRUE(parse("<rss><item><link>x</link></item><item><title>B</title></item></rss>", 0).isEmpty());
}

TEST(FeedXMLParser, UntitledItemsDoNotCountTowardTheCap)
{
    // With a cap of 2 the blank title and the empty item are passed over without being counted,
    // "A" and "B" fill the cap, and "C" is not reached.
    const QByteArray xml = "<rss><channel><item><title> \n\t</title></item><item><title>A</title></item>"
                           "<item></item><item><title>B</title></item><item><title>C</title></item></channel></rss>";
    EXPECT_EQ(titlesOf(parse(xml, 2)), (QStringList{u"A"_s, u"B"_s}));
}

TEST(FeedXMLParser, FirstTitleLinkAndDateWin)
{
    // Each field has a later rival: `media:title` matches as a title by its local name, the second
    // link has an href, and `published` follows `updated`. Position alone decides, so the 2025
    // time stays although the other one is earlier.
    const QByteArray xml = "<feed><entry><title>Main</title><link>text-link</link><link href=\"late-href\"/>"
                           "<media:title>Other</media:title><updated>2025-02-03T04:05:06Z</updated>"
                           "<published>2024-01-01T00:00:00Z</published></entry></feed>";
    const QList<NewsItem> items = parse(xml);
    ASSERT_EQ(items.size(), 1);
    EXPECT_EQ(items[0].title, u"Main"_s);
    EXPECT_EQ(items[0].link, u"text-link"_s);
    EXPECT_EQ(items[0].ts, utc("2025-02-03T04:05:06Z"));
}

TEST(FeedXMLParser, FieldsDoNotLeakIntoTheNextItem)
{
    // The second item has nothing but a title, so a link or time kept from the first would show up
    // in it. QString compares null and empty as equal, so the link check asks only that there is
    // no text.
    const QByteArray xml = "<rss><item><title>One</title><link>L1</link><pubDate>Tue, 01 Jul 2025 00:00:00 GMT"
                           "</pubDate></item><item><title>Two</title></item></rss>";
    const QList<NewsItem> items = parse(xml);
    ASSERT_EQ(items.size(), 2);
    EXPECT_EQ(items[1].link, QString());
    EXPECT_EQ(items[1].ts, utc(nullptr));
}

TEST(FeedXMLParser, TextOutsideItemsIsIgnored)
{
    // The channel's own title and link use the same element names as an item's, both before and
    // after the item, so only the nesting tells them apart.
    const QByteArray xml = "<rss><channel><title>Channel</title><link>https://c</link>"
                           "<item><title>Inside</title></item><title>After</title></channel></rss>";
    EXPECT_EQ(titlesOf(parse(xml)), QStringList{u"Inside"_s});
}

TEST(RSSClient, ParsesOnlyTheFirstThreeMillionBytes)
{
    // About 5 MB of items; the ones that end beyond the cut are lost.
    const QByteArray body = generatedFeed(5000, QByteArray(1000, 'x'));
    ASSERT_GT(body.size(), 5'000'000);
    const QByteArray kept = body.first(RSSClient::maxBodyBytes);
    // The expected number is counted from closing tags before the cut. An item takes about 1,065
    // bytes here, so roughly 2,800 of the 5,000 are complete. The cap of 100,000 lies far above
    // that, which leaves the cut as the only limit.
    const qsizetype complete = kept.count("</item>");

    const NewsFeed feed{u"Big"_s, u"https://big.example.com/rss"_s};
    const QList<NewsItem> items = RSSClient::itemsFromBody(body, feed, 100'000);
    ASSERT_EQ(items.size(), complete);
    EXPECT_EQ(items.last().title, u"Item "_s + QString::number(complete));
}

// A configured name and address with the name that must be shown for them.
struct NameCase
{
    const char16_t *name;
    const char16_t *url;
    const char16_t *shown;
};

// Prints the name in quotes, since it can be empty or blank, and the address too, since that
// decides the result in those rows.
void PrintTo(const NameCase &c, std::ostream *os)
{
    *os << '"' << QString::fromUtf16(c.name).toStdString() << "\" " << QString::fromUtf16(c.url).toStdString();
}

class DisplayNameTest : public testing::TestWithParam<NameCase>
{ };

TEST_P(DisplayNameTest, NamesTheItems)
{
    // The name is checked twice, directly and as the source of a parsed item, so both ways must
    // agree. The item's address stays the configured one even when the shown name is taken from
    // it.
    const NewsFeed feed{QString::fromUtf16(GetParam().name), QString::fromUtf16(GetParam().url)};
    EXPECT_EQ(RSSClient::displayName(feed), QString::fromUtf16(GetParam().shown));
    const QList<NewsItem> items = RSSClient::itemsFromBody("<rss><item><title>T</title></item></rss>", feed, 5);
    ASSERT_EQ(items.size(), 1);
    EXPECT_EQ(items[0].source, QString::fromUtf16(GetParam().shown));
    EXPECT_EQ(items[0].feedURL, feed.url);
}

// The name is chosen in three steps: the trimmed name, then the host of the address, then "News".
// The host comes without its port, so feeds.example.org:8443 gives "feeds.example.org", and
// "feeds/local.xml" has no host at all and falls through to the last step. Spaces inside a name
// are kept.
INSTANTIATE_TEST_SUITE_P(Table, DisplayNameTest,
                         testing::Values(NameCase{u"Reuters", u"https://x.example.com/rss", u"Reuters"},
                                         NameCase{u" \tBBC  World\t ", u"https://x.example.com/rss", u"BBC  World"},
                                         // Only spaces and tabs are trimmed.
                                         NameCase{u"\nDesk\n", u"https://x.example.com/rss", u"\nDesk\n"},
                                         NameCase{u" \t ", u"https://www.example.com/feed", u"www.example.com"},
                                         NameCase{u"", u"https://feeds.example.org:8443/rss", u"feeds.example.org"},
                                         NameCase{u"", u"feeds/local.xml", u"News"}));

TEST(RSSClient, BuildsTheFeedRequest)
{
    const auto request = RSSClient::requestFor({u"A"_s, u"https://feeds.example.com/rss?x=1"_s});
    // Asserted because the lines below dereference the result.
    ASSERT_TRUE(request);
    EXPECT_EQ(request->method, "GET");
    EXPECT_EQ(request->url, QUrl(u"https://feeds.example.com/rss?x=1"_s));
    EXPECT_EQ(request->userAgent, "Mozilla/5.0 (Macintosh) Fennerwhisk/1.0");
    EXPECT_EQ(request->timeout, std::chrono::seconds(6));
    EXPECT_EQ(request->maxBodyBytes, 3'000'000);
    // A body over the limit is cut and not treated as an error, so the items before the cut can
    // still be read.
    EXPECT_EQ(request->overLimit, Http::Request::OverLimit::TruncateBody);
}

TEST(RSSClient, RefusesAddressesThatAreNoWebFeed)
{
    // Covers an empty address, a host with a space, schemes other than http and https, and a
    // relative path. Each must give no request at all, so there is nothing to send.
    for (const QString &url : {u""_s, u"https://exa mple.com/rss"_s, u"file:///etc/passwd"_s,
                               u"ftp://example.com/rss"_s, u"data:text/xml,<rss/>"_s, u"/relative/rss"_s})
        EXPECT_FALSE(RSSClient::requestFor({u"A"_s, url})) << url.toStdString();
}

} // namespace
