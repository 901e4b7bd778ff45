// Feeds arbitrary bytes to the feed reader as a downloaded body, with a cap taken from the
// first byte. Whatever it returns must respect the cap, carry non-empty titles on one line
// (trimmed, no run of white space) with nothing unprintable in them (no control character, no
// U+FFFE or U+FFFF, no lone surrogate), the channel's name and address, and a valid instant; the
// date reader and the title reducer must take any text; mending bare ampersands must be done
// in one pass, and item starts must point at start tags. Anything else is a bug, reported by
// aborting.
#include "core/data/breaking_rules.h"
#include "core/data/feeds/feed_bytes.h"
#include "core/data/feeds/feed_client.h"
#include "core/data/feeds/feed_dates.h"
#include "core/data/feeds/title_text.h"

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

bool isOneLine(const QString &text)
{
    if (text.isEmpty())
        return true;
    if (text.front().isSpace() || text.back().isSpace())
        return false;
    for (qsizetype i = 0; i < text.size(); ++i)
        if (text[i].isSpace() && (text[i] != u' ' || text[i + 1] == u' '))
            return false;
    return true;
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
        if (item.title.isEmpty() || !isOneLine(item.title))
            fail("an item's title is empty or not one clean line");
        if (TitleText::printable(item.title) != item.title)
            fail("an item's title holds a character no line shows");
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
    for (const auto markup : {TitleText::Markup::Text, TitleText::Markup::Html, TitleText::Markup::LooseHtml}) {
        const QString reduced = TitleText::reduce(text, markup);
        if (!isOneLine(reduced))
            fail("a reduced title is not one clean line");
        if (TitleText::printable(reduced) != reduced)
            fail("a reduced title holds a character no line shows");
    }
    const QString printable = TitleText::printable(text);
    if (printable.size() > text.size() || TitleText::printable(printable) != printable)
        fail("printable text grew or still holds a character no line shows");

    const QByteArray mended = FeedBytes::escapeBareAmpersands(body);
    if (FeedBytes::escapeBareAmpersands(mended) != mended)
        fail("mending bare ampersands left some");
    qsizetype previous = -1;
    for (const qsizetype start : FeedBytes::itemStarts(body)) {
        if (start <= previous || body[start] != '<')
            fail("an item start is out of order or no tag");
        previous = start;
    }
    return 0;
}
