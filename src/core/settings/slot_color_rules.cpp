/*
 * Describes the colour settings of a slot: which states it can take, what they are called, which
 * thresholds separate them, and which chosen colours its swatch shows. The answers depend on the
 * slot's kind and, for weather and system slots, on its metric. levels() and thresholdText() group
 * the metrics alike, so a new metric needs a case in both as well as in metricLabelName().
 */
#include "core/settings/slot_color_rules.h"

using namespace Qt::StringLiterals;

namespace SlotColorRules {

namespace {

using Level = SlotTintLevel;

} // namespace

// Levels run from lowest to highest. Only the temperature metrics have a Low level; rain, UV and
// wind start at Normal.
QList<SlotTintLevel> levels(const WatchEntry &entry)
{
    if (entry.kind == SlotKind::Weather && entry.weather) {
        switch (entry.weather->metric) {
        case WeatherMetric::TempNow:
        case WeatherMetric::TempMinMax:
        case WeatherMetric::FeelsLike:
            return {Level::Low, Level::Normal, Level::Elevated, Level::High};
        case WeatherMetric::PrecipChance:
        case WeatherMetric::PrecipDepth:
        case WeatherMetric::Uv:
        case WeatherMetric::Wind:
            return {Level::Normal, Level::Elevated, Level::High};
        }
    }
    if (entry.kind == SlotKind::System && entry.system && entry.system->metric == SystemMetric::CpuRam)
        return {Level::Normal, Level::Elevated, Level::High};
    // Tickers, social slots, other system metrics and slots without their metric details all end
    // here with a single level.
    return {Level::Normal};
}

QString levelName(SlotTintLevel level)
{
    switch (level) {
    case Level::Normal:
        return u"Normal"_s;
    case Level::Elevated:
        return u"Elevated"_s;
    case Level::High:
        return u"High"_s;
    case Level::Low:
        // Low is given only to temperature metrics by levels(), so its name can speak of cold.
        return u"Cold"_s;
    }
    return {};
}

bool hasMetricLabel(const WatchEntry &entry)
{
    return entry.kind == SlotKind::Weather || entry.kind == SlotKind::Social;
}

QString metricLabelName(const WatchEntry &entry)
{
    // The details are optional, so a weather slot without them gets the general word before the
    // switch would read them.
    if (entry.kind != SlotKind::Weather || !entry.weather)
        return u"Label"_s;
    switch (entry.weather->metric) {
    case WeatherMetric::TempNow:
        return u"TEMP"_s;
    case WeatherMetric::TempMinMax:
        return u"HIGH / LOW"_s;
    case WeatherMetric::FeelsLike:
        return u"FEELS"_s;
    case WeatherMetric::PrecipChance:
    case WeatherMetric::PrecipDepth:
        return u"RAIN"_s;
    case WeatherMetric::Uv:
        return u"UV"_s;
    case WeatherMetric::Wind:
        return u"WIND"_s;
    }
    return u"Label"_s;
}

// The figures are plain text and not taken from constants, so a changed band has to be edited here
// by hand. Empty for tickers and social slots, and for weather slots without details.
QString thresholdText(const WatchEntry &entry)
{
    if (entry.kind == SlotKind::Weather) {
        if (!entry.weather)
            return {};
        switch (entry.weather->metric) {
        case WeatherMetric::TempNow:
        case WeatherMetric::TempMinMax:
        case WeatherMetric::FeelsLike:
            return u"Cold below 5°C, elevated from 30°C, high from 35°C."_s;
        case WeatherMetric::PrecipChance:
            return u"Elevated from a 40% chance, high from 70%."_s;
        case WeatherMetric::PrecipDepth:
            return u"Elevated from 10mm of rain today, high from 30mm."_s;
        case WeatherMetric::Uv:
            return u"Elevated from UV 3, high from UV 8."_s;
        case WeatherMetric::Wind:
            return u"Elevated from 39 km/h (strong breeze), high from 62 km/h (gale)."_s;
        }
        // Returning here keeps a weather slot from running on into the system wording.
        return {};
    }
    if (entry.kind == SlotKind::System) {
        if (entry.system && entry.system->metric == SystemMetric::CpuRam)
            return u"Elevated from 60%, high from 85%."_s;
        return u"Throughput has no high or low band, so it uses one colour."_s;
    }
    return {};
}

QString footCaption(const WatchEntry &entry)
{
    const QString tail = u"Set a state to Default to leave it uncoloured."_s;
    const QString sentence = thresholdText(entry);
    // An empty sentence adds no leading space. For UV the caption reads "Elevated from UV 3, high
    // from UV 8. Set a state to Default to leave it uncoloured."
    return sentence.isEmpty() ? tail : sentence + u' ' + tail;
}

QList<StripColor> swatchShown(const SlotColorPalette &palette)
{
    QList<StripColor> shown;
    // The order is fixed as label, low, elevated, high, and Plain means no colour was chosen. With
    // only low and high set, two colours come out, low first; the same colour chosen twice appears
    // twice, and an all-Plain palette gives an empty list.
    for (const StripColor color : {palette.label, palette.low, palette.elevated, palette.high}) {
        if (color != StripColor::Plain)
            shown.append(color);
    }
    return shown;
}

QString title(const QString &symbol)
{
    return symbol + u" colours"_s;
}

QString note()
{
    return u"The area stays white so you can always find the slot."_s;
}

QString toggleText()
{
    return u"Colour this slot"_s;
}

QString steadyNote()
{
    return u"Steady — it doesn't change with the reading."_s;
}

QString buttonHelp()
{
    return u"Reading colours for this slot — one per state"_s;
}

} // namespace SlotColorRules
