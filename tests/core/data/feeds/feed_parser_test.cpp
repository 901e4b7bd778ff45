/*
 * Checks what news feed documents turn into: the title, link, date, source and feed URL of the
 * items read, and which items are lost when the XML is broken, cut short or over the cap. Bytes
 * come from fixture files or are built in memory, go through parse() to a fresh FeedXMLParser or
 * through RSSClient::itemsFromBody, and the resulting list is compared in document order. Three
 * tables drive parameterised tests, and single tests cover the cap, the precedence of fields and
 * the byte limit. The last tests need no document: they look at the request RSSClient builds and
 * the addresses it turns down. No state is shared between tests, so they can run in any order.
 */
#include "core/data/feeds/feed_client.h"
#include "core/data/feeds/feed_parser.h"

#include "qt_printers.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QStringEncoder>

#include <cctype>
#include <string>
#include <tuple>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// Gives the raw bytes of a fixture, undecoded, because the encoding is part of what the parser is
// tested on.
QByteArray feedFixture(const char *name)
{
    // FIXTURES_DIR has to be a string literal, since it is joined to the path after it at compile
    // time.
    QFile file(QStringLiteral(FIXTURES_DIR "/data/feeds/") + QString::fromLatin1(name));
    // The failure is recorded without stopping the test, and an empty array is returned. Without
    // it, a lost fixture would go unnoticed in the cases that expect no items, such as empty.xml.
    if (!file.open(QIODevice::ReadOnly))
        ADD_FAILURE() << "missing fixture " << name;
    return file.readAll();
}

// Turns an expected date into the value an item should carry. Null stands for an item without a
// readable date, whose time is the epoch rather than an invalid QDateTime.
QDateTime utc(const char *iso)
{
    // The text must end in "Z": without a zone Qt takes it as local time, and the result would
    // depend on the machine. The format with milliseconds is needed for dates such as
    // "2025-07-01T06:00:00.250Z".
    return iso ? QDateTime::fromString(QString::fromLatin1(iso), Qt::ISODateWithMs)
               : QDateTime::fromMSecsSinceEpoch(0, Qt::UTC);
}

// Parses with a fixed source name and feed URL, which the fixture test then looks for on each
// item. The default cap of 40 is far above the longest expected list, so it does not shorten a
// fixture's result.
QList<NewsItem> parse(const QByteArray &document, int cap = 40)
{
    return FeedXMLParser(u"Desk"_s, cap, u"https://feeds.example.com/rss"_s).parse(document);
}

// Reduces a result to its titles, so that one comparison covers the number of items, their order
// and their identity, and a failure prints readable lists.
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
    // Numbering starts at 1, so the number in a title is also the item's position. The tests of
    // the cap and of the byte limit rely on this to tell that the items kept are the first ones,
    // without gaps.
    QByteArray xml = "<?xml version=\"1.0\"?><rss version=\"2.0\"><channel>";
    for (int i = 1; i <= count; ++i)
        xml +=
            "<item><title>Item " + QByteArray::number(i) + "</title><description>" + filler + "</description></item>\n";
    return xml + "</channel></rss>";
}

// What one item should hold. An empty link means that the item must end up with no link. The
// strings are UTF-16 literals, so characters such as U+20AC or a surrogate pair can be written as
// escapes whatever the encoding of the source file.
struct Expected
{
    const char16_t *title;
    const char16_t *link;
    const char *ts; // ISO 8601 in UTC; null for the epoch
};

// One fixture and all the items it must give, in document order. An empty list is a real
// expectation: the document is read without giving any item. The file name also becomes the name
// of the test.
struct FeedCase
{
    const char *file;
    std::vector<Expected> items;
};

// The items of the same feed in UTF-16 and UTF-32.
std::vector<Expected> wideItems()
{
    // The second title holds U+1D11E on purpose: it takes two units in UTF-16 but one in UTF-32,
    // so a decoder that confuses units with characters shows up here. One list for the wide
    // fixtures also proves that they give equal results.
    return {{u"AT&T beats", u"https://example.com/a?x=1&y=2", "2025-07-01T12:30:00Z"},
            {u"Q&A: caf\u00E9 \u2615 \U0001D11E", u"https://example.com/b?x=1&y=2", nullptr},
            {u"After them", u"https://example.com/c", nullptr}};
}

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// FeedCase. Without it a failing case would be printed as a dump of bytes.
void PrintTo(const FeedCase &c, std::ostream *os)
{
    *os << c.file;
}

