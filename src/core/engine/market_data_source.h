#pragma once

#include "core/data/hl_mids_stream.h"
#include "core/data/news_item.h"
#include "core/data/system_client.h"
#include "core/data/weather_client.h"
#include "core/engine/data_stamp.h"
#include "core/engine/loop_token.h"
#include "core/engine/news_snapshot.h"
#include "core/engine/slot_value.h"
#include "core/models/ticker_line.h"
#include "core/models/watch_entry.h"
#include "core/platform/log.h"
#include "core/platform/outage_log.h"
#include "core/prefs/updates.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QStringList>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class AlertEngine;
class Clock;

// The one engine of the program. It owns every live value the strips, the panel, the pins and
// the settings panes show (prices, daily references, sparklines, candles, slot values, the
// merged headlines), runs the mid-price stream, the polling loops and the one-second tick, and
// publishes ticker lines and headlines. Everything happens on the main thread; only network
// replies are awaited.
//
// Each loop is a coroutine that does one pass and sleeps; the passes are public so that tests
// can run one at a time without waiting. A loop restarted by a settings change gets a fresh
// LoopToken and the old token is cancelled, so two copies never run side by side.
class MarketDataSource : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QList<TickerLine> tickers READ tickers NOTIFY tickersChanged)
    Q_PROPERTY(QList<TickerLine> allTickers READ allTickers NOTIFY tickersChanged)
    Q_PROPERTY(NewsSnapshot news READ news NOTIFY newsChanged)
    Q_PROPERTY(QDateTime lastDataAt READ lastDataAtOrNull NOTIFY lastDataAtChanged)
    Q_PROPERTY(QStringList hlCoreMarkets READ hlCoreMarkets NOTIFY marketsChanged)
    Q_PROPERTY(QStringList hlBuilderMarkets READ hlBuilderMarkets NOTIFY marketsChanged)
    Q_PROPERTY(bool running READ isRunning NOTIFY runningChanged)

public:
    struct Options
    {
        Clock *clock = nullptr; // Clock::system() when null
        AlertEngine *alerts = nullptr; // AlertEngine::shared() when null
        QString systemRoot = QStringLiteral("/"); // where /proc and /sys are read
    };

    static constexpr int sparkMax = 32;
    static constexpr int candleCount = 32;
    // How many slots the backfill and the re-anchor fetch for at once.
    static constexpr int fanOutWidth = 16;

    static MarketDataSource &shared();

    explicit MarketDataSource(Options options, QObject *parent = nullptr);
    ~MarketDataSource() override;

    // Starts the stream, the backfill, the loops and the tick; once. stop() ends them; the
    // published values stay.
    void start();
    void stop();
    bool isRunning() const { return m_running; }

    // Reloads the watchlist, rebuilds the lines and, while running, restarts the backfill and
    // the news, candle, weather, social and system loops.
    void settingsDidChange();
    void watchlistDidChange() { settingsDidChange(); }
    void reloadWatchlist();

    // Stores the prices of watched coins from one batch of the stream.
    void applyMids(const QHash<QString, double> &mids);

    // The cached forecast of a place, and when a slot's value was stored.
    std::optional<WeatherClient::Reading> weatherReading(double lat, double lon) const;
    std::optional<QDateTime> slotUpdatedAt(const QString &id) const;

    // Loads both exchanges' market lists and publishes them; `completion` runs afterwards.
    // start() loads them once.
    void fetchHLMarkets(std::function<void()> completion = {});
    // Loads the lists again while either is empty (a start without network), unless a load
    // is under way or the last one began less than a minute ago. A search that finds no
    // markets asks for this, so the lists recover without a restart.
    void loadHLMarketsIfMissing();

    // Published state.
    const QList<TickerLine> &tickers() const { return m_tickers; }
    const QList<TickerLine> &allTickers() const { return m_allTickers; }
    const NewsSnapshot &news() const { return m_news; }
    std::optional<QDateTime> lastDataAt() const { return m_lastData ? std::optional(m_lastData->wall) : std::nullopt; }
    // When data last arrived, on both clocks: the watchdog times the silence on the monotonic one.
    std::optional<DataStamp> lastData() const { return m_lastData; }
    const QStringList &hlCoreMarkets() const { return m_hlCoreMarkets; }
    const QStringList &hlBuilderMarkets() const { return m_hlBuilderMarkets; }

    // Whether anything configured is fed from the network (a market or weather slot, a social
    // slot while a count server is configured, or a news channel). Otherwise the absence of
    // network data means nothing.
    bool expectsLiveData() const;

    // One pass of each loop, as the loops run them.
    void tick();
    void rebuild();
    // A rebuild once this event-loop turn is done, merged with any other asked for meanwhile
    // and dropped if the tick rebuilds first: the system sample shares the tick's wake-up, and
    // over a long watchlist two rebuilds in one turn keep clicks waiting.
    void rebuildSoon();
    QCoro::Task<void> backfill();
    QCoro::Task<void> seedHLPrevDayFallback();
    QCoro::Task<void> reanchorDailyOpen();
    QCoro::Task<void> yahooPass();
    QCoro::Task<void> candlePass();
    QCoro::Task<void> refHealPass();
    QCoro::Task<void> newsPass();
    QCoro::Task<void> refreshWeather();
    QCoro::Task<void> refreshSocial();
    void refreshSystem();
    void applyWeatherFromCache();
    void appendSpark(const QString &sym, double price);
    // Replaces a symbol's candle buffer; an empty list keeps the old one.
    void storeCandles(const QString &sym, QList<CandleRow> rows);

    // Engine state, for the views that read one value and for tests.
    std::optional<double> lastPrice(const QString &sym) const;
    std::optional<double> prevClose(const QString &sym) const;
    QList<double> spark(const QString &sym) const { return m_sparkBuf.value(sym); }
    QList<CandleRow> candles(const QString &sym) const { return m_candlesBuf.value(sym); }
    std::optional<QDateTime> anchorDay() const { return m_anchorDay; }
    std::optional<QDateTime> anchorSucceededDay() const { return m_anchorSucceededDay; }
    const QList<WatchEntry> &watchlist() const { return m_watchlist; }
    HLMidsStream *stream() const { return m_stream; }

