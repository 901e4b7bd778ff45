#pragma once

#include "core/data/http.h"
#include "core/data/news_item.h"
#include "core/models/news_feed.h"

#include <QCoro/QCoroTask>
#include <QList>

#include <chrono>
#include <optional>

// Turns news channels into one list of headlines, newest first. Stateless; never fails:
// a channel that cannot be reached or read contributes nothing and the others still count.
namespace RSSClient {

// At most this many channels are fetched per call, all at once.
inline constexpr qsizetype maxChannels = 40;
// A feed body is read up to this many bytes and what was read is parsed, so up to 40 hostile
// servers cannot exhaust memory.
inline constexpr qint64 maxBodyBytes = 3'000'000;
inline constexpr std::chrono::milliseconds timeout{6'000};
inline constexpr char userAgent[] = "Mozilla/5.0 (Macintosh) Fennerwhisk/1.0";

// Every item of the first 40 channels (at most perFeedCap each, in document order), merged in
// the order the channels answer, then stably sorted by time, newest first; at most totalCap.
// An empty list returns at once without any request.
QCoro::Task<QList<NewsItem>> fetch(QList<NewsFeed> feeds, int perFeedCap, int totalCap);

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
