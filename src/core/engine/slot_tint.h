#pragma once

#include "core/data/weather_client.h"
#include "core/models/slot_options.h"
#include "core/models/strip_style.h"

#include <optional>

// The threshold rules that turn a weather or system reading into the tint level its slot is
// drawn at. Each rule tests its limits from the top down; a reading that is not a number is
// normal. The rules take metric values whatever units the user reads.
namespace SlotTint {

inline constexpr double windElevatedKmh = 39.0;
inline constexpr double windHighKmh = 62.0;
inline constexpr double rainElevatedMm = 10.0;
inline constexpr double rainHighMm = 30.0;

// CPU or memory use in percent: high from 85, elevated from 60.
SlotTintLevel utilisationLevel(double percent);
// High from 35 °C, elevated from 30 °C, low below 5 °C.
SlotTintLevel temperatureLevel(double celsius);
// Chance of rain in percent: high from 70, elevated from 40.
SlotTintLevel precipitationChanceLevel(double percent);
// High from 62 km/h, elevated from 39 km/h.
SlotTintLevel windLevel(double kmh);
// Today's rainfall: high from 30 mm, elevated from 10 mm.
SlotTintLevel rainfallTodayLevel(double mm);
// High from UV index 8, elevated from 3.
SlotTintLevel uvLevel(double index);

// The level of the reading a weather slot shows: the day's maximum for the high/low and UV
// metrics, the day's total for rainfall depth, else the current value.
SlotTintLevel weatherLevel(WeatherMetric metric, const WeatherClient::Reading &reading);

struct CpuRamLevels
{
    SlotTintLevel value; // of the CPU text
    SlotTintLevel secondary; // of the memory text

    friend bool operator==(const CpuRamLevels &, const CpuRamLevels &) = default;
};

// The utilisation levels of a CPU/RAM slot's two texts; normal for the CPU while it has no
// reading. Tested on the unrounded percent: 84.6 is shown as 85% but stays elevated.
CpuRamLevels systemCPURAMLevels(std::optional<double> cpuPercent, double ramPercent);

} // namespace SlotTint
