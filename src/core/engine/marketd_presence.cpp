#include "core/engine/marketd_presence.h"

#include "core/engine/market_data_source.h"
#include "core/platform/log.h"
#include "core/platform/number_format.h"

using namespace Qt::StringLiterals;

MarketdPresence::MarketdPresence(Clock &clock, LastDataAt lastDataAt, QObject *parent)
    : MarketdPresence(clock, std::move(lastDataAt), {}, parent)
{ }

MarketdPresence::MarketdPresence(Clock &clock, LastDataAt lastDataAt, ExpectsData expectsData, QObject *parent)
    : QObject(parent)
    , m_clock(clock)
    , m_lastDataAt(std::move(lastDataAt))
    , m_expectsData(std::move(expectsData))
    , m_startedAt(clock.wallNow())
{ }

void MarketdPresence::start()
{
    m_startedAt = m_clock.wallNow();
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
        if (generation != m_generation)
            return;
        check();
        schedule(generation);
    });
}

void MarketdPresence::check()
{
    const std::optional<QDateTime> lastDataAt = m_lastDataAt ? m_lastDataAt() : std::nullopt;
    // Published on every check, so a view showing the age refreshes with it.
    m_lastUpdate = lastDataAt;
    Q_EMIT lastUpdateChanged();

    const QDateTime now = m_clock.wallNow();
    const bool expectsData = !m_expectsData || m_expectsData();
    bool live = true;
    if (lastDataAt) {
        // A clock that went backwards gives a negative age, which counts as live.
        const double age = double(lastDataAt->msecsTo(now)) / 1000;
        live = !expectsData || age < m_stalenessThreshold;
        qCDebug(Log::dataPresence()).noquote()
            << u"engine data age="_s + NumberFormat::fixed(age, 1) + u"s, live="_s + (live ? u'1' : u'0');
    } else {
        // Nothing has arrived yet: live for the grace period after start().
        live = !expectsData || double(m_startedAt.msecsTo(now)) / 1000 < m_stalenessThreshold;
    }

    if (live == m_running)
        return;
    qCInfo(Log::dataPresence()).noquote() << u"data presence flipped: "_s + (live ? u"live"_s : u"no data"_s);
    m_running = live;
    Q_EMIT runningChanged(m_running);
}

MarketdPresence &MarketdPresence::shared()
{
    static MarketdPresence *const presence = new MarketdPresence( // lives as long as the process
        Clock::system(), [] { return MarketDataSource::shared().lastDataAt(); },
        [] { return MarketDataSource::shared().expectsLiveData(); });
    return *presence;
}
