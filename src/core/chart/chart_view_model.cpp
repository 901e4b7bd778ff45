#include "core/chart/chart_view_model.h"

#include "core/chart/chart_math.h"
#include "core/indicators/builtin_indicators.h"
#include "core/indicators/indicator_engine.h"
#include "core/indicators/indicator_selection.h"
#include "core/indicators/indicator_thread.h"
#include "core/indicators/plugins/plugin_loader.h"
#include "core/models/chart_detail_codec.h"
#include "core/models/settings_keys.h"
#include "core/models/timeframe_lists.h"
#include "core/platform/clock.h"

#include <QHash>

#include <algorithm>

using namespace Qt::StringLiterals;
namespace Math = FullscreenChartMath;

namespace {

// Used by open() when the stored default is not a supported timeframe.
const QString fallbackTimeframe = u"1h"_s;

bool isSupportedTimeframe(const QString &timeframe)
{
    return CandleTimeframe::supported().contains(timeframe);
}

double defaultSpan(const QString &timeframe)
{
    return Math::defaultDomain(timeframe, FullscreenChartViewModel::defaultSpanBars);
}

// The first ticker line of `symbol`; weather, social and system lines never match.
const TickerLine *tickerLine(const QList<TickerLine> &lines, const QString &symbol)
{
    const auto found = std::find_if(lines.cbegin(), lines.cend(), [&](const TickerLine &line) {
        return line.kind() == SlotKind::Ticker && line.symbol() == symbol;
    });
    // Points into the caller's list, so the list must outlive the use of the result.
    return found == lines.cend() ? nullptr : &*found;
}

QList<QList<double>> ohlcRows(const QList<CandleRow> &rows)
{
    QList<QList<double>> ohlc;
    ohlc.reserve(rows.size());
    for (const CandleRow &row : rows)
        ohlc.append(QList<double>(row.cbegin(), row.cend()));
    return ohlc;
}

// The enabled entries of the selection as indicators, in selection order: a built-in where
// the id names one, else the plug-in of that id (the first discovered wins), else nothing.
QList<IndicatorPtr> instantiateEnabled(const QList<IndicatorConfig> &selection,
                                       const FullscreenChartViewModel::DiscoverPlugins &discoverPlugins)
{
    QList<IndicatorConfig> enabled;
    std::copy_if(selection.cbegin(), selection.cend(), std::back_inserter(enabled),
                 [](const IndicatorConfig &config) { return config.enabled; });
    // Leaves before plug-in discovery, which is not needed when nothing is enabled.
    if (enabled.isEmpty())
        return {};

    // The hash below holds pointers into this list, so it must stay alive and unchanged until the
    // loop over the enabled entries is done.
    const QList<PluginIndicator> plugins = discoverPlugins();
    QHash<QString, const PluginIndicator *> pluginsByID;
    for (const PluginIndicator &plugin : plugins) {
        if (!pluginsByID.contains(plugin.manifest().id))
            pluginsByID.insert(plugin.manifest().id, &plugin);
    }

    QList<IndicatorPtr> indicators;
    for (const IndicatorConfig &config : enabled) {
        if (IndicatorPtr builtin = BuiltinIndicators::make(config.id, config.params)) {
            indicators.append(std::move(builtin));
        } else if (const PluginIndicator *plugin = pluginsByID.value(config.id)) {
            // Makes a separate object with the configured parameters, because the discovered
            // plug-ins go away when this function returns.
            indicators.append(std::make_shared<const PluginIndicator>(plugin->withParams(config.params)));
        }
    }
    return indicators;
}

// Fills each service tested here that the caller left empty. The background runner is not among
// them: its default needs a thread owned by the view model, so the constructor sets it up.
FullscreenChartViewModel::Services withDefaults(FullscreenChartViewModel::Services services)
{
    if (!services.allTickers)
        services.allTickers = TickerFeed::engineLines;
    if (!services.watchTickers)
        services.watchTickers = TickerFeed::watchEngine;
    if (!services.discoverPlugins)
        services.discoverPlugins = PluginLoader::discover;
    if (!services.computeIndicators)
        services.computeIndicators = IndicatorEngine::compute;
    if (!services.clock)
        services.clock = &Clock::system();
    if (!services.settings)
        services.settings = UserDefaults::standard();
    return services;
}

} // namespace

