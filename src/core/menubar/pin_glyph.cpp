/*
 * Picks a symbol name from a watchlist entry's kind and, for weather and system slots, its metric,
 * leaving the name absent for a ticker so that callers have to allow for none.
 */
#include "core/menubar/pin_glyph.h"

using namespace Qt::StringLiterals;

namespace PinGlyph {

std::optional<QString> name(const WatchEntry &entry)
{
    switch (entry.kind) {
    case SlotKind::Ticker:
        return std::nullopt;
    case SlotKind::Weather:
        // A weather entry without its weather settings gets the general symbol, and the same holds
        // for a metric the switch does not name.
        if (!entry.weather)
            return u"cloud.sun"_s;
        switch (entry.weather->metric) {
        case WeatherMetric::TempNow:
        case WeatherMetric::TempMinMax:
        case WeatherMetric::FeelsLike:
            return u"thermometer.medium"_s;
        case WeatherMetric::PrecipChance:
        case WeatherMetric::PrecipDepth:
            return u"umbrella"_s;
        case WeatherMetric::Uv:
            return u"sun.max"_s;
        case WeatherMetric::Wind:
            return u"wind"_s;
        }
        return u"cloud.sun"_s;
    case SlotKind::Social:
        return u"person.2"_s;
    case SlotKind::System:
        if (entry.system && entry.system->metric == SystemMetric::Network)
            return u"network"_s;
        return u"cpu"_s;
    }
    return std::nullopt;
}

} // namespace PinGlyph
