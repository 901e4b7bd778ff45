/*
 * Maps readings to tint levels. The single-value rules share rising(), which knows two lower
 * limits; temperature adds a low level beneath them. weatherLevel() picks the field and the rule
 * for a metric, and systemCPURAMLevels() applies the utilisation rule to each half of its slot.
 */
#include "core/engine/slot_tint.h"

namespace SlotTint {

namespace {

// Every comparison with NaN is false, so a reading that is not a number falls through to
// normal in each rule.
SlotTintLevel rising(double reading, double elevatedFrom, double highFrom)
{
    // Tested first because a high reading also passes the lower limit: with limits 60 and 85, 85
    // is high and 84.9 elevated. elevatedFrom must not exceed highFrom.
    if (reading >= highFrom)
        return SlotTintLevel::High;
    if (reading >= elevatedFrom)
        return SlotTintLevel::Elevated;
    return SlotTintLevel::Normal;
}

} // namespace

SlotTintLevel utilisationLevel(double percent)
{
    return rising(percent, 60, 85);
}

SlotTintLevel temperatureLevel(double celsius)
{
    const SlotTintLevel warm = rising(celsius, 30, 35);
    if (warm != SlotTintLevel::Normal)
        return warm;
    // The limit itself is normal: 4.9 is low, 5 is not.
    return celsius < 5 ? SlotTintLevel::Low : SlotTintLevel::Normal;
}

SlotTintLevel precipitationChanceLevel(double percent)
{
    return rising(percent, 40, 70);
}

SlotTintLevel windLevel(double kmh)
{
    return rising(kmh, windElevatedKmh, windHighKmh);
}

SlotTintLevel rainfallTodayLevel(double mm)
{
    return rising(mm, rainElevatedMm, rainHighMm);
}

SlotTintLevel uvLevel(double index)
{
    return rising(index, 3, 8);
}

SlotTintLevel weatherLevel(WeatherMetric metric, const WeatherClient::Reading &reading)
{
    switch (metric) {
    case WeatherMetric::TempNow:
        return temperatureLevel(reading.tempNow);
    case WeatherMetric::TempMinMax:
        // Only the maximum counts: a day from 3 to 36 °C is high, not low.
        return temperatureLevel(reading.tempMax);
    case WeatherMetric::FeelsLike:
        return temperatureLevel(reading.feelsLike);
    case WeatherMetric::PrecipChance:
        return precipitationChanceLevel(reading.precipChance);
    case WeatherMetric::PrecipDepth:
        return rainfallTodayLevel(reading.precipTodayMm);
    case WeatherMetric::Uv:
        return uvLevel(reading.uvTodayMax);
    case WeatherMetric::Wind:
        return windLevel(reading.windKmh);
    }
    // Reached only by a value outside the listed metrics.
    return SlotTintLevel::Normal;
}

CpuRamLevels systemCPURAMLevels(std::optional<double> cpuPercent, double ramPercent)
{
    return {.value = cpuPercent ? utilisationLevel(*cpuPercent) : SlotTintLevel::Normal,
            .secondary = utilisationLevel(ramPercent)};
}

} // namespace SlotTint
