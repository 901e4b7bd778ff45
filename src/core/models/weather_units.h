#pragma once

#include "core/prefs/raw_enum.h"

#include <QHashFunctions>
#include <QLocale>
#include <QString>

#include <array>
#include <utility>

// The units in which weather values are shown. Each is a setting whose default follows the
// measurement system of the locale: US units under the US system, metric under every other
// (the UK system included).

enum class TemperatureUnit { Celsius, Fahrenheit };

template<>
struct Prefs::RawValues<TemperatureUnit>
{
    static constexpr std::array values{std::pair{TemperatureUnit::Celsius, u"celsius"},
                                       std::pair{TemperatureUnit::Fahrenheit, u"fahrenheit"}};
};

inline size_t qHash(TemperatureUnit value, size_t seed = 0)
{
    return qHash(static_cast<int>(value), seed);
}

enum class WindUnit { Kmh, Mph };

template<>
struct Prefs::RawValues<WindUnit>
{
    static constexpr std::array values{std::pair{WindUnit::Kmh, u"kmh"}, std::pair{WindUnit::Mph, u"mph"}};
};

inline size_t qHash(WindUnit value, size_t seed = 0)
{
    return qHash(static_cast<int>(value), seed);
}

enum class PrecipUnit { Mm, Inch };

template<>
struct Prefs::RawValues<PrecipUnit>
{
    static constexpr std::array values{std::pair{PrecipUnit::Mm, u"mm"}, std::pair{PrecipUnit::Inch, u"inch"}};
};

inline size_t qHash(PrecipUnit value, size_t seed = 0)
{
    return qHash(static_cast<int>(value), seed);
}

// The unit's symbol as displayed ("°C", "km/h", "in").
QString label(TemperatureUnit unit);
QString label(WindUnit unit);
QString label(PrecipUnit unit);

// The default unit for a locale: localeDefault<WindUnit>() for the current one.
template<class Unit>
Unit localeDefault(const QLocale &locale = QLocale());

template<>
TemperatureUnit localeDefault<TemperatureUnit>(const QLocale &locale);
template<>
WindUnit localeDefault<WindUnit>(const QLocale &locale);
template<>
PrecipUnit localeDefault<PrecipUnit>(const QLocale &locale);