class FeedFixtureTest : public testing::TestWithParam<FeedCase>
{ };

// Compares every field of every item with the table. The source and feed URL are the constants
// given in parse(), so they are the same for all fixtures.
TEST_P(FeedFixtureTest, ReadsTheCompleteItems)
{
    const QList<NewsItem> items = parse(feedFixture(GetParam().file));
    const std::vector<Expected> &expected = GetParam().items;
    // This has to be fatal: the loop below uses the indexes of the expected list on the parsed
    // one, and would run past its end if items were missing. The titles in the message show which
    // item was lost or added.
    ASSERT_EQ(items.size(), qsizetype(expected.size())) << titlesOf(items).join(u" / "_s).toStdString();
    for (std::size_t i = 0; i < expected.size(); ++i) {
        // Adds the zero-based index of the item to each failure in the loop, as the checks
        // themselves do not say which item they are about.
        SCOPED_TRACE(i);
        const NewsItem &item = items[qsizetype(i)];
        EXPECT_EQ(item.title, QString::fromUtf16(expected[i].title));
        EXPECT_EQ(item.link, QString::fromUtf16(expected[i].link));
        EXPECT_EQ(item.ts, utc(expected[i].ts));
        // Equality of QDateTime compares instants only: 14:30 at +02:00 equals 12:30 UTC. The time
        // specification therefore needs a check of its own.
        EXPECT_EQ(item.ts.timeSpec(), Qt::UTC);
        EXPECT_EQ(item.source, u"Desk"_s);
        EXPECT_EQ(item.feedURL, u"https://feeds.example.com/rss"_s);
    }
}

