#pragma once

#include "core/models/candle.h"
#include "core/models/chart_series.h"
#include "core/models/watch_entry.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringView>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>

// Loads the candles of one watchlist slot at one timeframe for a full-screen chart and keeps
// them fresh: every 15 s, every 30 s at "1h" and every 60 s at "1d". Exchange slots load from the
// exchange, quote-service slots from the quote service.
//
// Only the newest load may publish: a result that arrives after a newer load started, or after
// close(), is dropped. Each new load, close() and the loader's end also stop the request of the
// load before, so it does not run on to its timeout. A failed load shows "No data" only while no candles are shown; a
// failed refresh keeps the candles on screen. Lives on the main thread; call close() when the chart goes.
class ChartDetailSource : public QObject
{
    Q_OBJECT
public:
    // The last `n` candles of a market, oldest first; empty on any failure. Once a stop is
    // requested on `stop`, the loader no longer wants them and the request may end at once.
    using ExchangeCandles = std::function<QCoro::Task<QList<Candle>>(QString coin, QString interval, int n,
                                                                     std::optional<QString> dex, std::stop_token stop)>;
    using QuoteCandles =
        std::function<QCoro::Task<QList<Candle>>(QString symbol, QString interval, int n, std::stop_token stop)>;
    // Starts a timer that calls `onFire` every `interval` until the returned handle is destroyed.
    using RepeatingTimer =
        std::function<std::unique_ptr<QObject>(std::chrono::milliseconds interval, std::function<void()> onFire)>;

    // What the loader reaches outside itself. An empty member takes the program's own: the
    // exchange and quote-service clients, and a QTimer.
    struct Services
    {
        ExchangeCandles exchangeCandles;
        QuoteCandles quoteCandles;
        RepeatingTimer startTimer;
    };

    explicit ChartDetailSource(QObject *parent = nullptr);
    explicit ChartDetailSource(Services services, QObject *parent = nullptr);
    ~ChartDetailSource() override;

    // The last good load.
    const std::optional<ChartSeries> &series() const { return m_series; }
    // True while a first load runs with nothing to show.
    bool isLoading() const { return m_isLoading; }
    // Shown in place of candles ("No data").
    const std::optional<QString> &errorText() const { return m_errorText; }

    // Charts `entry` at `timeframe` with `bars` candles (a negative count counts as 0): clears
    // the shown series and error, loads with the spinner and starts the refresh timer.
    void open(const WatchEntry &entry, const QString &timeframe, int bars);
    // Another timeframe: clears the shown series, loads with the spinner and restarts the refresh
    // timer. The same timeframe changes nothing.
    void setTimeframe(const QString &timeframe);
    // Stops the timer and drops any load in flight; what is shown stays.
    void close();

    QString timeframe() const { return m_timeframe; }

    static std::chrono::milliseconds refreshInterval(QStringView timeframe);
    static QString noDataText();

Q_SIGNALS:
    // Each is emitted on every assignment, even of an equal value.
    void seriesChanged();
    void isLoadingChanged();
    void errorTextChanged();

private:
    struct Load
    {
        QString id;
        WatchEntry entry;
        QString timeframe;
        int bars = 0;
        std::stop_token stop;
    };

    void fetch(bool showSpinner);
    void startRefresh();
    void deliver(const QString &id, std::optional<ChartSeries> series);

    void setSeries(std::optional<ChartSeries> series);
    void setLoading(bool loading);
    void setErrorText(std::optional<QString> text);

    static QCoro::Task<void> run(QPointer<ChartDetailSource> self, Services services, Load load);

    Services m_services;
    std::optional<ChartSeries> m_series;
    bool m_isLoading = false;
    std::optional<QString> m_errorText;

    std::optional<WatchEntry> m_entry;
    QString m_timeframe = QStringLiteral("1h");
    int m_bars = 300;
    std::optional<QString> m_pendingID;
    std::stop_source m_loadStop; // stops the request of the load in flight
    std::unique_ptr<QObject> m_refreshTimer;
};
