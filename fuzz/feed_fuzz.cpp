// Feeds arbitrary bytes to the feed reader as a downloaded body, with a cap taken from the
// first byte. Whatever it returns must respect the cap, carry trimmed non-empty titles, the
// channel's name and address, and a valid instant; the date reader must take any text. Anything
// else is a bug, reported by aborting.
#include "core/data/breaking_rules.h"
#include "core/data/feed_client.h"
#include "core/data/feed_dates.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

using namespace Qt::StringLiterals;

namespace {

[[noreturn]] void fail(const char *what)
{
    std::fprintf(stderr, "feed: %s\n", what);
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const int cap = size > 0 ? int(data[0] % 50) - 5 : 40; // -5 … 44: caps below one included
    const QByteArray body = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    const NewsFeed feed{u"Fuzz"_s, u"https://fuzz.example.com/rss"_s};

    const QList<NewsItem> items = RSSClient::itemsFromBody(body, feed, cap);
    if (items.size() > std::max(cap, 1))
        fail("more items than the cap");
    for (const NewsItem &item : items) {
        if (item.title.isEmpty() || item.title.trimmed() != item.title)
            fail("an item's title is empty or untrimmed");
        if (item.source != feed.name || item.feedURL != feed.url)
            fail("an item does not name its channel");
        if (!item.ts.isValid() || item.ts.timeSpec() != Qt::UTC)
            fail("an item's time is not a valid instant");
        (void)BreakingRules::isBreaking(item.title, false, BreakingRules::defaultKeywords());
    }

    const QString text = QString::fromUtf8(body.first(std::min<qsizetype>(body.size(), 200)));
    const QDateTime date = FeedDates::parse(text);
    if (!date.isValid() || date.timeSpec() != Qt::UTC)
        fail("the date reader gave no valid instant");
    return 0;
}
