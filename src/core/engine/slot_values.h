#pragma once

#include "core/data/social_client.h"
#include "core/data/system_client.h"
#include "core/data/weather_client.h"
#include "core/engine/slot_value.h"
#include "core/models/slot_options.h"
#include "core/models/weather_units.h"

#include <QDateTime>

#include <optional>

// What the engine stores for a weather, social or system slot from what its service read, stamped
// `now`. Pure: the refreshers store these, and EngineLists::nonTickerRow() turns them into lines.
namespace SlotValues {

// The metric's tag ("TEMP") with the reading beside it in the chosen units, the reading tinted.
SlotValue weather(const WeatherClient::Reading &reading, WeatherMetric metric, TemperatureUnit temp, WindUnit wind,
                  PrecipUnit precip, const QDateTime &now);

// The server's noun, upper-cased, with the count beside it ("STARS", "48.2K"); a count without a
// noun stands alone.
SlotValue social(const SocialClient::Count &count, const QDateTime &now);

// The metric's readings, the processor and memory tinted by their load; nothing while the
// metric has no reading yet.
std::optional<SlotValue> system(SystemMetric metric, const SystemClient::Reading &reading, const QDateTime &now);

} // namespace SlotValues
