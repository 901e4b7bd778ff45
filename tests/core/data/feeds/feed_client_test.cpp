/*
 * Runs RSSClient::fetch against test servers and checks how the answers of several channels become
 * one list, newest first. The helpers build the RSS text, serve it and wait for the task to
 * finish. FakeHttpServer gives complete answers and records the requests, while RawTcpServer plays
 * connections that break off or trickle. Each test has servers of its own, so its request counts
 * start at zero and hold only its own traffic.
 */
#include "core/data/feeds/feed_client.h"

#include "fake_http_server.h"
#include "qt_printers.h"
#include "raw_tcp_server.h"
#include "task_result.h"

#include <gtest/gtest.h>

#include <QTest>

#include <stop_token>

using namespace std::chrono_literals;
using namespace Qt::StringLiterals;

namespace {

// An RSS document with one item per (title, date) pair; an empty date leaves it out.
QByteArray rss(const QList<std::pair<QByteArray, QByteArray>> &items)
{
    // Titles are inserted as they are, in the markup and again in the link, so they must not
    // contain characters that XML reserves. An item without a date ends up at the epoch.
    QByteArray xml = "<?xml version=\"1.0\"?><rss version=\"2.0\"><channel><title>Channel</title>";
    for (const auto &[title, date] : items) {
        xml += "<item><title>" + title + "</title><link>https://example.com/" + title + "</link>";
        if (!date.isEmpty())
            xml += "<pubDate>" + date + "</pubDate>";
        xml += "</item>";
    }
    return xml + "</channel></rss>";
}

FakeHttpServer::Reply feedReply(QByteArray body, int status = 200)
{
    return FakeHttpServer::Reply::text(std::move(body), "application/rss+xml", status);
}

QList<NewsItem> fetched(const QList<NewsFeed> &feeds, int perFeedCap = 40, int totalCap = 120)
{
    // Waits up to 10 seconds. A fetch that does not finish is reported here, and the caller goes
    // on with an empty list instead of reading a missing result.
    const auto result = resultOf(RSSClient::fetch(feeds, perFeedCap, totalCap), 10s);
    EXPECT_TRUE(result.has_value()) << "the fetch did not finish";
    return result.value_or(QList<NewsItem>{});
}

QStringList titlesOf(const QList<NewsItem> &items)
{
    QStringList titles;
    for (const NewsItem &item : items)
        titles.append(item.title);
    return titles;
}

NewsFeed channel(const FakeHttpServer &server, const QString &name, const QString &path)
{
    // The path may carry a query, as in "/rss?edition=us".
    return NewsFeed{name, server.url(path).toString()};
}

TEST(RSSClientFetch, NoChannelsNoRequests)
{
    // The task must still finish when there is nothing to wait for, and without a request.
    FakeHttpServer server;
    EXPECT_TRUE(fetched({}).isEmpty());
    EXPECT_TRUE(server.requests().isEmpty());
}

TEST(RSSClientFetch, MergesChannelsNewestFirstWithinTheCaps)
{
    FakeHttpServer server;
    server.serve("/a",
                 feedReply(rss({{"a1", "Tue, 01 Jul 2025 10:00:00 GMT"},
                                {"a2", "Tue, 01 Jul 2025 08:00:00 GMT"},
                                {"a3", "Tue, 01 Jul 2025 12:00:00 GMT"}})));
    server.serve("/b", feedReply(rss({{"b1", "2025-07-01T09:00:00Z"}, {"b2", "2025-07-01T11:00:00Z"}})));
    const NewsFeed a = channel(server, u"A"_s, u"/a"_s);
    const NewsFeed b = channel(server, u"B"_s, u"/b"_s);

    // a3 is past A's cap of 2; the merged list is cut at 3.
    const QList<NewsItem> items = fetched({a, b}, 2, 3);
    // After the cap per channel, b2 (11:00), a1 (10:00), b1 (09:00) and a2 (08:00) are left, and
    // the total of 3 drops a2. The first cap is applied in document order before the sorting, so
    // a3 is lost although its 12:00 is the newest time of all.
    EXPECT_EQ(titlesOf(items), (QStringList{u"b2"_s, u"a1"_s, u"b1"_s}));
    ASSERT_EQ(items.size(), 3);
    EXPECT_EQ(items[1].source, u"A"_s);
    EXPECT_EQ(items[1].feedURL, a.url);
    EXPECT_EQ(items[1].link, u"https://example.com/a1"_s);
    EXPECT_EQ(items[0].source, u"B"_s);

    // A total of 0 gives an empty list, unlike the parser's own cap, which lets one item through
    // even at 0.
    EXPECT_TRUE(fetched({a, b}, 2, 0).isEmpty());
}

TEST(RSSClientFetch, SendsTheFeedUserAgent)
{
    FakeHttpServer server;
    // The reply is registered for the path alone; the query is recorded separately.
    server.serve("/rss", feedReply(rss({{"x", {}}})));
    fetched({channel(server, u"X"_s, u"/rss?edition=us"_s)});
    ASSERT_EQ(server.requests().size(), 1);
    EXPECT_EQ(server.requests()[0].method, "GET");
    EXPECT_EQ(server.requests()[0].query, "edition=us");
    EXPECT_EQ(server.requests()[0].header("User-Agent"), "Mozilla/5.0 (Macintosh) Fennerwhisk/1.0");
}

TEST(RSSClientFetch, RequestsAtMostFortyChannels)
{
    FakeHttpServer server;
    QList<NewsFeed> feeds;
    // Indexes run from 0 to 40, so "/f40" is the one channel over the limit and must be neither
    // requested nor shown.
    for (int i = 0; i < 41; ++i) {
        const QByteArray n = QByteArray::number(i);
        server.serve("/f" + n, feedReply(rss({{"F" + n, {}}})));
        feeds.append(channel(server, u"F"_s + QString::number(i), u"/f"_s + QString::number(i)));
    }
    // The total of 1,000 is well above the 41 possible items, so a missing item can only come from
    // the limit on channels.
    const QList<NewsItem> items = fetched(feeds, 40, 1000);
    EXPECT_EQ(items.size(), 40);
    EXPECT_FALSE(titlesOf(items).contains(u"F40"_s));
    ASSERT_EQ(server.requests().size(), 40);
    for (const auto &request : server.requests())
        EXPECT_NE(request.path, "/f40");
}

// A failing channel contributes nothing and costs the others nothing. The status is not
// looked at: the body decides.
TEST(RSSClientFetch, BadChannelsGiveNothingAndSpareTheRest)
{
    FakeHttpServer server;
    server.serve("/good", feedReply(rss({{"good", "2025-07-01T09:00:00Z"}})));
    server.serve("/error-with-feed", feedReply(rss({{"served with 500", "2025-07-01T08:00:00Z"}}), 500));
    server.serve("/gone",
                 FakeHttpServer::Reply::text("<html><body><h1>Not Found</h1></body></html>", "text/html", 404));
    server.serve("/html",
                 FakeHttpServer::Reply::text(FakeHttpServer::fixture(u"data/feeds/html_page.html"_s), "text/html"));
    server.serve("/garbage", FakeHttpServer::Reply::text("\x00\xff\xfe<<<&&&", "application/octet-stream"));
    RawTcpServer reset({}, RawTcpServer::After::Reset);
    // The connection drops in the middle of the body: a transport error, so nothing at all.
    const QByteArray partial = rss({{"never seen", {}}, {"cut", {}}}).first(120);
    // The header promises 5,000 bytes but only 120 follow before the connection closes, which is
    // how the client can tell that the answer is incomplete.
    RawTcpServer cut("HTTP/1.1 200 OK\r\nContent-Type: application/rss+xml\r\nContent-Length: 5000\r\n\r\n" + partial,
                     RawTcpServer::After::Close);

    const QList<NewsItem> items = fetched({
        channel(server, u"Good"_s, u"/good"_s),
        channel(server, u"Error"_s, u"/error-with-feed"_s),
        channel(server, u"Gone"_s, u"/gone"_s),
        channel(server, u"Html"_s, u"/html"_s),
        channel(server, u"Garbage"_s, u"/garbage"_s),
        channel(server, u"Missing"_s, u"/no-such-path"_s),
        {u"Reset"_s, reset.url(u"/rss"_s).toString()},
        {u"Cut"_s, cut.url(u"/rss"_s).toString()},
        {u"Unparsable"_s, u"https://exa mple.com/rss"_s},
        {u"Local file"_s, u"file:///etc/hostname"_s},
        {u"Empty"_s, u""_s},
    });
    EXPECT_EQ(titlesOf(items), (QStringList{u"good"_s, u"served with 500"_s}));
    // The six are good, error-with-feed, gone, html, garbage and no-such-path. The reset and cut
    // channels talk to their own servers, and the last three addresses give no request.
    EXPECT_EQ(server.requests().size(), 6);
}

TEST(RSSClientFetch, KeepsTheSameHeadlineFromTwoChannels)
{
    FakeHttpServer server;
    server.serve("/one", feedReply(rss({{"Shared story", "2025-07-01T09:00:00Z"}})));
    server.serve("/two", feedReply(rss({{"Shared story", "2025-07-01T09:00:00Z"}})));
    // Title, link and time are all equal, so nothing is merged by content. The test compares the
    // two items with each other because either channel may answer first.
    const QList<NewsItem> items = fetched({channel(server, u"One"_s, u"/one"_s), channel(server, u"Two"_s, u"/two"_s)});
    ASSERT_EQ(items.size(), 2);
    EXPECT_EQ(items[0].title, items[1].title);
    EXPECT_NE(items[0].source, items[1].source);
    EXPECT_NE(items[0].feedURL, items[1].feedURL);
}

// Equal times keep the order in which the channels answered, then document order.
TEST(RSSClientFetch, EqualTimesKeepAnswerOrder)
{
    FakeHttpServer server;
    // All four items are undated and so share the epoch, which leaves the order to a stable sort.
    // The slow channel is listed first on purpose: if the order of the list decided, s1 and s2
    // would lead.
    server.serve("/slow", feedReply(rss({{"s1", {}}, {"s2", {}}})).delayedBy(300ms));
    server.serve("/fast", feedReply(rss({{"f1", {}}, {"f2", {}}})));
    const QList<NewsItem> items =
        fetched({channel(server, u"Slow"_s, u"/slow"_s), channel(server, u"Fast"_s, u"/fast"_s)});
    EXPECT_EQ(titlesOf(items), (QStringList{u"f1"_s, u"f2"_s, u"s1"_s, u"s2"_s}));
}

// Each answer is handed out as it comes; a channel that trickles is abandoned at the stop and
// the fetch returns what has arrived.
TEST(RSSClientFetch, HandsOutEachAnswerAndAbandonsTheRestAtTheStop)
{
    FakeHttpServer server;
    server.serve("/fast", feedReply(rss({{"fast", "2025-07-01T09:00:00Z"}})));
    // Padding with spaces brings the body to exactly the promised 100,000 bytes, so this is a
    // sound answer that is merely slow, not a broken one.
    RawTcpServer slow("HTTP/1.1 200 OK\r\nContent-Type: application/rss+xml\r\nContent-Length: 100000\r\n\r\n" +
                          rss({{"slow", {}}}).leftJustified(100'000, ' '),
                      RawTcpServer::After::Trickle, 50ms);
    const NewsFeed trickling{u"Slow"_s, slow.url(u"/rss"_s).toString()};

    QList<QStringList> answers;
    QList<QStringList> stillAwaited;
    std::stop_source stop;
    RSSClient::Progress progress;
    // The callback writes to locals of this test by reference. It gets the items and the
    // addresses, not the names, of the channels still awaited.
    progress.onAnswer = [&](const QList<NewsItem> &items, const QStringList &awaited) {
        answers.append(titlesOf(items));
        stillAwaited.append(awaited);
    };
    progress.stop = stop.get_token();
    // Held by a shared pointer because a failing ASSERT leaves the test while the coroutine may
    // still be running; its own copy keeps the result alive.
    auto result = std::make_shared<std::optional<QList<NewsItem>>>();
    // The lambda captures nothing, since the closure is gone after this statement while the
    // coroutine goes on. Its parameters are kept in the coroutine's frame instead. The task is not
    // waited for here, so the test can look at the fetch halfway and stop it.
    [](QCoro::Task<QList<NewsItem>> fetch, auto out) -> QCoro::Task<void> {
        out->emplace(co_await fetch);
    }(RSSClient::fetch({trickling, channel(server, u"Fast"_s, u"/fast"_s)}, 40, 120, std::move(progress)), result);

    // qWaitFor runs the event loop, without which no answer would arrive.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !answers.isEmpty(); }, 5000)) << "the answer waited for the slow channel";
    EXPECT_EQ(answers, (QList<QStringList>{{u"fast"_s}}));
    EXPECT_EQ(stillAwaited, (QList<QStringList>{{trickling.url}}));
    // One answer has been handed out, but the fetch itself is still open for the slow channel.
    EXPECT_FALSE(result->has_value());

    stop.request_stop();
    ASSERT_TRUE(QTest::qWaitFor([&] { return result->has_value(); }, 5000)) << "the stop did not end the fetch";
    EXPECT_EQ(titlesOf(**result), (QStringList{u"fast"_s}));
    // The stop must not hand out another answer for the abandoned channel, and its connection must
    // be closed and not left running.
    EXPECT_EQ(answers.size(), 1);
    EXPECT_TRUE(QTest::qWaitFor([&] { return slow.openConnectionCount() == 0; }, 5000));
}

// The idle timeout alone never ends a body that keeps coming; every channel's request also
// has a deadline for the whole fetch.
TEST(RSSClientFetch, EveryChannelRequestHasADeadline)
{
    const auto request = RSSClient::requestFor({u"A"_s, u"https://example.com/rss"_s});
    ASSERT_TRUE(request);
    EXPECT_EQ(request->timeout, RSSClient::timeout);
    EXPECT_EQ(request->deadline, RSSClient::deadline);
    // A deadline no longer than the idle timeout would always end the request first and leave that
    // timeout without effect.
    EXPECT_GT(RSSClient::deadline, RSSClient::timeout);
}

TEST(RSSClientFetch, ReadsOnlyTheFirstThreeMillionBytes)
{
    QByteArray body = "<?xml version=\"1.0\"?><rss version=\"2.0\"><channel>";
    // The size is tested before each item is added, so the body passes 5,000,000 bytes by less
    // than one item and holds about 4,700 of them.
    for (int i = 1; body.size() < 5'000'000; ++i)
        body += "<item><title>Item " + QByteArray::number(i) + "</title><description>" + QByteArray(1000, 'x') +
            "</description></item>\n";
    body += "</channel></rss>";
    const qsizetype complete = body.first(RSSClient::maxBodyBytes).count("</item>");

    FakeHttpServer server;
    server.serve("/huge", feedReply(body));
    // Both caps exceed the number of items, so only the cut at the byte limit can shorten the
    // list.
    const QList<NewsItem> items = fetched({channel(server, u"Huge"_s, u"/huge"_s)}, 100'000, 100'000);
    ASSERT_EQ(items.size(), complete);
    // The items have no dates and therefore equal times, so they stay in document order and the
    // last one is the last that was complete before the cut.
    EXPECT_EQ(items.last().title, u"Item "_s + QString::number(complete));
}

} // namespace
