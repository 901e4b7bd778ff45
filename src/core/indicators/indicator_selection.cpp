/*
 * Loads and stores the shared indicator list and works out changed versions of it. The editing
 * functions take the list by value and return the result, so nothing is persisted until the caller
 * passes it to store().
 */
#include "core/indicators/indicator_selection.h"

#include "core/models/settings_keys.h"

#include <algorithm>

namespace IndicatorSelection {

namespace {

// Non-const begin() detaches a shared QList, so writing through the iterator changes only this
// copy. Appending to the list invalidates it.
QList<IndicatorConfig>::iterator firstWithID(QList<IndicatorConfig> &configs, const QString &id)
{
    return std::find_if(configs.begin(), configs.end(), [&](const IndicatorConfig &config) { return config.id == id; });
}

} // namespace

QList<IndicatorConfig> load(const UserDefaults &suite)
{
    return Prefs::value(suite, SettingsKeys::fennerwhiskIndicatorsGlobal());
}

void store(const QList<IndicatorConfig> &configs, const UserDefaults &suite)
{
    Prefs::setValue(suite, SettingsKeys::fennerwhiskIndicatorsGlobal(), configs);
}

bool isEnabled(const QList<IndicatorConfig> &configs, const QString &id)
{
    const auto found =
        std::find_if(configs.cbegin(), configs.cend(), [&](const IndicatorConfig &config) { return config.id == id; });
    // With duplicate ids only the first entry counts, even if a later one is enabled. The editing
    // functions below pick the same entry.
    return found != configs.cend() && found->enabled;
}

QList<IndicatorConfig> toggled(QList<IndicatorConfig> configs, const QString &id)
{
    const auto found = firstWithID(configs, id);
    // Toggling an unknown id twice leaves a disabled entry behind and does not restore the
    // original list.
    if (found == configs.end())
        configs.append(IndicatorConfig{id, true, {}});
    else
        found->enabled = !found->enabled;
    return configs;
}

QList<IndicatorConfig> enabling(QList<IndicatorConfig> configs, const QString &id)
{
    const auto found = firstWithID(configs, id);
    if (found == configs.end())
        configs.append(IndicatorConfig{id, true, {}});
    else
        found->enabled = true;
    return configs;
}

} // namespace IndicatorSelection
