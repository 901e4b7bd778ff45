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

// What the children of one fetch share. Each adds its channel's items the moment they arrive,
// so the merged list follows the order in which the channels answered.
struct Gathered
{
    QList<NewsItem> items;
    QStringList awaited; // the address of every channel still out, once per channel
    RSSClient::Progress progress;
    int totalCap = 0;
};

QCoro::Task<QList<NewsItem>> fetchOne(NewsFeed feed, int cap, std::stop_token stop)
{
    std::optional<Http::Request> request = RSSClient::requestFor(feed);
    if (!request)
        co_return QList<NewsItem>{};
    request->stop = std::move(stop);
    // The status is not looked at: whatever body came back is parsed (an error page simply
    // holds no items).
    const std::optional<Http::Response> response = co_await Http::fetch(std::move(*request));
    if (!response)
        co_return QList<NewsItem>{};
    co_return RSSClient::itemsFromBody(response->body, feed, cap);
}

QCoro::Task<void> fetchInto(NewsFeed feed, int cap, std::shared_ptr<Gathered> gathered)
{
    const QList<NewsItem> items = co_await fetchOne(feed, cap, gathered->progress.stop);
    gathered->items.append(items);
    gathered->awaited.removeOne(feed.url);
    if (!items.isEmpty() && gathered->progress.onAnswer)
        gathered->progress.onAnswer(RSSClient::newestFirst(gathered->items, gathered->totalCap), gathered->awaited);
}

} // namespace

QCoro::Task<QList<NewsItem>> RSSClient::fetch(QList<NewsFeed> feeds, int perFeedCap, int totalCap, Progress progress)
{
    if (feeds.size() > maxChannels)
        feeds.resize(maxChannels);
    if (feeds.isEmpty())
        co_return QList<NewsItem>{};

    // Shared with the children; this frame waits for all of them.
    const auto gathered = std::make_shared<Gathered>();
    gathered->progress = std::move(progress);
    gathered->totalCap = totalCap;
    for (const NewsFeed &feed : std::as_const(feeds))
        gathered->awaited.append(feed.url);
    std::vector<QCoro::Task<void>> children;
    children.reserve(std::size_t(feeds.size()));
    for (const NewsFeed &feed : std::as_const(feeds))
        children.push_back(fetchInto(feed, perFeedCap, gathered));
    for (std::size_t i = 0; i < children.size(); ++i)
        co_await children[i];

    co_return newestFirst(std::move(gathered->items), totalCap);
}

QList<NewsItem> RSSClient::newestFirst(QList<NewsItem> items, int totalCap)
{
    std::stable_sort(items.begin(), items.end(), [](const NewsItem &a, const NewsItem &b) { return a.ts > b.ts; });
    if (items.size() > totalCap)
        items.resize(std::max(totalCap, 0));
    return items;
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
    request.deadline = deadline;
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
