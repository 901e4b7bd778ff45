/*
 * Connects the model to the settings store: lists and units are read from their keys at each call,
 * with no copy kept in the model. The setters write to the key and emit nothing themselves; the
 * observers registered in the constructor turn a changed key into slotsChanged or unitsChanged.
 */
#include "ui/settings/tickers/tickers_pane_model.h"

#include "core/models/settings_keys.h"
#include "core/prefs/observation.h"
#include "ui/settings/kit/debouncer.h"

using namespace SettingsKeys;
using namespace std::chrono_literals;

// The pane's frame: its collaborators, the stored lists and the units. The search side lives
// in tickers_pane_search.cpp, the slot list and its editors in tickers_pane_slots.cpp.

TickersPaneModel::TickersPaneModel(TickersPaneServices services, QObject *parent)
    : QObject(parent)
    , m_services(std::move(services))
    , m_yahooDebounce(std::make_unique<Debouncer>(*m_services.clock, 300ms))
    , m_cityDebounce(std::make_unique<Debouncer>(*m_services.clock, 300ms))
{
    // The signal carries no data, so a listener reads the lists again through the getters below.
    m_observations << Prefs::observe({&fennerwhiskWatchlist(), &fennerwhiskHiddenTickers(), &fennerwhiskPinnedSlots()},
                                     {}, [this] { Q_EMIT slotsChanged(); });
    m_observations << Prefs::observe({&fennerwhiskWeatherUnit(), &fennerwhiskWindUnit(), &fennerwhiskPrecipUnit()}, {},
                                     [this] { Q_EMIT unitsChanged(); });
}

TickersPaneModel::~TickersPaneModel()
{
    // No observer may call into a model that is going.
    m_observations.clear();
}

QList<WatchEntry> TickersPaneModel::watchlist() const
{
    return fennerwhiskWatchlist().value();
}

QStringList TickersPaneModel::hidden() const
{
    return fennerwhiskHiddenTickers().value();
}

QStringList TickersPaneModel::pinnedSlots() const
{
    return fennerwhiskPinnedSlots().value();
}

void TickersPaneModel::writeWatchlist(const QList<WatchEntry> &watchlist)
{
    // This replaces the stored list whole, so a caller has to start from a fresh watchlist() and
    // change that; writing back an older copy would undo changes made in between.
    fennerwhiskWatchlist().setValue(watchlist);
}

TemperatureUnit TickersPaneModel::weatherUnit() const
{
    return fennerwhiskWeatherUnit().value();
}

void TickersPaneModel::setWeatherUnit(TemperatureUnit unit)
{
    fennerwhiskWeatherUnit().setValue(unit);
}

WindUnit TickersPaneModel::windUnit() const
{
    return fennerwhiskWindUnit().value();
}

void TickersPaneModel::setWindUnit(WindUnit unit)
{
    fennerwhiskWindUnit().setValue(unit);
}

PrecipUnit TickersPaneModel::precipUnit() const
{
    return fennerwhiskPrecipUnit().value();
}

void TickersPaneModel::setPrecipUnit(PrecipUnit unit)
{
    fennerwhiskPrecipUnit().setValue(unit);
}
