#pragma once

#include "core/data/http.h"
#include "core/data/news_item.h"
#include "core/models/news_feed.h"

#include <QCoro/QCoroTask>
#include <QList>

#include <QStringList>

#include <chrono>
#include <functional>
#include <optional>
#include <stop_token>

// Turns news channels into one list of headlines, newest first. Stateless; never fails:
// a channel that cannot be reached or read contributes nothing and the others still count.
namespace RSSClient {

// At most this many channels are fetched per call, all at once.
inline constexpr qsizetype maxChannels = 40;
// A feed body is read up to this many bytes and what was read is parsed, so up to 40 hostile
// servers cannot exhaust memory.
inline constexpr qint64 maxBodyBytes = 3'000'000;
// Idle time after which a channel's request is given up.
inline constexpr std::chrono::milliseconds timeout{6'000};
// The longest one channel's request may take however busy its connection is: a server that
// trickles a byte now and then never trips the idle timeout.
inline constexpr std::chrono::milliseconds deadline{15'000};
inline constexpr char userAgent[] = "Mozilla/5.0 (Macintosh) Fennerwhisk/1.0";

// How a caller follows a fetch while it runs, and ends it early.
struct Progress
{
    // Called each time a channel has answered with items: every item that has arrived so far,
    // merged like fetch's result, and the addresses of the channels still awaited.
    std::function<void(const QList<NewsItem> &items, const QStringList &awaited)> onAnswer;
    // Once a stop is requested (on the fetching thread), the channels still awaited are
    // abandoned and give nothing; fetch then returns what has arrived.
    std::stop_token stop;
};

// Every item of the first 40 channels (at most perFeedCap each, in document order), merged in
// the order the channels answer, then stably sorted by time, newest first; at most totalCap.
// An empty list returns at once without any request.
QCoro::Task<QList<NewsItem>> fetch(QList<NewsFeed> feeds, int perFeedCap, int totalCap, Progress progress = {});

// `items` stably sorted by time, newest first, and cut to totalCap: the order fetch hands out.
QList<NewsItem> newestFirst(QList<NewsItem> items, int totalCap);

// The date reader the parser uses (see FeedDates).
QDateTime parseDate(QStringView text);

// The pieces of one channel's fetch, for tests and the fuzzer.

// The GET for a channel, or nothing when its address does not parse or is not http(s).
std::optional<Http::Request> requestFor(const NewsFeed &feed);

// The name a channel's headlines are shown under: its name without surrounding spaces and
// tabs; if that is empty, the host of its address (a leading "www." stays); without a host,
// "News".
QString displayName(const NewsFeed &feed);

// The items of one downloaded body: its first maxBodyBytes parsed for at most cap items.
QList<NewsItem> itemsFromBody(const QByteArray &body, const NewsFeed &feed, int cap);

} // namespace RSSClient
