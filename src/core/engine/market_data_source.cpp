#include "core/engine/market_data_source.h"

#include "core/data/hl_mids_stream.h"
#include "core/data/social_client.h"
#include "core/engine/alert_engine.h"
#include "core/engine/engine_lists.h"
#include "core/engine/engine_values.h"
#include "core/models/settings_keys.h"
#include "core/platform/clock.h"
#include "core/platform/log.h"
#include "core/platform/number_format.h"
#include "core/prefs/key.h"

#include <QMetaObject>

#include <algorithm>
#include <cmath>
#include <utility>

using namespace std::chrono_literals;
using namespace Qt::StringLiterals;

namespace {

constexpr auto tickInterval = 1s;
constexpr auto socketSilenceLimit = 60s;
constexpr auto newsLoaderDelay = 1500ms;

// The keys whose change reloads the watchlist and restarts the settings-dependent loops.
QList<const Prefs::AnyKey *> engineKeys()
{
    using namespace SettingsKeys;
    return {&fennerwhiskWatchlist(),          &fennerwhiskHiddenTickers(),    &fennerwhiskNewsFeeds(),
            &fennerwhiskCandleTimeframe(),    &fennerwhiskRssRefreshSec(),    &fennerwhiskWeatherUnit(),
            &fennerwhiskWindUnit(),           &fennerwhiskPrecipUnit(),       &fennerwhiskNewsFeedsB(),
            &fennerwhiskNewsFeedsBMirrorsA(), &fennerwhiskBreakingKeywords(), &fennerwhiskSideAMode(),
            &fennerwhiskSideBMode()};
}

// A ticker before its first price: a stale dash under the slot's own id.
TickerLine placeholderLine(const WatchEntry &entry)
{
    TickerLine::Fields fields;
    fields.symbol = entry.sym;
    fields.id = entry.id();
    fields.priceText = u"\u2014"_s;
    fields.isUp = true;
    fields.pnlIsUp = true;
    fields.secondaryText = u"%"_s;
    fields.kind = SlotKind::Ticker;
    fields.colorSemantic = ColorSemantic::UpGood;
    fields.isStale = true;
    fields.colorMode = entry.colorMode;
    fields.palette = entry.palette;
    return TickerLine(fields);
}

} // namespace

MarketDataSource &MarketDataSource::shared()
{
    static MarketDataSource *const engine = new MarketDataSource(Options{}); // lives as long as the process
    return *engine;
}

MarketDataSource::MarketDataSource(Options options, QObject *parent)
    : QObject(parent)
    , m_clock(options.clock ? *options.clock : Clock::system())
    , m_alerts(options.alerts ? *options.alerts : AlertEngine::shared())
    , m_systemRoot(std::move(options.systemRoot))
{ }

MarketDataSource::~MarketDataSource()
{
    // Sleeping loops wake and end; passes awaiting a reply end when it arrives.
    for (Loop *loop : {&m_yahoo, &m_rss, &m_candle, &m_backfill, &m_refHeal, &m_weather, &m_social, &m_system})
        loop->token.cancel();
    m_tickTimer.cancel();
}

QDateTime MarketDataSource::now() const
{
    return m_clock.wallNow();
}

void MarketDataSource::start()
{
    if (m_running)
        return;
    m_running = true;
    Q_EMIT runningChanged();

    if (!m_settingsUpdates) {
        m_settingsUpdates = std::make_unique<Prefs::UpdateStream<std::monostate>>(Prefs::updates(engineKeys(), false));
        m_settingsUpdates->onElement(this, [this](std::monostate) {
            // A burst of writes (a settings reset) gives one restart, not one per key.
            if (std::exchange(m_settingsChangePending, true))
                return;
            QMetaObject::invokeMethod(
                this,
                [this] {
                    m_settingsChangePending = false;
                    settingsDidChange();
                },
                Qt::QueuedConnection);
        });
    }

    if (m_news.loading != m_news.headlines.isEmpty()) {
        NewsSnapshot news = m_news;
        news.loading = news.headlines.isEmpty();
        publishNews(std::move(news));
    }
    reloadWatchlist();

    if (m_stream)
        m_stream->deleteLater();
    HLMidsStream::Options streamOptions;
    streamOptions.clock = &m_clock;
    m_stream = new HLMidsStream(
        this, [this](const HLMidsStream::Mids &mids) { applyMids(mids); }, std::move(streamOptions), this);
    m_connectionStamp.reset();
    m_connectionLookedAt = m_clock.monotonicNow();
    m_stream->start();
    followConnection();

    m_yahooCursor = 0;
    m_candleCursor = 0;
    for (Loop *loop : {&m_backfill, &m_yahoo, &m_rss, &m_candle, &m_refHeal, &m_weather, &m_social, &m_system})
        restart(*loop);

    scheduleTick();
    // The Strip pane searches these; without them no exchange market can be added.
    fetchHLMarkets();

    m_clock.singleShot(newsLoaderDelay, this, [this] {
        if (m_news.loading != m_news.headlines.isEmpty()) {
            NewsSnapshot news = m_news;
            news.loading = news.headlines.isEmpty();
            publishNews(std::move(news));
        }
    });
}

