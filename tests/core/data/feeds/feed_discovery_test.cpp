/*
 * Checks the path from what a user types, or a page that came back, to feed addresses and a site
 * name: normalising the address, telling a feed body from a page, decoding bytes, collecting feed
 * links, and reading titles. The tables share one pattern: a struct holds input and expected
 * result, a parameterised test runs each row, and a PrintTo overload labels the row in failure
 * messages. Inputs are literals or fixture pages read from disk. Found links go through texts()
 * and are compared as one list, so order and count are checked along with the values.
 */
#include "core/data/feeds/feed_discovery.h"

#include "qt_printers.h"

#include <gtest/gtest.h>

#include <QFile>

#include <vector>

using namespace Qt::StringLiterals;

namespace {

// FIXTURES_DIR must expand to a string literal, since it is joined to the next one at compile
// time. A missing file records a failure but doesn't stop the test: the caller goes on with an
// empty page, so its own checks may fail as well.
QString pageFixture(const char *name)
{
    QFile file(QStringLiteral(FIXTURES_DIR "/data/discovery/") + QString::fromLatin1(name));
    if (!file.open(QIODevice::ReadOnly))
        ADD_FAILURE() << "missing fixture " << name;
    return QString::fromUtf8(file.readAll());
}

// Turns addresses into comparable strings. FullyEncoded writes non-ASCII letters as
// percent-encoded UTF-8, so an e with an acute accent appears as %C3%A9 in the expected values.
QStringList texts(const QList<QUrl> &urls)
{
    QStringList result;
    for (const QUrl &url : urls)
        result.append(url.toString(QUrl::FullyEncoded));
    return result;
}

// Accepts null so that the tables can use nullptr for "no value". The null QString it gives
// compares equal to an empty one, so where the difference matters a test checks the pointer
// itself.
QString fromUtf16(const char16_t *text)
{
    return text ? QString::fromUtf16(text) : QString();
}

// normalise

struct NormaliseCase
{
    const char16_t *typed;
    const char16_t *url; // null when refused
};

// GoogleTest finds this overload by the argument's type, so it must stand in the same namespace as
// the struct. Without it a failing row would be shown as raw bytes, here just two pointers.
void PrintTo(const NormaliseCase &c, std::ostream *os)
{
    *os << '"' << fromUtf16(c.typed).toStdString() << '"';
}

class NormaliseTest : public testing::TestWithParam<NormaliseCase>
{ };

TEST_P(NormaliseTest, GivesAnHttpAddressOrNothing)
{
    const auto url = FeedDiscovery::normalise(fromUtf16(GetParam().typed));
    if (!GetParam().url) {
        // The message is evaluated only when the check fails, that is when url holds a value, so
        // the dereference never meets an empty optional.
        EXPECT_FALSE(url) << url->toString().toStdString();
        return;
    }
    // Ends the test on an unexpected refusal, because the next line dereferences url.
    ASSERT_TRUE(url);
    EXPECT_EQ(url->toString(QUrl::FullyEncoded), fromUtf16(GetParam().url));
}

// Text without a scheme gets https, a feed scheme is replaced by https, and an explicit http is
// kept. Scheme and host come out in lower case while the path keeps its capitals. A bare word, a
// host without a dot and schemes such as ftp or file are refused. Rows are named by index because
// the typed text holds signs that a test name may not; a row put in the middle renumbers those
// after it.
INSTANTIATE_TEST_SUITE_P(
    Table, NormaliseTest,
    testing::Values(NormaliseCase{u"example.com", u"https://example.com"},
                    NormaliseCase{u"  news.example.com/rss\n", u"https://news.example.com/rss"},
                    NormaliseCase{u"http://example.com/feed", u"http://example.com/feed"},
                    NormaliseCase{u"HTTPS://Example.com/Feed", u"https://example.com/Feed"},
                    NormaliseCase{u"feed://example.com/rss.xml", u"https://example.com/rss.xml"},
                    NormaliseCase{u"FEED://example.com/rss.xml", u"https://example.com/rss.xml"},
                    NormaliseCase{u"127.0.0.1/feed", u"https://127.0.0.1/feed"}, NormaliseCase{u"", nullptr},
                    NormaliseCase{u"   ", nullptr}, NormaliseCase{u"reuters", nullptr},
                    NormaliseCase{u"ftp://example.com/rss", nullptr},
                    NormaliseCase{u"javascript:alert('a.b')", nullptr}, NormaliseCase{u"file:///etc/passwd", nullptr},
                    NormaliseCase{u"/feeds/rss.xml", nullptr}, NormaliseCase{u"http://localhost/rss", nullptr},
                    NormaliseCase{u"https://", nullptr},
                    // Read as a URL whose scheme is the host name, so refused.
                    NormaliseCase{u"name.tld:8080/path", nullptr}, NormaliseCase{u"my site.com", nullptr}),
    [](const testing::TestParamInfo<NormaliseCase> &param) { return "case" + std::to_string(param.index); });

// looksLikeFeed

TEST(FeedDiscovery, SniffsFeedBodies)
{
    // The first three calls cover the XML roots rss, feed and rdf:RDF, with and without an XML
    // declaration, and one of them in capitals.
    EXPECT_TRUE(FeedDiscovery::looksLikeFeed(u"<?xml version=\"1.0\"?><rss version=\"2.0\">"));
    EXPECT_TRUE(FeedDiscovery::looksLikeFeed(u"<?xml version=\"1.0\"?>\n<FEED xmlns=\"http://www.w3.org/2005/Atom\">"));
    EXPECT_TRUE(FeedDiscovery::looksLikeFeed(u"<rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">"));
    // For JSON the version member has to carry the JSON Feed address: a version of "2" isn't
    // enough, nor is the address under another key such as "home".
    EXPECT_TRUE(FeedDiscovery::looksLikeFeed(u"{\"version\": \"https://jsonfeed.org/version/1.1\", \"items\": []}"));
    EXPECT_FALSE(FeedDiscovery::looksLikeFeed(u"{\"version\": \"2\", \"items\": []}"));
    EXPECT_FALSE(FeedDiscovery::looksLikeFeed(u"{\"home\": \"https://jsonfeed.org\"}"));
    EXPECT_FALSE(FeedDiscovery::looksLikeFeed(u"<!DOCTYPE html><html><head><title>x</title>"));
    EXPECT_FALSE(FeedDiscovery::looksLikeFeed(u""));
    // Only the first 1,000 characters are looked at.
    const QString late = QString(1000, u' ') + u"<rss version=\"2.0\">"_s;
    // The rss tag starts at index 1000, one past the last index looked at, which is 999.
    EXPECT_FALSE(FeedDiscovery::looksLikeFeed(late));
    // Dropping 10 spaces moves the tag to index 990, so its first ten characters, the root's name
    // among them, fall inside the window.
    EXPECT_TRUE(FeedDiscovery::looksLikeFeed(QStringView(late).sliced(10)));
}

// pageText

struct PageTextCase
{
    // Doubles as the test's name, so it has to be unique in the table and hold only signs that a
    // test name allows.
    const char *name;
    QByteArray body;
    QString text;
};

// Prints the name alone, since the body may hold zeros and bytes that are no valid text.
void PrintTo(const PageTextCase &c, std::ostream *os)
{
    *os << c.name;
}

class PageTextTest : public testing::TestWithParam<PageTextCase>
{ };

TEST_P(PageTextTest, DecodesAsTheFeedReaderDoes)
{
    EXPECT_EQ(FeedDiscovery::pageText(GetParam().body), GetParam().text);
}

// Rows with zero bytes pass their length, since a plain literal would end at the first zero. In
// UTF-8 a byte that can't be decoded turns into U+FFFD and the rest of the page is kept. The
// UTF-32 row guards the order of the checks: its mark FF FE 00 00 begins with the UTF-16 mark FF
// FE, and read as UTF-16 the body would have a zero character on both sides of the sign. Without a
// mark, the bytes 3C 00 at the start are enough to show little-endian UTF-16.
INSTANTIATE_TEST_SUITE_P(
    Table, PageTextTest,
    testing::Values(PageTextCase{"Utf8", "<rss>\xC3\xA9</rss>", u"<rss>\u00E9</rss>"_s},
                    PageTextCase{"Utf8Invalid", "<rss>\xFF</rss>", u"<rss>\uFFFD</rss>"_s},
                    PageTextCase{"Utf16LEWithMark", QByteArray("\xFF\xFE<\0r\0\xE9\0", 8), u"<r\u00E9"_s},
                    PageTextCase{"Utf16BEWithMark", QByteArray("\xFE\xFF\0<\0r\0\xE9", 8), u"<r\u00E9"_s},
                    PageTextCase{"Utf16LEByItsFirstSign", QByteArray("<\0r\0", 4), u"<r"_s},
                    PageTextCase{"Utf32LEWithMark", QByteArray("\xFF\xFE\0\0<\0\0\0", 8), u"<"_s},
                    PageTextCase{"Empty", QByteArray(), QString()}),
    [](const testing::TestParamInfo<PageTextCase> &param) { return std::string(param.param.name); });

// feedURLs

struct PageCase
{
    // The part before the dot also names the test.
    const char *file;
    // The address the page is taken to come from; relative links resolve against it unless the
    // page sets a base of its own.
    const char16_t *base;
    // In the order feedURLs must return them; empty when the page offers none.
    std::vector<const char16_t *> feeds;
};

void PrintTo(const PageCase &c, std::ostream *os)
{
    *os << c.file;
}

class FeedLinksTest : public testing::TestWithParam<PageCase>
{ };

TEST_P(FeedLinksTest, FindsAlternateFeedsBestFirst)
{
    QStringList expected;
    for (const char16_t *feed : GetParam().feeds)
        expected.append(QString::fromUtf16(feed));
    const QUrl base(QString::fromUtf16(GetParam().base));
    // Comparing whole lists makes an extra, a missing and a misplaced feed all fail.
    EXPECT_EQ(texts(FeedDiscovery::feedURLs(pageFixture(GetParam().file), base)), expected);
}

// The rows state only the outcome; the markup that leads to it is in the fixture files, so a row
// and its file have to change together.
INSTANTIATE_TEST_SUITE_P(
    Fixtures, FeedLinksTest,
    testing::Values(
        // RSS before Atom whatever the page order; other rels and types are skipped.
        PageCase{"head_links.html",
                 u"https://www.examplenews.com/markets/today.html",
                 {u"https://news.example.com/feeds/rss.xml", u"https://www.examplenews.com/feeds/atom.xml"}},
        // Links in the body count; unquoted values; hrefs trimmed and resolved; one address once.
        PageCase{"body_links.html",
                 u"https://weekly.example.com/section/",
                 {u"https://weekly.example.com/section/rss/", u"https://weekly.example.com/section/feed.json",
                  u"https://weekly.example.com/api/feed.json"}},
        PageCase{"malformed.html",
                 u"https://blog.example.net/post/1",
                 {u"https://blog.example.net/single-quoted.xml", u"https://blog.example.net/bare-attribute.xml",
                  u"https://blog.example.net/a.xml?x=1&y=2", u"https://blog.example.net/after-junk.xml",
                  u"https://blog.example.net/no-end.xml", u"https://blog.example.net/second.xml"}},
        // The first occurrence of an address keeps its rank.
        PageCase{"duplicates.html",
                 u"https://dupes.example.com/",
                 {u"https://dupes.example.com/other", u"https://dupes.example.com/feed"}},
        PageCase{"json_feed_only.html", u"https://j.example.com/blog/", {u"https://j.example.com/feed.json"}},
        // Links resolve against the first base element with an href.
        PageCase{"base_href.html",
                 u"https://www.example.org/mirror/page.html",
                 {u"https://cdn.example.org/site/en/feed.xml", u"https://cdn.example.org/atom.xml",
                  u"https://other.example.com/feed.json"}},
        PageCase{"no_feeds.html", u"https://plain.example.com/", {}},
        // Links and bases in comments, scripts and styles are no part of the page.
        PageCase{"commented_links.html",
                 u"https://harbourpost.example/news/",
                 {u"https://harbourpost.example/news/feeds/atom.xml", u"https://harbourpost.example/feeds/feed.json"}}),
    [](const testing::TestParamInfo<PageCase> &param) {
        // A test name can't hold a dot, so the extension is cut off: "head_links.html" gives
        // "head_links".
        std::string name = param.param.file;
        return name.substr(0, name.find('.'));
    });

struct BaseCase
{
    const char16_t *head; // put before a link to "feed.xml"
    const char16_t *feed;
};

void PrintTo(const BaseCase &c, std::ostream *os)
{
    *os << QString::fromUtf16(c.head).toStdString();
}

class BaseHrefTest : public testing::TestWithParam<BaseCase>
{ };

TEST_P(BaseHrefTest, ResolvesLinksAgainstTheBase)
{
    // The link comes last, so a base in head has already been seen when the link is reached. As
    // the link is the same in each row, only the base can explain a different result.
    const QString html = QString::fromUtf16(GetParam().head) +
        u"<link rel=\"alternate\" type=\"application/rss+xml\" href=\"feed.xml\">"_s;
    const QUrl page(u"https://www.example.com/news/today.html"_s);
    EXPECT_EQ(texts(FeedDiscovery::feedURLs(html, page)), QStringList{QString::fromUtf16(GetParam().feed)});
}

// The page's path is /news/today.html, so with no base the link becomes /news/feed.xml. A base of
// "../" resolves to the root and gives /feed.xml, and one that starts with two slashes takes just
// the scheme from the page. An empty href still makes its element the first base with an href: it
// resolves to the page itself, so /other/ is not used. The tag name has to match as a whole, so
// basefont is no base, while a line break may follow the name.
INSTANTIATE_TEST_SUITE_P(
    Table, BaseHrefTest,
    testing::Values(BaseCase{u"", u"https://www.example.com/news/feed.xml"},
                    // A relative base is itself resolved against the page.
                    BaseCase{u"<base href=\"/archive/2025/\">", u"https://www.example.com/archive/2025/feed.xml"},
                    BaseCase{u"<base href='../'/>", u"https://www.example.com/feed.xml"},
                    BaseCase{u"<base href=\"//mirror.example.net/x/\">", u"https://mirror.example.net/x/feed.xml"},
                    BaseCase{u"<base\nhref=\"http://plain.example.net/\">", u"http://plain.example.net/feed.xml"},
                    // A base that gives no web address is ignored, as is one without an href.
                    BaseCase{u"<base href=\"javascript:alert(1)\">", u"https://www.example.com/news/feed.xml"},
                    BaseCase{u"<base href=\"file:///etc/\">", u"https://www.example.com/news/feed.xml"},
                    BaseCase{u"<base href=\"\"><base href=\"/other/\">", u"https://www.example.com/news/feed.xml"},
                    BaseCase{u"<base target=\"_top\"><base href=\"/second/\">",
                             u"https://www.example.com/second/feed.xml"},
                    BaseCase{u"<basefont href=\"/no/\">", u"https://www.example.com/news/feed.xml"}),
    [](const testing::TestParamInfo<BaseCase> &param) { return "case" + std::to_string(param.index); });

struct HrefCase
{
    const char16_t *href; // as written in the page, in double quotes
    const char16_t *feed; // null when no feed is found
};

void PrintTo(const HrefCase &c, std::ostream *os)
{
    *os << QString::fromUtf16(c.href).toStdString();
}

class HrefReferencesTest : public testing::TestWithParam<HrefCase>
{ };

// An address's references are decoded once, as a browser decodes them: what the page escaped
// on purpose stays escaped.
TEST_P(HrefReferencesTest, AreDecodedOnce)
{
    // The address goes between double quotes, so a row that wants that sign in its address must
    // write it as a reference.
    const QString html = u"<link rel=\"alternate\" type=\"application/rss+xml\" href=\""_s +
        QString::fromUtf16(GetParam().href) + u"\">"_s;
    const QUrl page(u"https://www.example.com/news/today.html"_s);
    // A refused address must leave the list empty, not add an empty URL to it.
    const QStringList expected = GetParam().feed ? QStringList{QString::fromUtf16(GetParam().feed)} : QStringList{};
    EXPECT_EQ(texts(FeedDiscovery::feedURLs(html, page)), expected);
}

// Three nested layers of the amp reference lose one and keep two. A numeric 38 followed by "amp;"
// ends as an amp reference, because the ampersand just produced isn't read again. Percent escapes
// belong to the URL and not to the page, so %26amp%3B passes unchanged. Angle brackets, quotes and
// accented letters are decoded too, but texts() shows them percent-encoded. The scheme is judged
// after decoding: a colon written as a reference still makes a javascript address, which is
// refused.
INSTANTIATE_TEST_SUITE_P(
    Table, HrefReferencesTest,
    testing::Values(HrefCase{u"/f?a=1&amp;b=2", u"https://www.example.com/f?a=1&b=2"},
                    HrefCase{u"/f?a=1&amp;amp;b=2", u"https://www.example.com/f?a=1&amp;b=2"},
                    HrefCase{u"/f?a=1&amp;amp;amp;b=2", u"https://www.example.com/f?a=1&amp;amp;b=2"},
                    HrefCase{u"/f?a=1&#38;b=2&#x26;c=3&#X26;d=4", u"https://www.example.com/f?a=1&b=2&c=3&d=4"},
                    HrefCase{u"/f?a=1&#38;amp;b=2", u"https://www.example.com/f?a=1&amp;b=2"},
                    HrefCase{u"/f?a=1&AMP;b=2", u"https://www.example.com/f?a=1&b=2"},
                    // Names are case-sensitive; a name without its semicolon is text.
                    HrefCase{u"/f?a=1&Amp;b=2", u"https://www.example.com/f?a=1&Amp;b=2"},
                    HrefCase{u"/f?a=1&copy=2&b", u"https://www.example.com/f?a=1&copy=2&b"},
                    HrefCase{u"/f?q=&lt;x&gt;&quot;", u"https://www.example.com/f?q=%3Cx%3E%22"},
                    HrefCase{u"/caf&eacute;/&#233;.xml", u"https://www.example.com/caf%C3%A9/%C3%A9.xml"},
                    HrefCase{u"/f?q=%26amp%3B", u"https://www.example.com/f?q=%26amp%3B"},
                    HrefCase{u"&#47;feeds&#x2F;rss.xml", u"https://www.example.com/feeds/rss.xml"},
                    // A scheme spelled with references is still the scheme it spells.
                    HrefCase{u"javascript&#58;alert(1)", nullptr},
                    HrefCase{u"&#104;ttps://feeds.example.net/rss", u"https://feeds.example.net/rss"}),
    [](const testing::TestParamInfo<HrefCase> &param) { return "case" + std::to_string(param.index); });

struct HiddenCase
{
    const char16_t *html;
    std::vector<const char16_t *> feeds; // relative to https://www.example.com/news/
};

void PrintTo(const HiddenCase &c, std::ostream *os)
{
    *os << QString::fromUtf16(c.html).toStdString();
}

class HiddenMarkupTest : public testing::TestWithParam<HiddenCase>
{ };

// The comparison catches both ways to go wrong: a hidden link that is reported, and a visible one
// lost along with the markup before it.
TEST_P(HiddenMarkupTest, SkipsCommentsScriptsAndStyles)
{
    QStringList expected;
    for (const char16_t *feed : GetParam().feeds)
        expected.append(u"https://www.example.com/news/"_s + QString::fromUtf16(feed));
    const QUrl page(u"https://www.example.com/news/today.html"_s);
    EXPECT_EQ(texts(FeedDiscovery::feedURLs(QString::fromUtf16(GetParam().html), page)), expected);
}

// "<link rss a>" is an RSS link to "a", "<link atom a>" an Atom one.
#define RSS(href) u"<link rel=alternate type=application/rss+xml href=" href u">"
// The argument has to be a string literal, since adjacent literals are joined into one UTF-16
// text. The attributes are unquoted so that a link can stand inside the quoted script strings
// below without ending them; the address must therefore hold no space or closing bracket.
#define ATOM(href) u"<link rel=alternate type=application/atom+xml href=" href u">"

// Several rows hide an RSS link and show an Atom one. RSS ranks before Atom, so a hidden link that
// leaked would head the list. If the base inside a comment were read, feed.xml would move to the
// old host. A slash doesn't close a script: after the self-closing form, in.xml is still script
// text, and hiding lasts until the end tag, which may itself carry a space or a slash. In the last
// row the comment opener is text in a script; taken as a real one it would swallow a.xml, since
// nothing closes it.
INSTANTIATE_TEST_SUITE_P(
    Table, HiddenMarkupTest,
    testing::Values(
        HiddenCase{u"<!-- " RSS("old.xml") u" -->" ATOM("new.xml"), {u"new.xml"}},
        HiddenCase{u"<!-- <base href=\"https://old.example.com/\"> -->" RSS("feed.xml"), {u"feed.xml"}},
        HiddenCase{u"<script>document.write('" RSS("js.xml") u"');</script>" ATOM("real.xml"), {u"real.xml"}},
        HiddenCase{u"<SCRIPT type=\"text/javascript\">var b = \"<base href='/js/'>\";</SCRIPT >" RSS("feed.xml"),
                   {u"feed.xml"}},
        HiddenCase{u"<style>/* " RSS("css.xml") u" */</style>" ATOM("real.xml"), {u"real.xml"}},
        // "--!>" closes a comment; "<!-->" and "<!--->" are empty ones.
        HiddenCase{u"<!-- old --!>" RSS("a.xml"), {u"a.xml"}},
        HiddenCase{u"<!-->" RSS("a.xml") u"<!--->" RSS("b.xml") u"<!---->" RSS("c.xml"),
                   {u"a.xml", u"b.xml", u"c.xml"}},
        // Unclosed, a comment or script runs to the end of the page.
        HiddenCase{RSS("a.xml") u"<!-- " RSS("b.xml"), {u"a.xml"}},
        HiddenCase{RSS("a.xml") u"<script>var a;" RSS("b.xml"), {u"a.xml"}},
        // Only the element's own end tag ends its text; "<scripts>" is no script.
        HiddenCase{u"<script>x = \"</scripts>" RSS("in.xml") u"\";</script>" RSS("out.xml"), {u"out.xml"}},
        HiddenCase{u"<scripts>" RSS("a.xml") u"</scripts><styles>" RSS("b.xml"), {u"a.xml", u"b.xml"}},
        HiddenCase{u"<script/>" RSS("in.xml") u"</script/>" RSS("out.xml"), {u"out.xml"}},
        // Conditional comments: the hidden kind is a comment, the revealed kind is not.
        HiddenCase{u"<!--[if lt IE 9]>" RSS("ie.xml") u"<![endif]--><![if !IE]>" RSS("all.xml") u"<![endif]>",
                   {u"all.xml"}},
        HiddenCase{u"<!DOCTYPE html><?xml-stylesheet href=\"s.css\"?><script>var c = \"<!--\";</script>" RSS("a.xml"),
                   {u"a.xml"}}),
    [](const testing::TestParamInfo<HiddenCase> &param) { return "case" + std::to_string(param.index); });

#undef RSS
#undef ATOM

// Input that is cut off has to end quietly: no text at all, a tag that stops after its name, and
// an attribute whose value never comes. The last call also passes an invalid page address, so
// there is nothing to resolve against.
TEST(FeedDiscovery, NoFeedsInNoPage)
{
    EXPECT_TRUE(FeedDiscovery::feedURLs(u"", QUrl(u"https://example.com/"_s)).isEmpty());
    EXPECT_TRUE(FeedDiscovery::feedURLs(u"<link", QUrl(u"https://example.com/"_s)).isEmpty());
    EXPECT_TRUE(FeedDiscovery::feedURLs(u"<link rel=alternate type=application/rss+xml href=", QUrl()).isEmpty());
}

// Tags and attributes

TEST(FeedDiscovery, CutsLinkTags)
{
    // The tags come back as views, which own no text, so html is a named string that outlives
    // them.
    const QString html = u"<p><LINK a=1><link b=2/>text<Link c=3"_s;
    const QList<QStringView> tags = FeedDiscovery::linkTags(html);
    // Stops before the indexing below if a tag is missing. The third tag has no closing bracket
    // and runs to the end of the text.
    ASSERT_EQ(tags.size(), 3);
    EXPECT_EQ(tags[0], u"<LINK a=1>");
    EXPECT_EQ(tags[1], u"<link b=2/>");
    EXPECT_EQ(tags[2], u"<Link c=3");
}

// One tag carries each form of attribute: unquoted, in single or double quotes, with an empty
// value, and a name alone. Names are stored in lower case, so REL and the later rel share one key.
TEST(FeedDiscovery, ReadsAttributes)
{
    const auto attrs = FeedDiscovery::attributes(
        u"<link\tREL=\"Alternate\" type='a/b' href=/x?a=1&amp;b=2 bare title=\"A &quot;B&quot;\" rel=feed x= >");
    EXPECT_EQ(attrs.value(u"rel"_s), u"feed"_s); // the later one wins
    EXPECT_EQ(attrs.value(u"type"_s), u"a/b"_s);
    EXPECT_EQ(attrs.value(u"href"_s), u"/x?a=1&b=2"_s);
    EXPECT_EQ(attrs.value(u"title"_s), u"A \"B\""_s);
    // value() gives an empty string for a missing key as well. The count of 5 below is what shows
    // that x was stored, next to rel, type, href and title.
    EXPECT_EQ(attrs.value(u"x"_s), u""_s);
    EXPECT_FALSE(attrs.contains(u"bare"_s));
    EXPECT_EQ(attrs.size(), 5);

    // A quote left open takes the rest of the text as the value.
    EXPECT_EQ(FeedDiscovery::attributes(u"<link href=\"/open").value(u"href"_s), u"/open"_s);
    EXPECT_TRUE(FeedDiscovery::attributes(u"<link/>").isEmpty());
    EXPECT_TRUE(FeedDiscovery::attributes(u"").isEmpty());
}

// Text produced by a replacement is not scanned again: a doubly escaped amp or lt comes out singly
// escaped, and a hex 26 followed by "#38;" leaves a numeric reference in the result. AMP in
// capitals is a known name, Amp is not. The number zero, an unknown name and a name without its
// semicolon are kept as written.
TEST(FeedDiscovery, DecodesReferencesInOnePass)
{
    EXPECT_EQ(FeedDiscovery::decodeReferences(u"&amp;amp; &amp;lt; &#38;amp; &#x26;#38; &AMP; &Amp; a&nbsp;b"),
              u"&amp; &lt; &amp; &#38; & &Amp; a b"_s);
    EXPECT_EQ(FeedDiscovery::decodeReferences(u"&copy; &#169; &#x2014;&#X1F600; AT&T &bogus; &#0; &amp"),
              u"\u00A9 \u00A9 \u2014\U0001F600 AT&T &bogus; &#0; &amp"_s);
    // Titles decode "&amp;" first, addresses do not.
    const QString html =
        u"<title>Q&amp;amp;A</title><link rel=alternate type=application/rss+xml href=/f?q=Q&amp;amp;A>"_s;
    // The same twice-escaped ampersand ends as the plain sign in the title but keeps one layer in
    // the address. value_or turns a missing title into an empty string, so the check fails without
    // dereferencing nothing.
    EXPECT_EQ(FeedDiscovery::pageTitle(html).value_or(QString()), u"Q&A"_s);
    EXPECT_EQ(texts(FeedDiscovery::feedURLs(html, QUrl(u"https://example.com/"_s))),
              QStringList{u"https://example.com/f?q=Q&amp;A"_s});
}

// Unlike decodeReferences, this replaces the amp reference first and then decodes what the result
// spells. A doubly escaped less-than sign is singly escaped after the first step and plain after
// the second. Amp in mixed case is accepted here too.
TEST(FeedDiscovery, DecodesEveryReference)
{
    EXPECT_EQ(FeedDiscovery::decodeEntities(u"&AMP; &quot;q&QUOT; &#39;s &apos;t &lt;b&gt; it&#8217;s a&nbsp;b"_s),
              u"& \"q\" 's 't <b> it\u2019s a b"_s);
    // "&amp;" goes first, so a doubly escaped sign ends as the plain character.
    EXPECT_EQ(FeedDiscovery::decodeEntities(u"&amp;lt;3 &amp;amp; &Amp;#8211;"_s), u"<3 & \u2013"_s);
    // Case picks the letter: eacute and Eacute give the small and the capital form. A hex
    // reference may use x or X, and 1F600 needs more than 16 bits, so it becomes a surrogate pair.
    // The check after this one holds the bounds: D800 is a surrogate and 110000 is one past the
    // last code point, 10FFFF, so both stay as text.
    EXPECT_EQ(FeedDiscovery::decodeEntities(u"&copy; &#169; &hellip; &#8211; &#x2014;&#X1F600; &eacute;&Eacute;"_s),
              u"\u00A9 \u00A9 \u2026 \u2013 \u2014\U0001F600 \u00E9\u00C9"_s);
    // What is no complete reference to a known name or a character stays as written.
    EXPECT_EQ(FeedDiscovery::decodeEntities(u"AT&T &bogus; &COPYx; &#0; &#xD800; &#x110000; &#12a; &#x; &; &amp"_s),
              u"AT&T &bogus; &COPYx; &#0; &#xD800; &#x110000; &#12a; &#x; &; &amp"_s);
}

// Titles and names

struct TitleCase
{
    const char16_t *html;
    const char16_t *title; // null for none
};

void PrintTo(const TitleCase &c, std::ostream *os)
{
    *os << '"' << fromUtf16(c.html).toStdString() << '"';
}

class PageTitleTest : public testing::TestWithParam<TitleCase>
{ };

// A page without a usable title has to give nullopt and not an empty string, so the two outcomes
// are checked apart.
TEST_P(PageTitleTest, ReadsTheFirstTitle)
{
    const auto title = FeedDiscovery::pageTitle(fromUtf16(GetParam().html));
    if (!GetParam().title)
        EXPECT_FALSE(title) << title->toStdString();
    else
        EXPECT_EQ(title, std::optional(fromUtf16(GetParam().title)));
}

// A line break or tab inside a title becomes one space and runs aren't collapsed: the break and
// two spaces between "Two" and "lines" give three spaces. Ends are trimmed, and a title that is
// empty after the clean-up counts as none. Dropping the escape character leaves the rest of its
// sequence, hence "[1m" in a result. Cleaning comes after decoding, so a numeric 27 vanishes and a
// hex 9 is a space. The literal with the lone surrogate is split before B, which the hex escape
// would otherwise take as another digit.
INSTANTIATE_TEST_SUITE_P(
    Table, PageTitleTest,
    testing::Values(TitleCase{u"<head><title>Plain</title><title>Second</title>", u"Plain"},
                    TitleCase{u"<TITLE lang=\"en\">\n  Two\n  lines\n</Title>", u"Two   lines"},
                    TitleCase{u"<title>Tom&#39;s &amp; Jerry&#8217;s</title>", u"Tom's & Jerry\u2019s"},
                    TitleCase{u"<title>Blog &#8211; News &mdash; &#x201C;Daily&#x201D;</title>",
                              u"Blog \u2013 News \u2014 \u201CDaily\u201D"},
                    // A reference to a control character is dropped or made a space like the character.
                    TitleCase{u"<title>A&#27;B&#x9;C&#xFFFF;</title>", u"AB C"},
                    TitleCase{u"<title> \n </title>", nullptr}, TitleCase{u"<title>No end", nullptr},
                    // Control characters: white space ones become spaces, the others go.
                    TitleCase{u"<title>\r\nHarbour\x1B[1m Post\x07\tDaily\u009B\x7F\r\n</title>",
                              u"Harbour[1m Post Daily"},
                    TitleCase{u"<title>\x1B\x07</title>", nullptr},
                    TitleCase{u"<title>A\uFFFE\xD800"
                              u"B\U0001F600</title>",
                              u"AB\U0001F600"},
                    // A title in a comment or a script is no part of the page.
                    TitleCase{u"<!-- <title>Old</title> --><script>t = '<title>Script</title>'</script>"
                              u"<title>Real</title>",
                              u"Real"},
                    TitleCase{u"<title", nullptr}, TitleCase{u"<html></html>", nullptr}, TitleCase{u"", nullptr}),
    [](const testing::TestParamInfo<TitleCase> &param) { return "case" + std::to_string(param.index); });

TEST(FeedDiscovery, TitlesOfTheFixturePages)
{
    // The optional is compared with the string directly, so a page without a title fails the check
    // and is never dereferenced.
    EXPECT_EQ(FeedDiscovery::pageTitle(pageFixture("head_links.html")), u"Markets & Money - Example News"_s);
    EXPECT_EQ(FeedDiscovery::pageTitle(pageFixture("body_links.html")), u"Example   Weekly"_s);
    EXPECT_EQ(FeedDiscovery::pageTitle(pageFixture("malformed.html")), u"Tom's \"Blog\" <3"_s);
}

struct HostCase
{
    const char16_t *url;
    const char16_t *name;
    // Empty by default, for rows in which no typed text is to influence the name.
    const char16_t *typed = u"";
};

void PrintTo(const HostCase &c, std::ostream *os)
{
    *os << fromUtf16(c.url).toStdString();
}

class NameFromHostTest : public testing::TestWithParam<HostCase>
{ };

TEST_P(NameFromHostTest, UsesTheFirstLabel)
{
    EXPECT_EQ(FeedDiscovery::nameFromHost(QUrl(fromUtf16(GetParam().url)), fromUtf16(GetParam().typed)),
              fromUtf16(GetParam().name));
}

// A leading www is skipped whatever its case, the next label is taken, and its first letter
// becomes a capital. An address with no host gives "News", while a host of nothing but www gives
// an empty name. Typed text only supplies the capitals: its host must equal the address's host
// once case and a leading www are set aside, and its scheme, user, port, path and query don't
// count. Typing the parent domain of a feeds host is no match, so that name stays "Feeds".
INSTANTIATE_TEST_SUITE_P(
    Table, NameFromHostTest,
    testing::Values(
        HostCase{u"https://www.reuters.com/business", u"Reuters"}, HostCase{u"https://WWW.Example.org", u"Example"},
        HostCase{u"https://feeds.bbci.co.uk/news", u"Feeds"}, HostCase{u"https://theguardian.com", u"Theguardian"},
        HostCase{u"https://www.", u""}, HostCase{u"feeds/rss.xml", u"News"}, HostCase{u"", u"News"},
        // The letters as typed, when the typed text names the same host.
        HostCase{u"https://theguardian.com", u"TheGuardian", u"TheGuardian.com"},
        HostCase{u"https://www.theguardian.com/x", u"TheGuardian", u" feed://user@WWW.TheGuardian.com:8443/X?a#b"},
        HostCase{u"https://dailykos.com/rss", u"DailyKos", u"https://www.DailyKos.com"},
        HostCase{u"https://feeds.example.com/rss", u"Feeds", u"Example.com"},
        HostCase{u"https://example.com", u"Example", u"not an address"}),
    [](const testing::TestParamInfo<HostCase> &param) { return "case" + std::to_string(param.index); });

struct SiteCase
{
    const char16_t *title; // null for no title
    const char16_t *url;
    const char16_t *name;
};

// fromUtf16 maps a null title to an empty one, so a row without a title can be printed as well.
void PrintTo(const SiteCase &c, std::ostream *os)
{
    *os << '"' << fromUtf16(c.title).toStdString() << "\" " << fromUtf16(c.url).toStdString();
}

class SiteNameTest : public testing::TestWithParam<SiteCase>
{ };

TEST_P(SiteNameTest, PicksThePieceNamingTheSite)
{
    // A null pointer becomes nullopt and not an empty string, so the first two rows test no title
    // and an empty title separately; both fall back to the host's name.
    const std::optional<QString> title =
        GetParam().title ? std::optional(QString::fromUtf16(GetParam().title)) : std::nullopt;
    EXPECT_EQ(FeedDiscovery::siteName(title, QUrl(fromUtf16(GetParam().url))), fromUtf16(GetParam().name));
}

// A title is split at signs such as the bar, dashes and the middle dot, and the piece that fits
// the host's label wins, with spaces and case ignored: "Example News" fits examplenews. If no
// piece fits, the host names the site. A title in one piece is trimmed and kept when short: the
// row of 40 accented letters, 80 bytes in UTF-8, passes, and the one of 60 characters doesn't. A
// title of nothing but separators comes back unchanged, outer spaces included.
INSTANTIATE_TEST_SUITE_P(
    Table, SiteNameTest,
    testing::Values(
        SiteCase{nullptr, u"https://www.reuters.com", u"Reuters"},
        SiteCase{u"", u"https://www.reuters.com", u"Reuters"},
        SiteCase{u"Markets rally on rate hopes | The Guardian", u"https://www.theguardian.com/x", u"The Guardian"},
        SiteCase{u"Business News \u2014 Coin Desk \u00BB Home", u"https://www.coindesk.com", u"Coin Desk"},
        SiteCase{u"Home \u00B7 Something Else", u"https://www.coindesk.com", u"Coindesk"},
        SiteCase{u"  Just one piece  ", u"https://example.com", u"Just one piece"},
        SiteCase{u"A single piece that is far too long to be a site name at all", u"https://example.com", u"Example"},
        SiteCase{u"\u00E9\u00E9\u00E9\u00E9\u00E9\u00E9\u00E9\u00E9\u00E9\u00E9"
                 u"\u00E9\u00E9\u00E9\u00E9\u00E9\u00E9\u00E9\u00E9\u00E9\u00E9"
                 u"\u00E9\u00E9\u00E9\u00E9\u00E9\u00E9\u00E9\u00E9\u00E9\u00E9"
                 u"\u00E9\u00E9\u00E9\u00E9\u00E9\u00E9\u00E9\u00E9\u00E9\u00E9",
                 u"https://example.com",
                 u"\u00E9\u00E9\u00E9\u00E9\u00E9\u00E9\u00E9\u00E9\u00E9\u00E9"
                 u"\u00E9\u00E9\u00E9\u00E9\u00E9\u00E9\u00E9\u00E9\u00E9\u00E9"
                 u"\u00E9\u00E9\u00E9\u00E9\u00E9\u00E9\u00E9\u00E9\u00E9\u00E9"
                 u"\u00E9\u00E9\u00E9\u00E9\u00E9\u00E9\u00E9\u00E9\u00E9\u00E9"},
        SiteCase{u" - | : ", u"https://example.com", u" - | : "},
        SiteCase{u"Dupes | Dupes Site", u"https://dupes.example.com/", u"Dupes"},
        SiteCase{u"Markets & Money - Example News", u"https://www.examplenews.com/", u"Example News"}),
    [](const testing::TestParamInfo<SiteCase> &param) { return "case" + std::to_string(param.index); });

} // namespace
