/*
 * Carries a chosen watchlist entry to published candles along one path. open(), setTimeframe() and
 * the refresh timer all go through fetch(), which stamps a Load with a new id and stop token;
 * run() awaits the candles and hands them to deliver(), which publishes only while that id is
 * still the pending one. The coroutine works on its own copies and a QPointer, so the loader may
 * be destroyed while a request is out. Every published change passes through a setter that emits
 * its signal.
 */
#include "core/data/chart_detail_loader.h"

#include "core/data/hl_client.h"
#include "core/data/yahoo_client.h"
#include "core/platform/uuid_text.h"

#include <QTimer>
#include <QUuid>

#include <algorithm>
#include <utility>

using namespace Qt::StringLiterals;

namespace {

std::unique_ptr<QObject> startQtTimer(std::chrono::milliseconds interval, std::function<void()> onFire)
{
    auto timer = std::make_unique<QTimer>();
    timer->setInterval(interval);
    // The timer is its own context object, so the callback is tied to the timer's life: destroying
    // the returned handle ends both.
    QObject::connect(timer.get(), &QTimer::timeout, timer.get(), std::move(onFire));
    timer->start();
    return timer;
}

// Runs while m_services is being built, so later code calls the three functions without an empty
// check. A caller may replace just one of them.
ChartDetailSource::Services withDefaults(ChartDetailSource::Services services)
{
    if (!services.exchangeCandles)
        services.exchangeCandles = [](QString coin, QString interval, int n, std::optional<QString> dex,
                                      std::stop_token stop) {
            return HLClient::candles(std::move(coin), std::move(interval), n, std::move(dex), std::move(stop));
        };
    if (!services.quoteCandles)
        services.quoteCandles = YahooClient::candles;
    if (!services.startTimer)
        services.startTimer = startQtTimer;
    return services;
}

bool hasText(const std::optional<QString> &text)
{
    return text && !text->isEmpty();
}

} // namespace

ChartDetailSource::ChartDetailSource(QObject *parent) : ChartDetailSource(Services{}, parent)
{ }

ChartDetailSource::ChartDetailSource(Services services, QObject *parent)
    : QObject(parent), m_services(withDefaults(std::move(services)))
{ }

ChartDetailSource::~ChartDetailSource()
{
    m_loadStop.request_stop();
}

std::chrono::milliseconds ChartDetailSource::refreshInterval(QStringView timeframe)
{
    using namespace std::chrono_literals;
    if (timeframe == u"1h")
        return 30s;
    if (timeframe == u"1d")
        return 60s;
    return 15s;
}

QString ChartDetailSource::noDataText()
{
    return u"No data"_s;
}

void ChartDetailSource::open(const WatchEntry &entry, const QString &timeframe, int bars)
{
    m_entry = entry;
    m_timeframe = timeframe;
    m_bars = std::max(bars, 0);
    setSeries(std::nullopt);
    setErrorText(std::nullopt);
    fetch(true);
    startRefresh();
}

void ChartDetailSource::setTimeframe(const QString &timeframe)
{
    if (timeframe == m_timeframe)
        return;
    m_timeframe = timeframe;
    setSeries(std::nullopt);
    fetch(true);
    startRefresh();
}

void ChartDetailSource::close()
{
    m_loadStop.request_stop();
    m_refreshTimer.reset();
    // A stop is only a request, so a result can still arrive; with no pending id, deliver() turns
    // it away.
    m_pendingID.reset();
    m_entry.reset();
}

void ChartDetailSource::fetch(bool showSpinner)
{
    if (!m_entry)
        return;
    if (showSpinner) {
        // A new first load: an error left by the previous timeframe no longer applies.
        if (m_errorText)
            setErrorText(std::nullopt);
        // open() and setTimeframe() clear the series first, so this shows the spinner for them.
        // The timer passes false and leaves the spinner as it is.
        setLoading(!m_series);
    }
    // The load before this one is no longer wanted: stop its request. Should its result come
    // anyway, it fails the id check in deliver().
    m_loadStop.request_stop();
    // A stop source cannot be re-armed once stopped, so each load needs a new one; tokens of older
    // loads stay stopped.
    m_loadStop = std::stop_source();
    Load load{UuidText::toString(QUuid::createUuid()), *m_entry, m_timeframe, m_bars, m_loadStop.get_token()};
    // Must be set before run(): a QCoro task starts at once and could reach deliver() before the
    // call returns.
    m_pendingID = load.id;
    run(QPointer(this), m_services, std::move(load));
}

// Static, with parameters by value: they live in the coroutine's frame and stay valid across
// co_await even when the loader is gone.
QCoro::Task<void> ChartDetailSource::run(QPointer<ChartDetailSource> self, Services services, Load load)
{
    const WatchEntry &entry = load.entry;
    QList<Candle> candles;
    // An entry with another source, or without the symbol for its source, starts no request and
    // leaves the list empty, which counts as a failed load.
    if (entry.source == u"hl" && hasText(entry.hl))
        candles = co_await services.exchangeCandles(*entry.hl, load.timeframe, load.bars, entry.dex, load.stop);
    else if (entry.source == u"yahoo" && hasText(entry.yahoo))
        candles = co_await services.quoteCandles(*entry.yahoo, load.timeframe, load.bars, load.stop);

    std::optional<ChartSeries> series;
    if (!candles.isEmpty()) {
        // Has to be computed before the list is moved into the series below.
        const bool hasVolume =
            std::any_of(candles.cbegin(), candles.cend(), [](const Candle &candle) { return candle.v > 0; });
        series = ChartSeries{entry.sym, load.timeframe, hasVolume, std::move(candles), load.id};
    }
    if (!self)
        co_return;
    self->deliver(load.id, std::move(series));
}

void ChartDetailSource::deliver(const QString &id, std::optional<ChartSeries> series)
{
    // If load A is out when a change of timeframe starts load B, the pending id is B's, and A's
    // candles end here.
    if (!m_pendingID || *m_pendingID != id)
        return;
    if (series) {
        setSeries(std::move(series));
        setErrorText(std::nullopt);
        setLoading(false);
    } else if (!m_series) {
        // Reached by a failed refresh too when nothing is shown yet. With candles on screen
        // neither branch runs, so a failure there emits no signal.
        setErrorText(noDataText());
        setLoading(false);
    }
}

void ChartDetailSource::startRefresh()
{
    // Destroys the old timer before the new one is made, so the two never run side by side.
    m_refreshTimer.reset();
    m_refreshTimer = m_services.startTimer(refreshInterval(m_timeframe), [self = QPointer(this)] {
        if (self)
            self->fetch(false);
    });
}

void ChartDetailSource::setSeries(std::optional<ChartSeries> series)
{
    m_series = std::move(series);
    Q_EMIT seriesChanged();
}

void ChartDetailSource::setLoading(bool loading)
{
    m_isLoading = loading;
    Q_EMIT isLoadingChanged();
}

void ChartDetailSource::setErrorText(std::optional<QString> text)
{
    m_errorText = std::move(text);
    Q_EMIT errorTextChanged();
}