// Each case pairs a fixture with its full result. A null date means that the item must fall back
// to the epoch, either because it has no date or because its date cannot be read. When a fixture
// gains an item, its row must gain one at the same position, since items are matched by index.
INSTANTIATE_TEST_SUITE_P(
    Fixtures, FeedFixtureTest,
    testing::Values(
        FeedCase{"rss2.xml",
                 {{u"Markets rally as rates hold", u"https://news.example.com/a/1", "2025-07-01T12:30:00Z"},
                  {u"Oil slips", u"https://news.example.com/a/2", "2025-06-30T09:00:00Z"},
                  {u"Central bank minutes due", u"https://news.example.com/a/3", "2025-06-30T04:59:59Z"}}},
        // An alternate link wins over a "self" link before it; the first date met wins.
        FeedCase{"atom.xml",
                 {{u"Chip makers report record quarter", u"https://atom.example.org/e/1", "2025-07-01T10:15:30Z"},
                  {u"Bonds & yields", u"https://atom.example.org/e/2", "2025-07-01T06:00:00.250Z"},
                  {u"No link at all", u"", "2025-07-01T04:30:00Z"}}},
        FeedCase{"rss_cdata_entities.xml",
                 {{u"Fed & ECB: \"rates <unchanged>\"", u"https://example.com/a?x=1&y=2", "2025-07-02T06:00:00Z"},
                  {u"AT&T <up> \u201925 \u20AC5 \"quoted\" 'single'", u"https://example.com/b?x=1&y=2", nullptr},
                  {u"Example Corp beats & raises <guidance> again", u"", nullptr}}},
        // RSS titles: escaped markup, markup in CDATA, nested elements and double-escaped
        // references all give the text; angle brackets that are no HTML tag stay.
        FeedCase{"rss_html_titles.xml",
                 {{u"Bold move by regulators", u"https://example.com/1", nullptr},
                  {u"Raw markup inside", u"https://example.com/2", nullptr},
                  {u"Italic in CDATA", u"https://example.com/3", nullptr},
                  {u"AT&T beats estimates", u"https://example.com/4", nullptr},
                  {u"Caf\u00E9 & bar: line one line two", u"https://example.com/5", nullptr},
                  {u"Spread over several lines", u"https://example.com/6", nullptr},
                  {u"Rates <unchanged> as 3 < 4 <bold>", u"https://example.com/7", nullptr}}},
        // Atom titles by their type: xhtml is the text of its elements, html is reduced to
        // text, text stays as written.
        FeedCase{"atom_xhtml_titles.xml",
                 {{u"Fed holds rates", u"https://typed.example.org/1", nullptr},
                  {u"Markets rally as yields ease & oil <slips>", u"https://typed.example.org/2", nullptr},
                  {u"AT&T beats estimates", u"https://typed.example.org/3", nullptr},
                  {u"Caf\u00E9 owners <3 tags, line break", u"https://typed.example.org/4", nullptr},
                  {u"Plain <b>text</b> &amp; stays", u"https://typed.example.org/5", nullptr}}},
        // Atom 0.3: mode "xml" and "escaped" titles; "issued" and "modified" dates.
        FeedCase{"atom03.xml",
                 {{u"Inline markup title", u"https://old.example.org/1", "2025-07-01T08:00:00Z"},
                  {u"Escaped markup title", u"https://old.example.org/2", "2025-07-02T08:00:00Z"}}},
        // HTML's named references are known; unknown ones stay as written and end nothing.
        FeedCase{
            "rss_html_entities.xml",
            {{u"Caf\u00E9 owners say \u201Cno\u201D\u2026 it\u2019s over", u"https://example.com/caf\u00E9", nullptr},
             {u"\u00C9lys\u00E9e \u2014 \u20AC5bn \u00A9 & <tag>", u"https://example.com/2", nullptr},
             {u"Unknown &bogus; and &Nbsp; stay as written", u"https://example.com/3?a=1&b=2", nullptr},
             {u"Still read after them", u"https://example.com/4", nullptr}}},
        // A bare "&" is the character, in text and in attributes; CDATA and comments are left
        // alone; references to no valid character are text too.
        FeedCase{"rss_bare_ampersands.xml",
                 {{u"AT&T & Verizon bid", u"https://example.com/a?x=1&y=2", nullptr},
                  {u"Q&A & more", u"https://example.com/b?x=1&y=2&z", nullptr},
                  {u"Broken refs &#; &#0; &#x; &#xD800; & ;", u"https://example.com/c", nullptr},
                  {u"Trailing &", u"", nullptr}}},
        FeedCase{"atom_bare_ampersands.xml",
                 {{u"S&P 500 & Nasdaq", u"https://atom.example.org/q?s=S&P&t=1", nullptr},
                  {u"After", u"https://atom.example.org/2", nullptr}}},
        // Only the item's own title counts: not a media group's, an image's or a media title,
        // which serves only where the item has no title of its own.
        FeedCase{"rss_media_groups.xml",
                 {{u"Group before the title", u"https://example.com/1", nullptr},
                  {u"Own title after it", u"https://example.com/2", nullptr},
                  {u"Image block before the title", u"https://example.com/3", nullptr},
                  {u"Only a media title", u"https://example.com/4", nullptr},
                  {u"Only a Dublin Core title", u"https://example.com/5", nullptr}}},
        // An Atom source block names the origin feed, not the entry.
        FeedCase{"atom_source_blocks.xml",
                 {{u"Republished story", u"https://planet.example.org/story", "2025-07-01T09:00:00Z"},
                  {u"Story with a source after", u"https://planet.example.org/2", "2025-07-02T09:00:00Z"}}},
        // The alternate (or rel-less) link, whatever comes before it; another rel only when
        // there is none.
        FeedCase{"atom_link_rels.xml",
                 {{u"Replies first", u"https://rels.example.org/1", nullptr},
                  {u"Edit and self first", u"https://rels.example.org/2", nullptr},
                  {u"Enclosure first", u"https://rels.example.org/3", nullptr},
                  {u"Only other rels", u"https://rels.example.org/4/comments", nullptr},
                  {u"Two alternates", u"https://rels.example.org/5/a", nullptr},
                  // An enclosure is a media file, never the article, by its text or its href.
                  {u"Enclosure text first", u"https://rels.example.org/6", nullptr},
                  {u"Enclosure text before a link text", u"https://rels.example.org/7", nullptr},
                  {u"Only enclosures", u"", nullptr},
                  {u"Enclosure before a self link", u"https://rels.example.org/9.atom", nullptr}}},
        // A permalink guid stands in for a missing link.
        FeedCase{"rss_guid_links.xml",
                 {{u"Guid only", u"https://guid.example.com/1", nullptr},
                  {u"Guid marked as permalink", u"https://guid.example.com/2", nullptr},
                  {u"Guid that is no permalink", u"", nullptr},
                  {u"Link and guid", u"https://guid.example.com/4/link", nullptr},
                  {u"Empty link and a guid", u"https://guid.example.com/5", nullptr}}},
        FeedCase{"rss_date_elements.xml",
                 {{u"dcterms issued", u"", "2025-07-01T12:30:00Z"},
                  {u"dcterms modified", u"", "2025-07-01T14:30:00Z"},
                  {u"no seconds", u"", "2025-07-01T14:30:00Z"},
                  {u"two-digit year", u"", "2025-07-01T14:30:00Z"},
                  {u"full names", u"", "2025-07-01T12:30:00Z"},
                  {u"date alone", u"", "2025-07-01T00:00:00Z"},
                  {u"no date at all", u"", nullptr}}},
        // A malformed header or item costs that element only: reading goes on at the next item.
        FeedCase{"rss_broken_items.xml",
                 {{u"First", u"https://example.com/1", nullptr},
                  {u"Third", u"https://example.com/3", nullptr},
                  {u"Broken start tag", u"", nullptr},
                  {u"Fifth", u"https://example.com/5", nullptr}}},
        FeedCase{"rss_broken_latin1.xml",
                 {{u"Caf\u00E9 one", u"", nullptr}, {u"Cr\u00E8me after", u"https://example.fr/3", nullptr}}},
        FeedCase{"rss_dates.xml",
                 {{u"rfc822 numeric", u"", "2025-07-01T18:30:00Z"},
                  {u"rfc822 named zone", u"", "2025-07-01T21:30:00Z"},
                  {u"rfc822 no weekday", u"", "2025-07-01T13:30:00Z"},
                  {u"iso", u"", "2025-07-01T09:00:00Z"},
                  {u"iso fraction", u"", "2025-07-01T14:30:00.123Z"},
                  {u"missing", u"", nullptr},
                  {u"unreadable", u"", nullptr},
                  {u"no seconds", u"", "2025-07-01T14:30:00Z"},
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
        // Wide encodings, with and without a byte order mark: references and bare "&" alike.
        FeedCase{"rss_utf16le.xml", wideItems()}, FeedCase{"rss_utf16be.xml", wideItems()},
        FeedCase{"rss_utf32le.xml", wideItems()},
        // Control characters never reach a headline, however they are written; nor do the
        // characters XML cannot hold. A title of nothing else drops its item.
        FeedCase{"rss_control_characters.xml",
                 {{u"Alert [31mred0m", u"https://example.com/1", nullptr},
                  {u"Bell and [2J escape", u"https://example.com/2", nullptr},
                  {u"Escaped [0m twice next", u"https://example.com/3", nullptr},
                  {u"Not XML chars", u"https://example.com/4", nullptr},
                  {u"Raw C1control", u"https://example.com/5", nullptr},
                  {u"Still read", u"https://example.com/7", nullptr}}},
        FeedCase{"rss_truncated.xml",
                 {{u"Complete one", u"https://example.com/1", nullptr},
                  {u"Complete two", u"https://example.com/2", nullptr}}},
        // Undeclared prefixes are no error; names match by their part after the last ":" and
        // exactly in case; a blank title drops its item.
        FeedCase{"rss_namespaces.xml",
                 {{u"Undeclared prefixes are fine", u"https://example.com/self", "2025-07-03T00:00:00Z"}}},
        FeedCase{"html_page.html", {}}, FeedCase{"empty.xml", {}},
        FeedCase{"rss_undeclared_entity.xml",
                 {{u"Before the fault", u"", nullptr},
                  {u"Uses an HTML entity", u"", nullptr},
                  {u"After the fault", u"", nullptr}}},
        // The bomb costs its own item only.
        FeedCase{"rss_billion_laughs.xml", {{u"Before the bomb", u"", nullptr}, {u"After the bomb", u"", nullptr}}},
        // External entities are never read.
        FeedCase{"rss_external_entity.xml", {{u"StartEnd", u"", nullptr}}}),
    [](const testing::TestParamInfo<FeedCase> &param) {
        // GoogleTest takes only letters, digits and underscores in a test name, so "rss2.xml"
        // becomes "rss2_xml". Names must also be unique: two fixtures that differ only in
        // punctuation would collide here.
        std::string name = param.param.file;
        for (char &c : name)
            if (!std::isalnum(static_cast<unsigned char>(c)))
                c = '_';
        return name;
    });

// One item of a five-item feed broken in one way: that item is lost, and only that one.
struct Breakage
{
    // Becomes part of the test's name, so it may hold only letters and digits.
    const char *name;
    const char *item; // replaces the broken item; "%1" is its number
};

// The document as sent: UTF-8, or UTF-16 with a byte order mark.
enum class Sent { Utf8, Utf16 };

// The parameter is a breakage, the position of the broken item from 1 to 5, and the encoding.
// Combining 7 breakages, 3 positions and 2 encodings gives 42 tests.
class BrokenItemTest : public testing::TestWithParam<std::tuple<Breakage, int, Sent>>
{ };

// Builds the feed and the expected titles in the same loop, so the expectation is always the four
// intact items. With item 3 broken, the titles must be Item 1, Item 2, Item 4 and Item 5.
TEST_P(BrokenItemTest, LosesOnlyThatItem)
{
    const auto &[breakage, broken, sent] = GetParam();
    QByteArray xml = "<?xml version=\"1.0\"?><rss version=\"2.0\"><channel><title>C</title>\n";
    QStringList expected;
    for (int i = 1; i <= 5; ++i) {
        const QByteArray n = QByteArray::number(i);
        if (i == broken) {
            // The number goes into the broken item's title as well, so if it slips through, the
            // failure names it as "Broken 3" and not as one of the good ones.
            xml += QByteArray(breakage.item).replace("%1", n) + "\n";
        } else {
            xml += "<item><title>Item " + n + "</title><link>https://example.com/" + n + "</link></item>\n";
            expected.append(u"Item "_s + QString::number(i));
        }
    }
    xml += "</channel></rss>\n";
    // The XML declaration names no encoding, so the byte order mark is what tells the parser that
    // this is UTF-16. Recovery from a fault has to find the next item in two-byte units here, not
    // in single bytes.
    if (sent == Sent::Utf16)
        xml = QStringEncoder(QStringEncoder::Utf16LE, QStringEncoder::Flag::WriteBom)(QString::fromUtf8(xml));
    const QList<NewsItem> items = parse(xml);
    EXPECT_EQ(titlesOf(items), expected);
    // Checks that each surviving item has its own link. Dropping the five characters of "Item "
    // leaves the number: "Item 4" must have the link ending in "/4". A value left over from the
    // broken item, such as the href "a" of DuplicateAttribute, would fail here.
    for (const NewsItem &item : items)
        EXPECT_EQ(item.link, u"https://example.com/"_s + item.title.sliced(5));
}

// The positions are the first, a middle and the last item. At 1 the parser must recover before it
// has read anything, and at 5 no later item follows to resume at. UnclosedItem is the hardest of
// these: at 3 the start of item 4 has to end it, and at 5 only the end of the channel does.
INSTANTIATE_TEST_SUITE_P(
    Table, BrokenItemTest,
    testing::Combine(testing::Values(Breakage{"MismatchedEnd", "<item><title>Broken %1</titel></item>"},
                                     Breakage{"StrayEndTag",
                                              "<item><title>Broken %1</title><description>a</b></description></item>"},
                                     Breakage{"LessThanInText", "<item><title>Broken %1: a <= b</title></item>"},
                                     Breakage{"ControlCharacter", "<item><title>Broken \x01 %1</title></item>"},
                                     Breakage{"DuplicateAttribute",
                                              "<item><link href=\"a\" href=\"b\"/><title>Broken %1</title></item>"},
                                     Breakage{"BrokenStartTag", "<item id=><title>Broken %1</title></item>"},
                                     Breakage{"UnclosedItem", "<item><title>Broken %1</title>"}),
                     testing::Values(1, 3, 5), testing::Values(Sent::Utf8, Sent::Utf16)),
    [](const testing::TestParamInfo<BrokenItemTest::ParamType> &param) {
        // Gives names such as "MismatchedEndItem3Utf16". UTF-8 adds no suffix, which still leaves
        // the names unique.
        return std::string(std::get<0>(param.param).name) + "Item" + std::to_string(std::get<1>(param.param)) +
            (std::get<2>(param.param) == Sent::Utf16 ? "Utf16" : "");
    });

// The malformed item lies between "First" and "Third", so reading resumes before the cap is
// reached. With a cap of 2 the count must carry over: starting again from zero after the fault
// would let the next title in as a third item.
TEST(FeedXMLParser, TheCapCountsAcrossAFault)
{
    const QByteArray broken = feedFixture("rss_broken_items.xml");
    EXPECT_EQ(titlesOf(parse(broken, 2)), (QStringList{u"First"_s, u"Third"_s}));
    EXPECT_EQ(titlesOf(parse(broken, 0)), QStringList{u"First"_s});
}

TEST(FeedXMLParser, StopsAtTheCap)
{
    const QList<NewsItem> items = parse(generatedFeed(100), 40);
    // Fatal, because first() and last() below need a list that is not empty.
    ASSERT_EQ(items.size(), 40);
    EXPECT_EQ(items.first().title, u"Item 1"_s);
    EXPECT_EQ(items.last().title, u"Item 40"_s);
}

// The cap is looked at after an item ends, not before it begins, so 0 and -3 both let one item
// through. An untitled first item adds nothing, yet zero kept items already meet a cap of 0, and
// reading stops with an empty result.
TEST(FeedXMLParser, CapBelowOneStopsAfterTheFirstItem)
{
    EXPECT_EQ(titlesOf(parse(generatedFeed(5), 0)), QStringList{u"Item 1"_s});
    EXPECT_EQ(titlesOf(parse(generatedFeed(5), -3)), QStringList{u"Item 1"_s});
    // The first item ends the parse even when it had no title.
    EXPECT_TRUE(parse("<rss><item><link>x</link></item><item><title>B</title></item></rss>", 0).isEmpty());
}

// Only kept items count. With a cap of 2, the blank title leaves the count at 0, "A" makes it 1,
// the empty item leaves it at 1, "B" makes it 2, and "C" is not taken.
TEST(FeedXMLParser, UntitledItemsDoNotCountTowardTheCap)
{
    const QByteArray xml = "<rss><channel><item><title> \n\t</title></item><item><title>A</title></item>"
                           "<item></item><item><title>B</title></item><item><title>C</title></item></channel></rss>";
    EXPECT_EQ(titlesOf(parse(xml, 2)), (QStringList{u"A"_s, u"B"_s}));
}

// Where candidates are equal in rank, document order decides. Neither link has a rel, so the text
// link beats the later href. The updated date is kept although the published one is earlier in
// time, because it is met first.
TEST(FeedXMLParser, FirstTitleLinkAndDateWin)
{
    const QByteArray xml = "<feed><entry><title>Main</title><link>text-link</link><link href=\"late-href\"/>"
                           "<media:title>Other</media:title><updated>2025-02-03T04:05:06Z</updated>"
                           "<published>2024-01-01T00:00:00Z</published></entry></feed>";
    const QList<NewsItem> items = parse(xml);
    ASSERT_EQ(items.size(), 1);
    EXPECT_EQ(items[0].title, u"Main"_s);
    EXPECT_EQ(items[0].link, u"text-link"_s);
    EXPECT_EQ(items[0].ts, utc("2025-02-03T04:05:06Z"));
}

// The second item has only a title, so its link and date must be the defaults. Anything else would
// be a value carried over from the first item. An empty QString and a null one compare equal, so
// either is accepted as no link.
TEST(FeedXMLParser, FieldsDoNotLeakIntoTheNextItem)
{
    const QByteArray xml = "<rss><item><title>One</title><link>L1</link><pubDate>Tue, 01 Jul 2025 00:00:00 GMT"
                           "</pubDate></item><item><title>Two</title></item></rss>";
    const QList<NewsItem> items = parse(xml);
    ASSERT_EQ(items.size(), 2);
    EXPECT_EQ(items[1].link, QString());
    EXPECT_EQ(items[1].ts, utc(nullptr));
}

// The channel has a title and a link before the item and another title after it. They must neither
// fill in the item's fields nor overwrite them once it is complete.
TEST(FeedXMLParser, TextOutsideItemsIsIgnored)
{
    const QByteArray xml = "<rss><channel><title>Channel</title><link>https://c</link>"
                           "<item><title>Inside</title></item><title>After</title></channel></rss>";
    EXPECT_EQ(titlesOf(parse(xml)), QStringList{u"Inside"_s});
}

TEST(RSSClient, ParsesOnlyTheFirstThreeMillionBytes)
{
    // About 5 MB of items; the ones that end beyond the cut are lost.
    const QByteArray body = generatedFeed(5000, QByteArray(1000, 'x'));
    // Makes sure that the cut really falls inside the body. It also meets the precondition of
    // first() below, which needs at least as many bytes as it is asked for.
    ASSERT_GT(body.size(), 5'000'000);
    const QByteArray kept = body.first(RSSClient::maxBodyBytes);
    // Counting end tags in the kept part gives the expected number without fixing it here. The
    // filler is only "x", so each match is a real item. An item takes about 1,065 bytes, which
    // puts the cut near item 2,800, in the middle of the feed.
    const qsizetype complete = kept.count("</item>");

    const NewsFeed feed{u"Big"_s, u"https://big.example.com/rss"_s};
    // The full body is passed, so the cut has to happen inside itemsFromBody. The cap of 100,000
    // is above the 5,000 items, which leaves the byte limit as the only thing that can shorten the
    // list.
    const QList<NewsItem> items = RSSClient::itemsFromBody(body, feed, 100'000);
    ASSERT_EQ(items.size(), complete);
    EXPECT_EQ(items.last().title, u"Item "_s + QString::number(complete));
}

// A feed's configured name and address, and the name its items must show.
struct NameCase
{
    const char16_t *name;
    const char16_t *url;
    const char16_t *shown;
};

// The name is quoted so that leading and trailing white space can be seen in the test output.
void PrintTo(const NameCase &c, std::ostream *os)
{
    *os << '"' << QString::fromUtf16(c.name).toStdString() << "\" " << QString::fromUtf16(c.url).toStdString();
}

class DisplayNameTest : public testing::TestWithParam<NameCase>
{ };

// The name is checked twice, from displayName and on a parsed item, so the two cannot drift apart.
// The feed URL must be the address as configured, even where the shown name was derived from it.
TEST_P(DisplayNameTest, NamesTheItems)
{
    const NewsFeed feed{QString::fromUtf16(GetParam().name), QString::fromUtf16(GetParam().url)};
    EXPECT_EQ(RSSClient::displayName(feed), QString::fromUtf16(GetParam().shown));
    const QList<NewsItem> items = RSSClient::itemsFromBody("<rss><item><title>T</title></item></rss>", feed, 5);
    ASSERT_EQ(items.size(), 1);
    EXPECT_EQ(items[0].source, QString::fromUtf16(GetParam().shown));
    EXPECT_EQ(items[0].feedURL, feed.url);
}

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
    // Fatal, since the lines below dereference the request.
    ASSERT_TRUE(request);
    EXPECT_EQ(request->method, "GET");
    EXPECT_EQ(request->url, QUrl(u"https://feeds.example.com/rss?x=1"_s));
    EXPECT_EQ(request->userAgent, "Mozilla/5.0 (Macintosh) Fennerwhisk/1.0");
    EXPECT_EQ(request->timeout, std::chrono::seconds(6));
    EXPECT_EQ(request->maxBodyBytes, 3'000'000);
    // A body over the limit is cut rather than refused, so a very long feed still gives its
    // leading items. This belongs together with the parser's tolerance of truncated documents:
    // changing one without the other would lose such feeds entirely.
    EXPECT_EQ(request->overLimit, Http::Request::OverLimit::TruncateBody);
}

// Only absolute web addresses give a request. The list has an empty address, one with a space in
// its host, three with other schemes and one with no scheme at all. Each must give an empty
// result, and the address is printed on failure because the loop would not otherwise show which
// one got through.
TEST(RSSClient, RefusesAddressesThatAreNoWebFeed)
{
    for (const QString &url : {u""_s, u"https://exa mple.com/rss"_s, u"file:///etc/passwd"_s,
                               u"ftp://example.com/rss"_s, u"data:text/xml,<rss/>"_s, u"/relative/rss"_s})
        EXPECT_FALSE(RSSClient::requestFor({u"A"_s, url})) << url.toStdString();
}

} // namespace
