#pragma once

#include "core/data/chart_detail_loader.h"
#include "core/engine/ticker_feed.h"
#include "core/indicators/indicator.h"
#include "core/indicators/indicator_types.h"
#include "core/indicators/plugins/plugin_indicator.h"
#include "core/models/candle.h"
#include "core/models/ticker_line.h"
#include "core/models/watch_entry.h"
#include "core/platform/user_defaults.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class Clock;
class IndicatorThread;

// The state of one full-screen chart window: the symbol, its candles from the window's own
// loader, the live price from the engine's ticker lines, the indicators computed over the
// candles, the timeframe, the visible span and the crosshair readout. The chart view reads the
// properties and calls the operations; everything runs on the main thread except the indicator
// computation, which runs on an indicator thread of the view model's own.
//
// Every candle change recomputes the indicators. Each computation carries a generation and
// only the newest one publishes, so an older, slower run never replaces a newer result.
//
// Each change signal is emitted on every assignment, even of an equal value.
class FullscreenChartViewModel : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString symbol READ symbol NOTIFY symbolChanged)
    Q_PROPERTY(QList<Candle> candles READ candles NOTIFY candlesChanged)
    Q_PROPERTY(bool hasVolume READ hasVolume NOTIFY hasVolumeChanged)
    Q_PROPERTY(ChartIndicators indicators READ indicators NOTIFY indicatorsChanged)
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY isLoadingChanged)
    Q_PROPERTY(std::optional<QString> errorText READ errorText NOTIFY errorTextChanged)
    Q_PROPERTY(QString latestPriceText READ latestPriceText NOTIFY latestPriceTextChanged)
    Q_PROPERTY(QString latestPctText READ latestPctText NOTIFY latestPctTextChanged)
    Q_PROPERTY(bool isUp READ isUp NOTIFY isUpChanged)
    Q_PROPERTY(QString timeframe READ timeframe NOTIFY timeframeChanged)
    Q_PROPERTY(double visibleDomain READ visibleDomain NOTIFY visibleDomainChanged)
    Q_PROPERTY(
        std::optional<FullscreenChartViewModel::CrosshairReadout> crosshair READ crosshair NOTIFY crosshairChanged)