FullscreenChartViewModel::FullscreenChartViewModel(QObject *parent) : FullscreenChartViewModel(Services{}, parent)
{ }

FullscreenChartViewModel::FullscreenChartViewModel(Services services, QObject *parent)
    : QObject(parent)
    , m_services(withDefaults(std::move(services)))
    , m_detail(std::make_unique<ChartDetailSource>(m_services.loader))
{
    // The thread is created only if the caller brought no runner. The lambda keeps a bare pointer
    // to it, so the runner must not be called once m_thread is gone.
    if (!m_services.runInBackground) {
        m_thread = std::make_unique<IndicatorThread>();
        m_services.runInBackground = [thread = m_thread.get()](std::function<ChartIndicators()> job) {
            return thread->run<ChartIndicators>(std::move(job));
        };
    }

    // Each loader signal is handled by copying the loader's state first and signalling afterwards,
    // so listeners read the new value. With `this` as context, Qt drops the connections when the
    // view model is destroyed.
    connect(m_detail.get(), &ChartDetailSource::seriesChanged, this, [this] { applySeries(m_detail->series()); });
    connect(m_detail.get(), &ChartDetailSource::isLoadingChanged, this, [this] {
        m_isLoading = m_detail->isLoading();
        Q_EMIT isLoadingChanged();
    });
    connect(m_detail.get(), &ChartDetailSource::errorTextChanged, this, [this] {
        m_errorText = m_detail->errorText();
        Q_EMIT errorTextChanged();
    });
    m_services.watchTickers(this, [this] { applyLivePrice(m_services.allTickers()); });
}

FullscreenChartViewModel::~FullscreenChartViewModel() = default;

void FullscreenChartViewModel::open(const QString &symbol)
{
    m_symbol = symbol;
    Q_EMIT symbolChanged();

    const UserDefaults &settings = *m_services.settings;
    QString timeframe = Prefs::value(settings, SettingsKeys::fennerwhiskChartDefaultTimeframe());
    if (!isSupportedTimeframe(timeframe))
        timeframe = fallbackTimeframe;
    // Must precede opening the loader, because applySeries() rejects a series whose timeframe
    // differs from the current one.
    setTimeframeAndSpan(timeframe);

    const QList<WatchEntry> watchlist = Prefs::value(settings, SettingsKeys::fennerwhiskWatchlist());
    const auto slot = std::find_if(watchlist.cbegin(), watchlist.cend(), [&](const WatchEntry &entry) {
        return entry.kind == SlotKind::Ticker && entry.sym == symbol;
    });
    // Kept as a copy, since the watchlist is local. Without a matching ticker slot there is
    // nothing to hand to the loader, and the chart has only what the ticker feed supplies.
    m_entry = slot == watchlist.cend() ? std::nullopt : std::optional(*slot);

    // The old readout holds a candle of the chart shown before.
    setCrosshairValue(std::nullopt);

    const QList<TickerLine> lines = m_services.allTickers();
    applyLivePrice(lines);

    // The engine's strip candles fill the chart until the loader answers.
    if (const TickerLine *line = tickerLine(lines, symbol)) {
        QList<Candle> placeholders =
            ChartDetailCodec::placeholder(ohlcRows(line->candles()), timeframe, m_services.clock->wallNow());
        if (!placeholders.isEmpty()) {
            setCandles(std::move(placeholders));
            recompute();
        }
    }

    if (m_entry) {
        // Comes after the placeholders, so that a series from the loader replaces them and not the
        // other way round.
        m_detail->open(*m_entry, timeframe, loadBars);
    } else {
        // A loader still running for a previous symbol would put its candles under this one.
        m_detail->close();
    }
}