void MarketDataSource::stop()
{
    if (!m_running)
        return;
    m_running = false;
    ++m_tickGeneration;
    m_tickTimer.cancel();
    for (Loop *loop : {&m_yahoo, &m_rss, &m_candle, &m_backfill, &m_refHeal, &m_weather, &m_social, &m_system})
        cancel(*loop);
    if (m_stream) {
        m_stream->stop();
        m_stream->deleteLater();
        m_stream = nullptr;
    }
    Q_EMIT runningChanged();
}

void MarketDataSource::restart(Loop &loop)
{
    loop.token.cancel();
    loop.token = LoopToken();
    if (&loop == &m_candle)
        m_candleCursor = 0;
    if (&loop == &m_rss)
        ++m_rssGeneration;
    (this->*loop.run)(loop.token);
}

void MarketDataSource::cancel(Loop &loop)
{
    loop.token.cancel();
}

void MarketDataSource::settingsDidChange()
{
    reloadWatchlist();
    rebuild();
    if (!m_running)
        return;
    for (Loop *loop : {&m_backfill, &m_rss, &m_candle, &m_weather, &m_social, &m_system})
        restart(*loop);
}

void MarketDataSource::reloadWatchlist()
{
    m_watchlist = EngineLists::activeWatchlist();
    m_hlKeyToSym.clear();
    for (const WatchEntry &entry : std::as_const(m_watchlist)) {
        if (entry.source != u"hl" || !entry.hl)
            continue;
        m_hlKeyToSym.insert(*entry.hl, entry.sym);
        m_hlKeyToSym.insert(entry.hl->toUpper(), entry.sym);
    }
}

bool MarketDataSource::storePrice(const QString &sym, double price)
{
    // A server could send anything; a price that is not a positive number would only turn
    // into nonsense texts and alerts.
    if (!EngineValues::isUsablePrice(price))
        return false;
    m_lastPrice.insert(sym, price);
    return true;
}

void MarketDataSource::applyMids(const QHash<QString, double> &mids)
{
    m_lastMidsAt = m_clock.monotonicNow();
    m_streamSilenceLog.succeeded(u"HL mids arriving again"_s);
    bool matched = false;
    for (auto it = mids.cbegin(); it != mids.cend(); ++it) {
        auto sym = m_hlKeyToSym.constFind(it.key());
        if (sym == m_hlKeyToSym.cend())
            sym = m_hlKeyToSym.constFind(it.key().toUpper());
        if (sym != m_hlKeyToSym.cend() && storePrice(*sym, it.value()))
            matched = true;
    }
    if (matched)
        markDataArrived();
}

void MarketDataSource::markDataArrived()
{
    m_lastData = DataStamp{now(), m_clock.monotonicNow()};
    Q_EMIT lastDataAtChanged();
}

std::optional<WeatherClient::Reading> MarketDataSource::weatherReading(double lat, double lon) const
{
    const auto it = m_weatherCache.constFind(NumberFormat::describe(lat) + u',' + NumberFormat::describe(lon));
    return it == m_weatherCache.cend() ? std::nullopt : std::optional(*it);
}

std::optional<QDateTime> MarketDataSource::slotUpdatedAt(const QString &id) const
{
    const auto it = m_slotValues.constFind(id);
    return it == m_slotValues.cend() ? std::nullopt : std::optional(it->updatedAt);
}

std::optional<double> MarketDataSource::lastPrice(const QString &sym) const
{
    const auto it = m_lastPrice.constFind(sym);
    return it == m_lastPrice.cend() ? std::nullopt : std::optional(*it);
}

std::optional<double> MarketDataSource::prevClose(const QString &sym) const
{
    const auto it = m_prevClose.constFind(sym);
    return it == m_prevClose.cend() ? std::nullopt : std::optional(*it);
}

bool MarketDataSource::expectsLiveData() const
{
    const bool countsOn = SocialClient::isConfigured();
    // System readings are local; social counters come only from a configured count server.
    const bool networkSlot = std::any_of(m_watchlist.cbegin(), m_watchlist.cend(), [&](const WatchEntry &entry) {
        return entry.kind != SlotKind::System && (entry.kind != SlotKind::Social || countsOn);
    });
    return networkSlot || !EngineLists::activeFeeds().isEmpty() || !EngineLists::activeLaneBFeeds().isEmpty();
}

void MarketDataSource::scheduleTick()
{
    m_tickTimer.cancel();
    const quint64 generation = ++m_tickGeneration;
    m_tickTimer = m_clock.singleShot(tickInterval, this, [this, generation] {
        if (generation != m_tickGeneration)
            return;
        scheduleTick();
        tick();
    });
}

