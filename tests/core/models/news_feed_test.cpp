// News channels: the defaults a new installation starts with and the stored form.
#include "core/models/news_feed.h"

#include "qt_printers.h"

#include <QSet>
#include <QUrl>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// The address is kept in two parts so that the host can also be compared with what QUrl parses
// from the whole. Plain UTF-16 literals allow the table to be constexpr; the QStrings are made in
// the test.
struct DefaultFeed
{
    const char16_t *name;
    const char16_t *host;
    const char16_t *pathAndQuery;
};

// The order matters: each row is compared with the default feed at the same index.
constexpr DefaultFeed defaultFeeds[] = {
    {u"Reuters", u"news.google.com", u"/rss/search?q=when:1d+source:Reuters+business&hl=en-US&gl=US&ceid=US:en"},
    {u"BBC Business", u"feeds.bbci.co.uk", u"/news/business/rss.xml"},
    {u"BBC World", u"feeds.bbci.co.uk", u"/news/world/rss.xml"},
    {u"MarketWatch", u"feeds.content.dowjones.io", u"/public/rss/mw_topstories"},
    {u"CNBC", u"search.cnbc.com", u"/rs/search/combinedcms/view.xml?partnerId=wrss01&id=100003114"},
    {u"WSJ Markets", u"feeds.a.dj.com", u"/rss/RSSMarketsMain.xml"},
    {u"NYT Business", u"rss.nytimes.com", u"/services/xml/rss/nyt/Business.xml"},
    {u"Guardian Business", u"www.theguardian.com", u"/business/rss"},
    {u"CoinDesk", u"www.coindesk.com", u"/arc/outboundfeeds/rss/"},
};

class DefaultNewsFeeds : public testing::TestWithParam<int>
{ };

TEST_P(DefaultNewsFeeds, RowHasTheOutletsPublicFeedAddress)
{
    const int row = GetParam();
    const DefaultFeed &expected = defaultFeeds[row];
    // Checked before at(row), which must not be called with an index beyond the list.
    ASSERT_EQ(DEFAULT_NEWS_FEEDS().size(), 9);
    const NewsFeed &feed = DEFAULT_NEWS_FEEDS().at(row);
    EXPECT_EQ(feed.name, QString::fromUtf16(expected.name));
    EXPECT_EQ(feed.url, u"https://"_s + QString::fromUtf16(expected.host) + QString::fromUtf16(expected.pathAndQuery));
    EXPECT_FALSE(feed.isBreakingSource);
    // Strict mode reports malformed addresses as invalid, where the tolerant default would try to
    // repair them.
    const QUrl url(feed.url, QUrl::StrictMode);
    EXPECT_TRUE(url.isValid());
    EXPECT_EQ(url.scheme(), u"https"_s);
    EXPECT_EQ(url.host(), QString::fromUtf16(expected.host));
}

// Range leaves out its end, so the rows are 0 to 8. A new default feed needs a new table row, this
// bound and the size check raised together.
INSTANTIATE_TEST_SUITE_P(Rows, DefaultNewsFeeds, testing::Range(0, 9));

// Two feeds with one address share an id even under different names, while equality also compares
// the name and the breaking flag.
TEST(NewsFeed, IdentityIsTheAddressEqualityEveryField)
{
    const NewsFeed a{u"BBC"_s, u"https://feeds.bbci.co.uk/news/rss.xml"_s};
    const NewsFeed b{u"BBC News"_s, u"https://feeds.bbci.co.uk/news/rss.xml"_s};
    EXPECT_EQ(a.id(), b.id());
    EXPECT_NE(a, b);
    EXPECT_NE(a, (NewsFeed{a.name, a.url, true}));
    // Equal feeds must hash alike, or a QSet could hold the same feed twice.
    EXPECT_EQ(qHash(a), qHash(NewsFeed(a)));
    // The repeated a is dropped, but b stays because its name differs: two remain, although the
    // ids are the same.
    EXPECT_EQ(QSet<NewsFeed>({a, b, a}).size(), 2);
}

TEST(NewsFeedJson, WritesAllThreeKeysSorted)
{
    EXPECT_EQ(
        Prefs::Json::encodeText(DEFAULT_NEWS_FEEDS().first()),
        uR"({"isBreakingSource":false,"name":"Reuters","url":"https://news.google.com/rss/search?q=when:1d+source:Reuters+business&hl=en-US&gl=US&ceid=US:en"})"_s);
    // The quotation marks in the name have to be escaped when written and restored when read.
    const NewsFeed breaking{u"Wire \"Flash\""_s, u"https://example.com/feed"_s, true};
    EXPECT_EQ(Prefs::Json::decodeText<NewsFeed>(*Prefs::Json::encodeText(breaking)), breaking);
}

struct FeedText
{
    const char16_t *json;
    // Empty when the text is to be refused as a whole.
    std::optional<NewsFeed> feed;
};

class NewsFeedDecode : public testing::TestWithParam<FeedText>
{ };

// A missing or null flag reads as false. A flag of the wrong type isn't replaced by false but
// rejects the feed, just as a missing or mistyped name or address does.
TEST_P(NewsFeedDecode, IsLenientOnlyAboutTheBreakingFlag)
{
    EXPECT_EQ(Prefs::Json::decodeText<NewsFeed>(QString::fromUtf16(GetParam().json)), GetParam().feed);
}

// Unknown keys such as "extra" are ignored. The number 1 doesn't pass for true, and the last text
// is refused because its closing brace is missing.
INSTANTIATE_TEST_SUITE_P(
    Table, NewsFeedDecode,
    testing::Values(FeedText{uR"({"name":"A","url":"u"})", NewsFeed{u"A"_s, u"u"_s, false}},
                    FeedText{uR"({"name":"A","url":"u","isBreakingSource":null})", NewsFeed{u"A"_s, u"u"_s, false}},
                    FeedText{uR"({"name":"A","url":"u","isBreakingSource":true,"extra":[1]})",
                             NewsFeed{u"A"_s, u"u"_s, true}},
                    // Text written with escaped slashes, as other JSON writers do, reads the same.
                    FeedText{uR"({"name":"A","url":"https:\/\/a.example\/rss"})",
                             NewsFeed{u"A"_s, u"https://a.example/rss"_s, false}},
                    FeedText{uR"({"name":"A"})", std::nullopt}, FeedText{uR"({"url":"u"})", std::nullopt},
                    FeedText{uR"({"name":"A","url":null})", std::nullopt},
                    FeedText{uR"({"name":1,"url":"u"})", std::nullopt},
                    FeedText{uR"({"name":"A","url":"u","isBreakingSource":"yes"})", std::nullopt},
                    FeedText{uR"({"name":"A","url":"u","isBreakingSource":1})", std::nullopt},
                    FeedText{uR"(["A","u"])", std::nullopt}, FeedText{uR"({"name":"A","url":"u")", std::nullopt}));

} // namespace