void FullscreenChartViewModel::close()
{
    // Stops the loader only; the symbol, candles and indicators stay as they are.
    m_detail->close();
}

void FullscreenChartViewModel::setTimeframe(const QString &timeframe)
{
    // Choosing the current timeframe again does nothing, so it does not undo the user's zoom.
    if (timeframe == m_timeframe || !isSupportedTimeframe(timeframe))
        return;
    setTimeframeAndSpan(timeframe);
    setCrosshairValue(std::nullopt);
    // Asked last, once m_timeframe is the one the answer will be checked against. The previous
    // candles stay on show until a matching series arrives.
    m_detail->setTimeframe(timeframe);
}

void FullscreenChartViewModel::reload()
{
    // Fetches no candles: it reads the selection again and computes over the candles already held.
    recompute();
}

void FullscreenChartViewModel::toggle(const QString &id)
{
    const UserDefaults &settings = *m_services.settings;
    // The changed selection must be stored before recompute(), which reads it back from the
    // settings instead of taking it as an argument.
    IndicatorSelection::store(IndicatorSelection::toggled(IndicatorSelection::load(settings), id), settings);
    recompute();
}

bool FullscreenChartViewModel::isEnabled(const QString &id) const
{
    return IndicatorSelection::isEnabled(IndicatorSelection::load(*m_services.settings), id);
}

QList<FullscreenChartViewModel::AvailableIndicator> FullscreenChartViewModel::availableIndicators() const
{
    QList<AvailableIndicator> available;
    for (const IndicatorPtr &builtin : BuiltinIndicators::all())
        available.append(AvailableIndicator{builtin->id(), builtin->displayName(), builtin->kind()});
    // Discovery runs anew on each call, so the list reflects the plug-ins present at that moment.
    for (const PluginIndicator &plugin : m_services.discoverPlugins())
        available.append(AvailableIndicator{plugin.manifest().id, plugin.manifest().name, plugin.kind()});
    return available;
}

void FullscreenChartViewModel::setCrosshair(const std::optional<QDateTime> &date)
{
    if (!date) {
        setCrosshairValue(std::nullopt);
        return;
    }
    const std::optional<qsizetype> index = Math::nearestIndex(*date, m_candles);
    // The readout keeps the requested instant and pairs it with the nearest candle, so its date
    // need not equal the candle's time. With no candles there is no index and the crosshair is
    // cleared.
    setCrosshairValue(index ? std::optional(CrosshairReadout{*date, m_candles.at(*index)}) : std::nullopt);
}

void FullscreenChartViewModel::resetZoom()
{
    // Skips the threshold, so the exact default span returns even from a span very close to it.
    setVisibleDomainValue(defaultSpan(m_timeframe));
}

void FullscreenChartViewModel::setVisibleDomain(double seconds)
{
    // Compares with the span now shown; a change within the threshold writes the current span
    // again.
    setVisibleDomainValue(Math::quantized(seconds, m_visibleDomain, domainThreshold));
}

void FullscreenChartViewModel::zoom(double magnification, double base)
{
    // Scales the given base, not the current span, so that a pinch reported as a running total
    // does not compound: from base 3600, magnification 2 gives 1800 and a later 4 gives 900.
    const double target = Math::zoom(base, magnification, Math::minDomainSeconds, Math::maxDomainSeconds);
    setVisibleDomainValue(Math::quantized(target, m_visibleDomain, domainThreshold));
}

void FullscreenChartViewModel::stepZoom(double factor)
{
    if (factor > 0 && m_visibleDomain > 0) {
        // Steps from the current span and skips the threshold, so even a small factor takes effect
        // until a limit is reached.
        setVisibleDomainValue(Math::step(m_visibleDomain, factor, Math::minDomainSeconds, Math::maxDomainSeconds));
    } else {
        // Keeps the span but still sends the signal.
        setVisibleDomainValue(m_visibleDomain);
    }
}

