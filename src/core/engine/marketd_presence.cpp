/*
 * Judges from the age of the last data whether the engine is live and emits a signal when that
 * verdict flips. start() checks once and arms a single-shot timer; each firing checks again and
 * arms the next, carrying the generation it began under. stop() and a new start() move the
 * generation on, which ends the older chain.
 */
#include "core/engine/marketd_presence.h"

#include "core/engine/market_data_source.h"
#include "core/platform/log.h"
#include "core/platform/number_format.h"

using namespace Qt::StringLiterals;

MarketdPresence::MarketdPresence(Clock &clock, LastData lastData, QObject *parent)
    : MarketdPresence(clock, std::move(lastData), {}, parent)
{ }

MarketdPresence::MarketdPresence(Clock &clock, LastData lastData, ExpectsData expectsData, QObject *parent)
    : QObject(parent)
    , m_clock(clock)
    , m_lastData(std::move(lastData))
    , m_expectsData(std::move(expectsData))
    , m_startedAt(clock.monotonicNow())
{ }

void MarketdPresence::start()
{
    // Set before check(), which measures the grace period from it while no data has come.
    m_startedAt = m_clock.monotonicNow();
    check();
    m_timer.cancel();
    schedule(++m_generation);
}

void MarketdPresence::stop()
{
    m_timer.cancel();
    ++m_generation;
}

void MarketdPresence::schedule(quint64 generation)
{
    m_timer = m_clock.singleShot(checkInterval, this, [this, generation] {
        // A callback left over from before a stop() or restart holds an older number and ends here
        // without arming another.
        if (generation != m_generation)
            return;
        check();
        schedule(generation);
    });
}

void MarketdPresence::check()
{
    const std::optional<DataStamp> lastData = m_lastData ? m_lastData() : std::nullopt;
    // Published on every check, so a view showing the age refreshes with it.
    m_lastUpdate = lastData ? std::optional(lastData->wall) : std::nullopt;
    Q_EMIT lastUpdateChanged();

    const std::chrono::milliseconds now = m_clock.monotonicNow();
    // Without an m_expectsData function, data counts as expected.
    const bool expectsData = !m_expectsData || m_expectsData();
    bool live = true;
    if (lastData) {
        const double age = double((now - lastData->monotonic).count()) / 1000;
        // With the default threshold of 2100, an age of 2099.9 s is live and 2100 s is not.
        live = !expectsData || age < m_stalenessThreshold;
        qCDebug(Log::dataPresence()).noquote()
            << u"engine data age="_s + NumberFormat::fixed(age, 1) + u"s, live="_s + (live ? u'1' : u'0');
    } else {
        // Nothing has arrived yet: live for the grace period after start().
        live = !expectsData || double((now - m_startedAt).count()) / 1000 < m_stalenessThreshold;
    }

    if (live == m_running)
        return;
    qCInfo(Log::dataPresence()).noquote() << u"data presence flipped: "_s + (live ? u"live"_s : u"no data"_s);
    // Stored before the signal, so a slot that calls running() reads the new state.
    m_running = live;
    Q_EMIT runningChanged(m_running);
}

MarketdPresence &MarketdPresence::shared()
{
    static MarketdPresence *const presence = new MarketdPresence( // lives as long as the process
        Clock::system(), [] { return MarketDataSource::shared().lastData(); },
        [] { return MarketDataSource::shared().expectsLiveData(); });
    return *presence;
}
