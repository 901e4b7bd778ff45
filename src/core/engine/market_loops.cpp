// The engine's polling loops: each does one pass, then sleeps, until its token is cancelled.
// A failed pass leaves the previous values in place; no loop backs off.

#include "core/engine/market_data_source.h"

#include "core/data/breaking_rules.h"
#include "core/data/feeds/feed_client.h"
#include "core/data/hl_client.h"
#include "core/data/yahoo_client.h"
#include "core/engine/engine_lists.h"
#include "core/engine/engine_values.h"
#include "core/models/settings_keys.h"
#include "core/platform/clock.h"
#include "core/platform/log.h"
#include "core/prefs/key.h"

#include <QSet>

#include <algorithm>
#include <stop_token>

using namespace std::chrono_literals;
using namespace Qt::StringLiterals;

namespace {

constexpr auto yahooPeriod = 30s;
constexpr auto candlePeriod = 20s;
constexpr auto refHealPeriod = 20s;
constexpr auto slotPeriod = 900s;
constexpr auto systemPeriod = 2s;
constexpr qint64 minNewsPeriodSec = 60;
constexpr int newsPerFeedCap = 40;
constexpr int newsTotalCap = 120;

// True only for a present, non-empty string. The passes test it before they dereference the
// optional, so a slot without a symbol is never asked for.
bool hasText(const std::optional<QString> &text)
{
    return text && !text->isEmpty();
}

// The URLs of a lane's channels.
QSet<QString> urlsOf(const QList<NewsFeed> &feeds)
{
    QSet<QString> urls;
    for (const NewsFeed &feed : feeds)
        urls.insert(feed.url);
    return urls;
}

} // namespace

QCoro::Task<void> MarketDataSource::yahooLoop(LoopToken token)
{
    while (!token.isCancelled()) {
        co_await yahooPass();
        // stop() or a settings change can cancel the token while the pass awaits its reply.
        // Testing it here ends this copy before it reaches for m_clock, a member of the engine.
        if (token.isCancelled())
            co_return;
        co_await token.sleep(m_clock, yahooPeriod);
    }
}

QCoro::Task<void> MarketDataSource::yahooPass()
{
    QList<WatchEntry> candidates;
    for (const WatchEntry &entry : std::as_const(m_watchlist)) {
        if (entry.source == u"yahoo" && hasText(entry.yahoo))
            candidates.append(entry);
    }
    if (candidates.isEmpty())
        co_return;
    // One symbol per pass: with four candidates each gets a quote about every 4 × 30 s = 2
    // minutes. The modulo covers a list that has shrunk since the last pass: cursor 3 with two
    // candidates picks index 1, and the cursor then becomes 0.
    const WatchEntry entry = candidates.at(m_yahooCursor % candidates.size());
    // Moved on before the request, so a symbol whose quote fails does not hold the turn of the
    // others.
    m_yahooCursor = (m_yahooCursor + 1) % candidates.size();

    // The engine may be destroyed while the reply is awaited; after the co_await no member may be
    // touched until this pointer has been tested.
    const QPointer<MarketDataSource> self(this);
    const auto quote = co_await YahooClient::quote(*entry.yahoo);
    if (!self || !quote)
        co_return;
    if (storePrice(entry.sym, quote->last))
        markDataArrived();
}

QCoro::Task<void> MarketDataSource::candleLoop(LoopToken token)
{
    while (!token.isCancelled()) {
        co_await candlePass();
        if (token.isCancelled())
            co_return;
        co_await token.sleep(m_clock, candlePeriod);
    }
}

QCoro::Task<void> MarketDataSource::candlePass()
{
    if (m_watchlist.isEmpty())
        co_return;
    // Copied, because the watchlist may be reloaded during the await. Every entry takes a turn,
    // also one with no candles to fetch, so ten entries need about 10 × 20 s = 200 s for a full
    // round.
    const WatchEntry entry = m_watchlist.at(m_candleCursor % m_watchlist.size());
    m_candleCursor = (m_candleCursor + 1) % m_watchlist.size();
    const QString timeframe = Prefs::value(SettingsKeys::fennerwhiskCandleTimeframe());

    const QPointer<MarketDataSource> self(this);
    QList<CandleRow> rows;
    if (entry.source == u"hl" && hasText(entry.hl))
        rows = EngineValues::rowsOf(co_await HLClient::candles(*entry.hl, timeframe, candleCount, entry.dex));
    else if (entry.source == u"yahoo" && hasText(entry.yahoo))
        rows = EngineValues::rowsOf(co_await YahooClient::compactOHLC(*entry.yahoo, timeframe, candleCount));
    // For an entry of another source, or one without a symbol, rows is still empty here;
    // storeCandles() then keeps the old buffer.
    if (self)
        storeCandles(entry.sym, std::move(rows));
}

QCoro::Task<void> MarketDataSource::refHealLoop(LoopToken token)
{
    while (!token.isCancelled()) {
        // Unlike the other loops this one sleeps first, so the first heal comes 20 s after the
        // start and the backfill has had time to fill the references.
        co_await token.sleep(m_clock, refHealPeriod);
        if (token.isCancelled())
            co_return;
        co_await refHealPass();
    }
}

