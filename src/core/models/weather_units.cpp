/*
 * Gives the weather units their display symbols and picks each default from the locale's
 * measurement system. The three defaults share one test, so a locale gets either all US units or
 * all metric ones.
 */
#include "core/models/weather_units.h"

using namespace Qt::StringLiterals;

namespace {

bool usesUsUnits(const QLocale &locale)
{
    return locale.measurementSystem() == QLocale::ImperialUSSystem;
}

} // namespace

QString label(TemperatureUnit unit)
{
    switch (unit) {
    case TemperatureUnit::Celsius:
        return u"°C"_s;
    case TemperatureUnit::Fahrenheit:
        return u"°F"_s;
    }
    // Reached only by a value outside the enumerators. Without a default case, compilers can warn
    // when a new unit has no symbol.
    return {};
}

QString label(WindUnit unit)
{
    switch (unit) {
    case WindUnit::Kmh:
        return u"km/h"_s;
    case WindUnit::Mph:
        return u"mph"_s;
    }
    return {};
}

QString label(PrecipUnit unit)
{
    switch (unit) {
    case PrecipUnit::Mm:
        return u"mm"_s;
    case PrecipUnit::Inch:
        return u"in"_s;
    }
    return {};
}

template<>
TemperatureUnit localeDefault<TemperatureUnit>(const QLocale &locale)
{
    return usesUsUnits(locale) ? TemperatureUnit::Fahrenheit : TemperatureUnit::Celsius;
}

template<>
WindUnit localeDefault<WindUnit>(const QLocale &locale)
{
    return usesUsUnits(locale) ? WindUnit::Mph : WindUnit::Kmh;
}

template<>
PrecipUnit localeDefault<PrecipUnit>(const QLocale &locale)
{
    return usesUsUnits(locale) ? PrecipUnit::Inch : PrecipUnit::Mm;
}