Q_SIGNALS:
    void tickersChanged(); // tickers and allTickers together
    void newsChanged();
    void lastDataAtChanged();
    void marketsChanged();
    void runningChanged();

private:
    // One repeating task: its licence and how to start a run.
    struct Loop
    {
        LoopToken token;
        QCoro::Task<void> (MarketDataSource::*run)(LoopToken);
    };

    // How one news pass marks its headlines.
    struct NewsMarking
    {
        QSet<QString> laneAURLs;
        QSet<QString> laneBURLs;
        QSet<QString> breakingSources; // channels whose every headline is breaking
        QStringList keywords;
    };

    QDateTime now() const;
    // Takes note of a connection the stream opened since the last look.
    void followConnection();
    bool streamFellSilent() const;
    void markDataArrived();
    // Publishes `items` (newest first) as the headlines and moves lastDataAt.
    void publishHeadlines(QList<NewsItem> items, const NewsMarking &marking);
    void publishLines(QList<TickerLine> all);
    void publishNews(NewsSnapshot news);
    void scheduleTick();
    void restart(Loop &loop);
    void cancel(Loop &loop);
    void startReanchor();
    bool storePrice(const QString &sym, double price);
    bool anchoredToday(const QString &sym) const;
    // Whether a re-anchor for the local day starting at `day` may still store: that day is
    // today and the anchor day (no later re-anchor has taken over).
    bool isAnchorDay(const QDateTime &day) const;

    QCoro::Task<void> yahooLoop(LoopToken token);
    QCoro::Task<void> rssLoop(LoopToken token);
    QCoro::Task<void> candleLoop(LoopToken token);
    QCoro::Task<void> backfillRun(LoopToken token);
    QCoro::Task<void> refHealLoop(LoopToken token);
    QCoro::Task<void> weatherLoop(LoopToken token);
    QCoro::Task<void> socialLoop(LoopToken token);
    QCoro::Task<void> systemLoop(LoopToken token);
    QCoro::Task<void> backfillEntry(WatchEntry entry, QString timeframe);
    // Stores the entry's price at the midnight starting `day`, counting it in `stored`.
    QCoro::Task<void> reanchorEntry(WatchEntry entry, QDateTime day, std::shared_ptr<int> stored);
    QCoro::Task<void> refreshWeatherPlace(QString key, double lat, double lon);
    QCoro::Task<bool> refreshSocialEntry(WatchEntry entry);

    QDateTime lastDataAtOrNull() const { return lastDataAt().value_or(QDateTime()); }

    Clock &m_clock;
    AlertEngine &m_alerts;
    QString m_systemRoot;

    // Published.
    QList<TickerLine> m_tickers;
    QList<TickerLine> m_allTickers;
    NewsSnapshot m_news;
    QList<NewsItem> m_newsItems; // the headlines of m_news as fetched
    std::optional<DataStamp> m_lastData;
    QStringList m_hlCoreMarkets;
    QStringList m_hlBuilderMarkets;
    bool m_marketsLoading = false;
    std::optional<std::chrono::milliseconds> m_marketsLoadStartedAt; // monotonic

    // Keyed by the watchlist symbol as the user sees it; never cleared while the program runs.
    QHash<QString, double> m_lastPrice;
    QHash<QString, double> m_prevClose;
    QHash<QString, QList<double>> m_sparkBuf;
    QHash<QString, QList<CandleRow>> m_candlesBuf;
    std::optional<QDateTime> m_anchorDay;
    // The local day whose midnight price each symbol's reference is; the fallbacks (the
    // exchange's previous day, the quote service's previous close) never replace a reference
    // anchored for the current day, so a heal or a restarted backfill does not make the day's
    // change jump.
    QHash<QString, QDateTime> m_anchoredOn;
    std::optional<QDateTime> m_anchorSucceededDay;

    QList<WatchEntry> m_watchlist;
    QHash<QString, QString> m_hlKeyToSym;
    QHash<QString, SlotValue> m_slotValues; // by WatchEntry::id()
    QHash<QString, WeatherClient::Reading> m_weatherCache; // by "lat,lon"
    std::optional<SystemClient::Counters> m_lastSystemCounters;

    QPointer<HLMidsStream> m_stream;
    // The silence of the stream, on the monotonic clock: the stream stamps its connections with
    // the wall clock, which may step. The connection the engine last saw, by its stamp, since
    // when it counts as open, and when the engine last looked.
    std::optional<std::chrono::milliseconds> m_lastMidsAt;
    std::optional<QDateTime> m_connectionStamp;
    std::chrono::milliseconds m_connectionSince{0};
    std::chrono::milliseconds m_connectionLookedAt{0};
    Clock::Timer m_tickTimer;
    quint64 m_tickGeneration = 0;
    int m_yahooCursor = 0;
    int m_candleCursor = 0;
    quint64 m_rssGeneration = 0; // raised by every restart of the news loop

    Loop m_yahoo{{}, &MarketDataSource::yahooLoop};
    Loop m_rss{{}, &MarketDataSource::rssLoop};
    Loop m_candle{{}, &MarketDataSource::candleLoop};
    Loop m_backfill{{}, &MarketDataSource::backfillRun};
    Loop m_refHeal{{}, &MarketDataSource::refHealLoop};
    Loop m_weather{{}, &MarketDataSource::weatherLoop};
    Loop m_social{{}, &MarketDataSource::socialLoop};
    Loop m_system{{}, &MarketDataSource::systemLoop};

    // Failures that come back on every pass while offline: written once as they begin and once
    // as they end.
    OutageLog m_refMissingLog{Log::data(), QtCriticalMsg, &m_clock};
    OutageLog m_anchorRollLog{Log::data(), QtCriticalMsg, &m_clock};
    OutageLog m_streamSilenceLog{Log::data(), QtCriticalMsg, &m_clock};

    bool m_running = false;
    bool m_rebuildQueued = false;
    bool m_settingsChangePending = false;
    std::unique_ptr<Prefs::UpdateStream<std::monostate>> m_settingsUpdates;
};