QDateTime FullscreenChartViewModel::zoomAnchored(double factor, double cursorFraction, const QDateTime &scrollX)
{
    const Math::AnchoredZoom zoomed = Math::zoomAnchored(m_visibleDomain, factor, cursorFraction, scrollX,
                                                         Math::minDomainSeconds, Math::maxDomainSeconds);
    setVisibleDomainValue(Math::quantized(zoomed.domain, m_visibleDomain, domainThreshold));
    // The left edge is handed back, not stored here; the caller has to scroll to it.
    return zoomed.scrollX;
}

void FullscreenChartViewModel::applySeries(const std::optional<ChartSeries> &series)
{
    // The loader clears its series on a timeframe change, and a late answer for the previous
    // timeframe must not replace what is shown.
    if (!series || series->timeframe != m_timeframe)
        return;
    // Set before setCandles() sends its signal, so a listener that redraws on new candles already
    // reads the matching volume flag.
    m_hasVolume = series->hasVolume;
    setCandles(series->candles);
    Q_EMIT hasVolumeChanged();
    recompute();
}

void FullscreenChartViewModel::applyLivePrice(const QList<TickerLine> &lines)
{
    // Ticker updates can arrive before the first open(), when there is no symbol to look up.
    if (m_symbol.isEmpty())
        return;
    const TickerLine *line = tickerLine(lines, m_symbol);
    if (!line)
        return;
    m_latestPriceText = line->priceText();
    Q_EMIT latestPriceTextChanged();
    m_latestPctText = line->pctText();
    Q_EMIT latestPctTextChanged();
    m_isUp = line->isUp();
    Q_EMIT isUpChanged();
}

void FullscreenChartViewModel::recompute()
{
    // Snapshots taken here; the job shares nothing with the main thread.
    std::function<ChartIndicators()> job = [selection = IndicatorSelection::load(*m_services.settings),
                                            candles = m_candles, discover = m_services.discoverPlugins,
                                            compute = m_services.computeIndicators] {
        // Plug-in discovery and the creation of indicators happen inside the job, so they run
        // wherever the background runner puts it.
        return compute(instantiateEnabled(selection, discover), candles);
    };
    // Raised before the job starts, which makes each computation still running out of date. If
    // number 4 is under way and this makes it 5, the result of 4 is dropped even if it arrives
    // last.
    ++m_generation;
    publish(QPointer(this), m_generation, m_services.runInBackground(std::move(job)));
}

// Works through `self` because the view model may be destroyed while the coroutine waits. The
// parameters are taken by value so that they live in the coroutine's frame across the wait.
QCoro::Task<void> FullscreenChartViewModel::publish(QPointer<FullscreenChartViewModel> self, quint64 generation,
                                                    QCoro::Task<std::optional<ChartIndicators>> computation)
{
    std::optional<ChartIndicators> result = co_await computation;
    // Gone, superseded by a newer computation, or dropped by a stopping thread.
    if (!self || self->m_generation != generation || !result)
        co_return;
    self->m_indicators = std::move(*result);
    Q_EMIT self->indicatorsChanged();
}

void FullscreenChartViewModel::setCandles(QList<Candle> candles)
{
    m_candles = std::move(candles);
    Q_EMIT candlesChanged();
}

void FullscreenChartViewModel::setTimeframeAndSpan(const QString &timeframe)
{
    // Both fields are written before either signal goes out, so a listener to one never sees the
    // new span with the old timeframe.
    m_timeframe = timeframe;
    m_visibleDomain = defaultSpan(timeframe);
    Q_EMIT visibleDomainChanged();
    Q_EMIT timeframeChanged();
}

void FullscreenChartViewModel::setVisibleDomainValue(double seconds)
{
    // Signals even when the value is unchanged, so callers rely on no comparison here.
    m_visibleDomain = seconds;
    Q_EMIT visibleDomainChanged();
}

void FullscreenChartViewModel::setCrosshairValue(std::optional<CrosshairReadout> readout)
{
    m_crosshair = std::move(readout);
    Q_EMIT crosshairChanged();
}