void MarketDataSource::tick()
{
    if (!m_running)
        return;

    followConnection();
    if (streamFellSilent()) {
        // Behind a network that swallows connections, every attempt stays silent: one line
        // for the whole outage, and one when prices flow again.
        m_streamSilenceLog.failed(u"HL mids silent >60s — recycling WebSocket"_s);
        m_stream->recycle();
        followConnection();
    }

    const QDateTime current = now();
    const QDateTime today = m_clock.startOfLocalDay(current);
    if (m_anchorDay != today) {
        m_anchorDay = today;
        startReanchor();
    }

    rebuild();
    m_alerts.evaluate(Prefs::value(SettingsKeys::fennerwhiskAlerts()), m_lastPrice, m_prevClose,
                      m_clock.monotonicNow());
}

void MarketDataSource::followConnection()
{
    const std::chrono::milliseconds monotonic = m_clock.monotonicNow();
    const std::optional<QDateTime> stamp = m_stream ? m_stream->connectionStartedAt() : std::nullopt;
    if (stamp != m_connectionStamp) {
        m_connectionStamp = stamp;
        // Opened since the last look: its stamp tells how long ago, unless the wall clock
        // stepped meanwhile, so the age is kept between nothing and the time since that look.
        const qint64 stampAge = stamp ? stamp->msecsTo(now()) : 0;
        m_connectionSince = monotonic -
            std::clamp(std::chrono::milliseconds(stampAge), std::chrono::milliseconds(0),
                       monotonic - m_connectionLookedAt);
    }
    m_connectionLookedAt = monotonic;
}

bool MarketDataSource::streamFellSilent() const
{
    // Only a connection can fall silent: between failed attempts the stream waits out its own
    // pause, which a recycle would cut short. A connection gets the whole limit to bring prices.
    if (!m_connectionStamp)
        return false;
    const std::chrono::milliseconds quietSince = std::max(m_connectionSince, m_lastMidsAt.value_or(m_connectionSince));
    return m_clock.monotonicNow() - quietSince > socketSilenceLimit;
}

void MarketDataSource::startReanchor()
{
    // A re-anchor still running from the previous day runs on, but stores nothing more: its
    // prices are for the old midnight.
    reanchorDailyOpen();
}

void MarketDataSource::rebuildSoon()
{
    if (std::exchange(m_rebuildQueued, true))
        return;
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (m_rebuildQueued)
                rebuild();
        },
        Qt::QueuedConnection);
}

void MarketDataSource::rebuild()
{
    m_rebuildQueued = false;
    const QDateTime current = now();
    QList<TickerLine> lines;
    lines.reserve(m_watchlist.size());
    for (const WatchEntry &entry : std::as_const(m_watchlist)) {
        if (entry.kind != SlotKind::Ticker) {
            const auto value = m_slotValues.constFind(entry.id());
            auto line = EngineLists::nonTickerRow(
                entry, value == m_slotValues.cend() ? std::nullopt : std::optional(*value), current);
            if (line)
                lines.append(std::move(*line));
            continue;
        }
        const auto price = m_lastPrice.constFind(entry.sym);
        if (price == m_lastPrice.cend()) {
            lines.append(placeholderLine(entry));
            continue;
        }
        appendSpark(entry.sym, *price);
        lines.append(EngineLists::tickerRow(entry, *price, prevClose(entry.sym), m_sparkBuf.value(entry.sym),
                                            m_candlesBuf.value(entry.sym)));
    }
    publishLines(std::move(lines));
}

void MarketDataSource::publishLines(QList<TickerLine> all)
{
    QList<TickerLine> visible =
        EngineLists::applyHiddenFilter(all, Prefs::value(SettingsKeys::fennerwhiskHiddenTickers()));
    if (all == m_allTickers && visible == m_tickers)
        return;
    m_allTickers = std::move(all);
    m_tickers = std::move(visible);
    Q_EMIT tickersChanged();
}

void MarketDataSource::publishNews(NewsSnapshot news)
{
    if (news == m_news)
        return;
    m_news = std::move(news);
    Q_EMIT newsChanged();
}

void MarketDataSource::appendSpark(const QString &sym, double price)
{
    QList<double> &points = m_sparkBuf[sym];
    const double point = EngineLists::roundTo4(price);
    if (points.size() < sparkMax) {
        points.append(point);
        return;
    }
    // Full: a new list of the newest points. Dropping the oldest from the front would keep its
    // room at the front of the buffer and of every copy the append detaches from the published
    // lines, and the buffer would grow by a point every second for as long as the program runs.
    QList<double> newest;
    newest.reserve(sparkMax);
    newest.append(points.sliced(points.size() - sparkMax + 1));
    newest.append(point);
    points = std::move(newest);
}

void MarketDataSource::storeCandles(const QString &sym, QList<CandleRow> rows)
{
    if (!rows.isEmpty())
        m_candlesBuf.insert(sym, std::move(rows));
}