QCoro::Task<void> MarketDataSource::refHealPass()
{
    const qsizetype missing = EngineLists::symbolsMissingDailyRef(m_watchlist, m_prevClose).size();
    const bool hasTicker = std::any_of(m_watchlist.cbegin(), m_watchlist.cend(),
                                       [](const WatchEntry &entry) { return entry.kind == SlotKind::Ticker; });
    // True while the current anchor day has no successful re-anchor: anchor day Tuesday with
    // Monday as the last success, or with no success yet. Without a ticker slot there is nothing
    // to anchor, so it stays false.
    const bool rolled = m_anchorDay && m_anchorSucceededDay != m_anchorDay && hasTicker;
    // Offline, these hold on every pass: each is written as it begins and as it ends.
    if (missing > 0) {
        // While references are missing the rolled day is not reported, and m_anchorRollLog keeps
        // its state. This branch goes on to the fetches below, as the rolled one does; only a pass
        // with neither problem returns early.
        m_refMissingLog.failed(u"daily-% reference missing for %1 symbol(s) — re-fetching anchor"_s.arg(missing));
    } else {
        m_refMissingLog.succeeded(u"daily-% references complete again"_s);
        if (rolled) {
            m_anchorRollLog.failed(u"daily-% anchor day rolled without a successful re-anchor — retrying"_s);
        } else {
            m_anchorRollLog.succeeded(u"daily-% re-anchor succeeded"_s);
            co_return;
        }
    }

    const QPointer<MarketDataSource> self(this);
    // The fallback runs first, so a symbol can have a reference even if the re-anchor then fails.
    // The midnight price, once fetched, takes its place.
    co_await seedHLPrevDayFallback();
    if (!self)
        co_return;
    co_await reanchorDailyOpen();
}

QCoro::Task<void> MarketDataSource::weatherLoop(LoopToken token)
{
    while (!token.isCancelled()) {
        co_await refreshWeather();
        if (token.isCancelled())
            co_return;
        co_await token.sleep(m_clock, slotPeriod);
    }
}

QCoro::Task<void> MarketDataSource::socialLoop(LoopToken token)
{
    while (!token.isCancelled()) {
        co_await refreshSocial();
        if (token.isCancelled())
            co_return;
        co_await token.sleep(m_clock, slotPeriod);
    }
}

QCoro::Task<void> MarketDataSource::systemLoop(LoopToken token)
{
    while (!token.isCancelled()) {
        // A plain call that cannot suspend, so the test in the loop condition still holds when the
        // sleep begins and no second one is needed.
        refreshSystem();
        co_await token.sleep(m_clock, systemPeriod);
    }
}

// Gives backfill() the signature Loop::run asks for. It is one run, not a repeating loop.
QCoro::Task<void> MarketDataSource::backfillRun(LoopToken token)
{
    Q_UNUSED(token) // a cancelled backfill runs on; only its successor counts
    co_await backfill();
}

QCoro::Task<void> MarketDataSource::rssLoop(LoopToken token)
{
    while (!token.isCancelled()) {
        co_await newsPass();
        if (token.isCancelled())
            co_return;
        // Read after each pass and held between a minute and a day: 15 becomes 60, 900 stays 900,
        // 200000 becomes 86400.
        const qint64 period = std::max(minNewsPeriodSec, Prefs::value(SettingsKeys::fennerwhiskRssRefreshSec()));
        co_await token.sleep(m_clock, std::chrono::seconds(std::min<qint64>(period, 24 * 3600)));
    }
}

