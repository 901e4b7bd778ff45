/*
 * Builds the stored value of a slot from a service's reading. The clients supply the texts and
 * SlotTint the levels; the functions keep no state and take the time from the caller.
 */
#include "core/engine/slot_values.h"

#include "core/data/blank_text.h"
#include "core/engine/slot_tint.h"
#include "core/platform/number_format.h"

#include <cmath>

using namespace Qt::StringLiterals;

namespace SlotValues {

namespace {

QString countText(double value)
{
    // A count that is negative, infinite or not a number shows as zero.
    if (!std::isfinite(value) || value < 0)
        return u"0"_s;
    // Rounded first, so 999.6 already counts as a thousand.
    const double rounded = std::round(value);
    // 999.6 rounds to 1000 and is compacted, while 999.4 stays "999".
    if (rounded >= 1000)
        return SocialClient::compact(rounded);
    return NumberFormat::fixed(rounded, 0);
}

} // namespace

SlotValue weather(const WeatherClient::Reading &reading, WeatherMetric metric, TemperatureUnit temp, WindUnit wind,
                  PrecipUnit precip, const QDateTime &now)
{
    const CellText cell = WeatherClient::cellValue(reading, metric, temp, wind, precip);
    // The tint colours the secondary text, which carries the reading.
    return SlotValue{
        cell.value, QString(), now, cell.secondary, SlotTintLevel::Normal, SlotTint::weatherLevel(metric, reading)};
}

SlotValue social(const SocialClient::Count &count, const QDateTime &now)
{
    const QString noun = BlankText::trimmed(count.label).toUpper();
    const QString number = countText(count.value);
    // The count takes the main text only when there is no noun: "stars" with 12 gives "STARS" and
    // "12" beside it, a blank label gives just "12".
    SlotValue value{noun.isEmpty() ? number : noun, QString(), now, std::nullopt, SlotTintLevel::Normal,
                    SlotTintLevel::Normal};
    if (!noun.isEmpty())
        value.secondary = number;
    return value;
}

std::optional<SlotValue> system(SystemMetric metric, const SystemClient::Reading &reading, const QDateTime &now)
{
    const auto cell = SystemClient::cellValue(metric, reading);
    if (!cell)
        return std::nullopt;
    SlotValue value{cell->value, QString(), now, cell->secondary, SlotTintLevel::Normal, SlotTintLevel::Normal};
    // Other metrics keep both texts at the normal level.
    if (metric == SystemMetric::CpuRam) {
        // Takes the raw percentages from the reading, since the cell holds only display texts.
        const auto levels = SlotTint::systemCPURAMLevels(reading.cpuPercent, reading.ramPercent);
        value.valueLevel = levels.value;
        value.secondaryLevel = levels.secondary;
    }
    return value;
}

} // namespace SlotValues
