// The values of weather, social and system slots. A failed refresh keeps the previous value.

#include "core/engine/market_data_source.h"

#include "core/data/social_client.h"
#include "core/engine/slot_values.h"
#include "core/models/settings_keys.h"
#include "core/platform/number_format.h"
#include "core/prefs/key.h"

#include <cmath>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// Places are keyed by their coordinates' shortest round-trip texts: "40.7128,-74.006".
QString placeKey(const WeatherSlot &weather)
{
    return NumberFormat::describe(weather.lat) + u',' + NumberFormat::describe(weather.lon);
}

} // namespace

QCoro::Task<void> MarketDataSource::refreshWeather()
{
    // One request per place, however many slots show it.
    QHash<QString, WeatherSlot> places;
    // Slots of one place overwrite each other's entry, which is harmless because only the key and
    // the coordinates are read from it.
    for (const WatchEntry &entry : std::as_const(m_watchlist)) {
        if (entry.kind == SlotKind::Weather && entry.weather)
            places.insert(placeKey(*entry.weather), *entry.weather);
    }
    if (places.isEmpty())
        co_return;

    // Lives in the coroutine's frame and turns null if the source is destroyed during an await, so
    // members are touched only after testing it.
    const QPointer<MarketDataSource> self(this);
    std::vector<QCoro::Task<void>> children;
    children.reserve(std::size_t(places.size()));
    // A QCoro task starts running when it is called, so the requests overlap and the awaits below
    // only collect them.
    for (auto it = places.cbegin(); it != places.cend(); ++it)
        children.push_back(refreshWeatherPlace(it.key(), it->lat, it->lon));
    for (std::size_t i = 0; i < children.size(); ++i)
        co_await children[i];
    // Applied once after the last place has finished, so the lines are rebuilt once rather than
    // per place.
    if (self)
        applyWeatherFromCache();
}

// The key is taken by value, so the coroutine owns it across the await.
QCoro::Task<void> MarketDataSource::refreshWeatherPlace(QString key, double lat, double lon)
{
    const QPointer<MarketDataSource> self(this);
    const auto reading = co_await WeatherClient::fetch(lat, lon);
    // A failed fetch leaves the place's earlier reading in the cache.
    if (self && reading)
        m_weatherCache.insert(key, *reading);
}

// Formats the cached readings without any request, in the units the preferences hold at the time
// of the call. Slots that share a place share its reading, each picking its own metric from it.
void MarketDataSource::applyWeatherFromCache()
{
    const TemperatureUnit temp = Prefs::value(SettingsKeys::fennerwhiskWeatherUnit());
    const WindUnit wind = Prefs::value(SettingsKeys::fennerwhiskWindUnit());
    const PrecipUnit precip = Prefs::value(SettingsKeys::fennerwhiskPrecipUnit());
    const QDateTime current = now();
    bool stored = false;
    for (const WatchEntry &entry : std::as_const(m_watchlist)) {
        if (entry.kind != SlotKind::Weather || !entry.weather)
            continue;
        const auto reading = m_weatherCache.constFind(placeKey(*entry.weather));
        // A place that has never been read leaves its slots as they were.
        if (reading == m_weatherCache.cend())
            continue;
        m_slotValues.insert(entry.id(),
                            SlotValues::weather(*reading, entry.weather->metric, temp, wind, precip, current));
        stored = true;
    }
    if (stored) {
        markDataArrived();
        rebuild();
    }
}

QCoro::Task<void> MarketDataSource::refreshSocial()
{
    const QPointer<MarketDataSource> self(this);
    std::vector<QCoro::Task<bool>> children;
    for (const WatchEntry &entry : std::as_const(m_watchlist)) {
        // Each slot gets its own request, and the entry is copied into the child coroutine.
        if (entry.kind == SlotKind::Social && entry.social)
            children.push_back(refreshSocialEntry(entry));
    }
    bool changed = false;
    // The await stands left of the || on purpose: the other way round, the first success would
    // short-circuit the rest and leave their tasks unawaited.
    for (std::size_t i = 0; i < children.size(); ++i)
        changed = (co_await children[i]) || changed;
    if (self && changed)
        rebuild();
}

// Owns a copy of the entry, since the watchlist may change while the request is out. The caller
// must have checked that entry.social is set. Returns true only when a value was stored, which
// tells refreshSocial() to rebuild.
QCoro::Task<bool> MarketDataSource::refreshSocialEntry(WatchEntry entry)
{
    const QPointer<MarketDataSource> self(this);
    const SocialClient::FetchResult result =
        co_await SocialClient::fetchResult(entry.social->platform, entry.social->handle);
    if (!self || result.status != SocialClient::FetchResult::Status::Ok)
        co_return false;

    m_slotValues.insert(entry.id(), SlotValues::social(result.count, now()));
    markDataArrived();
    co_return true;
}

// Runs without suspending, so unlike the coroutines above it needs no guard on its own lifetime.
// It also leaves out markDataArrived(): readings of the local machine are not data received from
// outside.
void MarketDataSource::refreshSystem()
{
    const bool hasSystemSlot = std::any_of(m_watchlist.cbegin(), m_watchlist.cend(),
                                           [](const WatchEntry &entry) { return entry.kind == SlotKind::System; });
    if (!hasSystemSlot)
        return;
    const auto sample = SystemClient::sample(SystemClient::Clock::time_point(m_clock.monotonicNow()), m_systemRoot);
    if (!sample)
        return;
    // Must come before the counters are replaced, or the new sample would be set against itself
    // instead of the previous one.
    const SystemClient::Reading reading = SystemClient::reading(m_lastSystemCounters, *sample);
    m_lastSystemCounters = sample;

    const QDateTime current = now();
    for (const WatchEntry &entry : std::as_const(m_watchlist)) {
        if (entry.kind != SlotKind::System || !entry.system)
            continue;
        // A metric without a reading yet keeps the slot's previous value.
        if (std::optional<SlotValue> value = SlotValues::system(entry.system->metric, reading, current))
            m_slotValues.insert(entry.id(), std::move(*value));
    }
    rebuildSoon();
}