QCoro::Task<void> MarketDataSource::newsPass()
{
    const QList<NewsFeed> laneA = EngineLists::activeFeeds();
    const QList<NewsFeed> laneB = EngineLists::activeLaneBFeeds();

    QList<NewsFeed> merged;
    QSet<QString> seen;
    // A channel in both lanes is fetched once, and lane A's copy decides isBreakingSource. Its
    // place in both lanes is not lost, as the two URL sets below are built from the full lists.
    for (const QList<NewsFeed> *lane : {&laneA, &laneB}) {
        for (const NewsFeed &feed : *lane) {
            if (!seen.contains(feed.url)) {
                seen.insert(feed.url);
                merged.append(feed);
            }
        }
    }

    if (merged.isEmpty()) {
        // No channel at all: the old channels' headlines must not keep scrolling.
        NewsSnapshot empty;
        empty.loading = false;
        // Cleared along with the snapshot, so the two stay in step. Data is not marked as arrived,
        // since nothing was fetched.
        m_newsItems.clear();
        publishNews(std::move(empty));
        co_return;
    }

    NewsMarking marking;
    for (const NewsFeed &feed : std::as_const(merged)) {
        if (feed.isBreakingSource)
            marking.breakingSources.insert(feed.url);
    }
    marking.laneAURLs = urlsOf(laneA);
    marking.laneBURLs = urlsOf(laneB);
    marking.keywords = Prefs::value(SettingsKeys::fennerwhiskBreakingKeywords());
    // Merges published after a restart must come from the new settings.
    const quint64 generation = m_rssGeneration;
    const QPointer<MarketDataSource> self(this);

    // Each channel's headlines are shown as soon as it answers: one slow server must not hold
    // back the rest. Until a channel answers, what it gave last time stays on show.
    RSSClient::Progress progress;
    // The old headlines are captured as they stood when the pass began, because each call replaces
    // m_newsItems and its cut to newsTotalCap could drop some of a channel still awaited. With
    // channels A, B and C, once A has answered the merge holds A's new headlines and the old ones
    // of B and C.
    progress.onAnswer = [self, generation, marking, shown = m_newsItems](const QList<NewsItem> &arrived,
                                                                         const QStringList &awaited) {
        if (!self || generation != self->m_rssGeneration)
            return;
        QList<NewsItem> items = arrived;
        for (const NewsItem &item : shown) {
            // This also drops the old headlines of channels that are no longer configured, as they
            // are never awaited.
            if (awaited.contains(item.feedURL))
                items.append(item);
        }
        self->publishHeadlines(RSSClient::newestFirst(std::move(items), newsTotalCap), marking);
    };
    // The whole pass ends at the deadline, on the engine's clock: channels still out then give
    // nothing this time.
    std::stop_source cut;
    progress.stop = cut.get_token();
    // Copies of a stop_source share one stop state, so the request made by the timer's copy
    // reaches the token already handed to the fetch.
    Clock::Timer deadline = m_clock.singleShot(RSSClient::deadline, this, [cut]() mutable { cut.request_stop(); });

    const QList<NewsItem> items = co_await RSSClient::fetch(merged, newsPerFeedCap, newsTotalCap, std::move(progress));
    deadline.cancel();
    // With nothing fetched, the headlines on show stay and the time of the last data does not
    // move. A pass overtaken by a restart drops even a full result.
    if (!self || generation != m_rssGeneration || items.isEmpty())
        co_return;
    // Replaces the partial merges with the fetched items alone, so old headlines kept for a
    // channel that gave nothing leave the list here.
    publishHeadlines(items, marking);
}

// Fills parallel lists: index i means the same headline in all of them, so each item must append
// exactly once to each.
void MarketDataSource::publishHeadlines(QList<NewsItem> items, const NewsMarking &marking)
{
    NewsSnapshot news;
    news.loading = false;
    for (const NewsItem &item : std::as_const(items)) {
        news.headlines.append(item.title);
        news.breakingMask.append(
            BreakingRules::isBreaking(item.title, marking.breakingSources.contains(item.feedURL), marking.keywords));
        news.urls.append(item.link);
        news.sources.append(item.source);
        news.times.append(item.ts);
        const int lanes = (marking.laneAURLs.contains(item.feedURL) ? NewsSnapshot::laneA : 0) |
            (marking.laneBURLs.contains(item.feedURL) ? NewsSnapshot::laneB : 0);
        // An item whose channel is in neither URL set is shown in lane A, so no headline ends up
        // without a lane.
        news.laneMask.append(lanes == 0 ? NewsSnapshot::laneA : lanes);
    }
    m_newsItems = std::move(items);
    publishNews(std::move(news));
    markDataArrived();
}

void MarketDataSource::fetchHLMarkets(std::function<void()> completion)
{
    // Set before the first request, so loadHLMarketsIfMissing() called meanwhile does not start a
    // second load.
    m_marketsLoading = true;
    m_marketsLoadStartedAt = m_clock.monotonicNow();
    // The lambda captures nothing on purpose: parameters are copied into the coroutine frame,
    // while captures would die with the temporary lambda at the first suspension.
    [](QPointer<MarketDataSource> self, std::function<void()> done) -> QCoro::Task<void> {
        auto core = HLClient::fetchMeta(std::nullopt);
        // Both requests are started before either is awaited, so the wait is that of the slower
        // one, not the sum.
        auto builder = HLClient::fetchMeta(u"xyz"_s);
        QStringList coreMarkets = co_await core;
        QStringList builderMarkets = co_await builder;
        if (!self)
            co_return;
        self->m_marketsLoading = false;
        // The signal is sent only when a list differs; the completion runs either way, after the
        // lists are in place.
        if (coreMarkets != self->m_hlCoreMarkets || builderMarkets != self->m_hlBuilderMarkets) {
            self->m_hlCoreMarkets = std::move(coreMarkets);
            self->m_hlBuilderMarkets = std::move(builderMarkets);
            Q_EMIT self->marketsChanged();
        }
        if (done)
            done();
    }(QPointer(this), std::move(completion));
}

void MarketDataSource::loadHLMarketsIfMissing()
{
    constexpr auto retryAfter = std::chrono::minutes(1);
    if (!m_hlCoreMarkets.isEmpty() && !m_hlBuilderMarkets.isEmpty())
        return;
    // Counted from the start of the last load, not its end: one begun at 100 s that ends at 110 s
    // blocks a retry at 130 s and allows it from 160 s.
    if (m_marketsLoading || (m_marketsLoadStartedAt && m_clock.monotonicNow() - *m_marketsLoadStartedAt < retryAfter))
        return;
    fetchHLMarkets();
}