public:
    // The candle under the pointer: the instant as given (not snapped) and the nearest candle.
    struct CrosshairReadout
    {
        QDateTime date;
        Candle candle;

        friend bool operator==(const CrosshairReadout &, const CrosshairReadout &) = default;
    };

    // One item of the indicator menu.
    struct AvailableIndicator
    {
        QString id;
        QString name;
        IndicatorKind kind = IndicatorKind::Overlay;

        friend bool operator==(const AvailableIndicator &, const AvailableIndicator &) = default;
    };

    using TickerLines = TickerFeed::Lines;
    using WatchTickers = TickerFeed::Watch;
    // Every valid plug-in folder, read now. Blocking; called on the indicator thread and by
    // availableIndicators().
    using DiscoverPlugins = std::function<QList<PluginIndicator>()>;
    // Runs indicators over candles and sorts the output; called on the indicator thread.
    using ComputeIndicators = std::function<ChartIndicators(const QList<IndicatorPtr> &, const QList<Candle> &)>;
    // Runs `job` away from the main thread and resumes the caller on the main thread with its
    // result, or with nothing when the job was dropped.
    using RunInBackground =
        std::function<QCoro::Task<std::optional<ChartIndicators>>(std::function<ChartIndicators()> job)>;

    // What the view model reaches outside itself. An empty member takes the program's own: the
    // engine's lines and their change signal, the real candle clients and timer for the loader,
    // plug-in discovery, the indicator engine, an indicator thread owned by the view model, the
    // system clock and the standard settings suite.
    struct Services
    {
        TickerLines allTickers;
        WatchTickers watchTickers;
        ChartDetailSource::Services loader;
        DiscoverPlugins discoverPlugins;
        ComputeIndicators computeIndicators;
        RunInBackground runInBackground;
        Clock *clock = nullptr;
        std::optional<UserDefaults> settings;
    };

    // Candles a chart opens with and after each timeframe change.
    static constexpr int defaultSpanBars = 80;
    // Candles the loader is asked for.
    static constexpr int loadBars = 300;
    // Smaller span changes than this share of the span are ignored.
    static constexpr double domainThreshold = 0.01;

    explicit FullscreenChartViewModel(QObject *parent = nullptr);
    explicit FullscreenChartViewModel(Services services, QObject *parent = nullptr);
    // Drops any indicator work still queued; leaves the loader to the caller's close().
    ~FullscreenChartViewModel() override;

    // Published state.
    const QString &symbol() const { return m_symbol; }
    const QList<Candle> &candles() const { return m_candles; }
    bool hasVolume() const { return m_hasVolume; }
    const ChartIndicators &indicators() const { return m_indicators; }
    bool isLoading() const { return m_isLoading; }
    const std::optional<QString> &errorText() const { return m_errorText; }
    const QString &latestPriceText() const { return m_latestPriceText; }
    const QString &latestPctText() const { return m_latestPctText; }
    bool isUp() const { return m_isUp; }
    const QString &timeframe() const { return m_timeframe; }
    double visibleDomain() const { return m_visibleDomain; }
    const std::optional<CrosshairReadout> &crosshair() const { return m_crosshair; }

    // The window's own loader, and the watchlist slot it loads (none for a symbol that is not
    // a ticker of the watchlist).
    ChartDetailSource &detail() { return *m_detail; }
    const std::optional<WatchEntry> &entry() const { return m_entry; }

    // Shows `symbol`: the stored default timeframe (else "1h"), a span of 80 candles, the live
    // price, the engine's strip candles as placeholders, then loads its slot's candles.
    void open(const QString &symbol);
    // Stops the loader; what is shown stays.
    void close();
    // Another of the five timeframes: resets the span and the crosshair and reloads; the
    // current timeframe and any other text change nothing.
    void setTimeframe(const QString &timeframe);

    // Recomputes the indicators, e.g. after a plug-in was imported.
    void reload();
    // Flips one indicator in the stored selection (appending it switched on when missing),
    // then recomputes.
    void toggle(const QString &id);
    bool isEnabled(const QString &id) const;
    // The built-ins in menu order, then every plug-in found now, in discovery order.
    QList<AvailableIndicator> availableIndicators() const;

    // The candle nearest `date`; nothing clears the readout, as does having no candles.
    void setCrosshair(const std::optional<QDateTime> &date);

    // The span of 80 candles of the current timeframe.
    void resetZoom();
    // `seconds` unless it is within 1 % of the current span; not clamped.
    void setVisibleDomain(double seconds);
    // A pinch: `base` divided by `magnification`, clamped, under the 1 % rule.
    void zoom(double magnification, double base);
    // The span times `factor`, clamped; no 1 % rule.
    void stepZoom(double factor);
    // Zooms by `factor` about the pointer at `cursorFraction` of the plot; returns the new left
    // edge (from the exact new span, even when the 1 % rule keeps the old one).
    QDateTime zoomAnchored(double factor, double cursorFraction, const QDateTime &scrollX);

Q_SIGNALS:
    void symbolChanged();
    void candlesChanged();
    void hasVolumeChanged();
    void indicatorsChanged();
    void isLoadingChanged();
    void errorTextChanged();
    void latestPriceTextChanged();
    void latestPctTextChanged();
    void isUpChanged();
    void timeframeChanged();
    void visibleDomainChanged();
    void crosshairChanged();

private:
    void applySeries(const std::optional<ChartSeries> &series);
    void applyLivePrice(const QList<TickerLine> &lines);
    void recompute();
    void setCandles(QList<Candle> candles);
    // Sets the timeframe and its default span, then announces both: an observer of either sees
    // the whole change (a view that puts the newest candle at the right edge needs the new span).
    void setTimeframeAndSpan(const QString &timeframe);
    void setVisibleDomainValue(double seconds);
    void setCrosshairValue(std::optional<CrosshairReadout> readout);

    static QCoro::Task<void> publish(QPointer<FullscreenChartViewModel> self, quint64 generation,
                                     QCoro::Task<std::optional<ChartIndicators>> computation);

    Services m_services;

    QString m_symbol;
    QList<Candle> m_candles;
    bool m_hasVolume = false;
    ChartIndicators m_indicators;
    bool m_isLoading = false;
    std::optional<QString> m_errorText;
    QString m_latestPriceText;
    QString m_latestPctText;
    bool m_isUp = true;
    QString m_timeframe = QStringLiteral("1h");
    double m_visibleDomain = 0;
    std::optional<CrosshairReadout> m_crosshair;

    std::unique_ptr<ChartDetailSource> m_detail;
    std::optional<WatchEntry> m_entry;
    quint64 m_generation = 0;
    std::unique_ptr<IndicatorThread> m_thread; // last: stopped first; only with the default runner
};
