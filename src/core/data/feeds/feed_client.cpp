#include "core/data/feeds/feed_client.h"

#include "core/data/feeds/feed_dates.h"
#include "core/data/feeds/feed_parser.h"
#include "core/data/link_policy.h"

#include <QUrl>

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

QCoro::Task<QList<NewsItem>> fetchOne(NewsFeed feed, int cap)
{
    std::optional<Http::Request> request = RSSClient::requestFor(feed);
    if (!request)
        co_return QList<NewsItem>{};
    // The status is not looked at: whatever body came back is parsed (an error page simply
    // holds no items).
    const std::optional<Http::Response> response = co_await Http::fetch(std::move(*request));
    if (!response)
        co_return QList<NewsItem>{};
    co_return RSSClient::itemsFromBody(response->body, feed, cap);
}

// One child of fetch: appends its channel's items the moment they arrive, so the merged list
// follows the order in which the channels answered.
QCoro::Task<void> fetchInto(NewsFeed feed, int cap, std::shared_ptr<QList<NewsItem>> merged)
{
    const QList<NewsItem> items = co_await fetchOne(std::move(feed), cap);
    merged->append(items);
}

} // namespace

QCoro::Task<QList<NewsItem>> RSSClient::fetch(QList<NewsFeed> feeds, int perFeedCap, int totalCap)
{
    if (feeds.size() > maxChannels)
        feeds.resize(maxChannels);
    if (feeds.isEmpty())
        co_return QList<NewsItem>{};

    // Shared with the children: each writes into it when it finishes, and this frame waits for
    // all of them, so none outlives the list.
    const auto merged = std::make_shared<QList<NewsItem>>();
    std::vector<QCoro::Task<void>> children;
    children.reserve(std::size_t(feeds.size()));
    for (const NewsFeed &feed : std::as_const(feeds))
        children.push_back(fetchInto(feed, perFeedCap, merged));
    for (std::size_t i = 0; i < children.size(); ++i)
        co_await children[i];

    QList<NewsItem> items = std::move(*merged);
    std::stable_sort(items.begin(), items.end(), [](const NewsItem &a, const NewsItem &b) { return a.ts > b.ts; });
    if (items.size() > totalCap)
        items.resize(std::max(totalCap, 0));
    co_return items;
}

QDateTime RSSClient::parseDate(QStringView text)
{
    return FeedDates::parse(text);
}

std::optional<Http::Request> RSSClient::requestFor(const NewsFeed &feed)
{
    const QUrl url(feed.url);
    // Feeds are web documents; other schemes (file:, data: …) would read local or inline
    // content into the headlines.
    if (!url.isValid() || !LinkPolicy::mayOpen(url))
        return std::nullopt;
    Http::Request request;
    request.url = url;
    request.userAgent = userAgent;
    request.timeout = timeout;
    request.maxBodyBytes = maxBodyBytes;
    request.overLimit = Http::Request::OverLimit::TruncateBody;
    return request;
}

QString RSSClient::displayName(const NewsFeed &feed)
{
    const QStringView name(feed.name);
    qsizetype begin = 0;
    qsizetype end = name.size();
    const auto isBlank = [](QChar c) { return c == u' ' || c == u'\t'; };
    while (begin < end && isBlank(name[begin]))
        ++begin;
    while (end > begin && isBlank(name[end - 1]))
        --end;
    if (begin < end)
        return name.sliced(begin, end - begin).toString();
    const QString host = QUrl(feed.url).host();
    return host.isEmpty() ? u"News"_s : host;
}

QList<NewsItem> RSSClient::itemsFromBody(const QByteArray &body, const NewsFeed &feed, int cap)
{
    // The network layer already stops at the limit; a body from elsewhere is cut here, without
    // a copy.
    const QByteArray document =
        body.size() > maxBodyBytes ? QByteArray::fromRawData(body.constData(), maxBodyBytes) : body;
    return FeedXMLParser(displayName(feed), cap, feed.url).parse(document);
}
