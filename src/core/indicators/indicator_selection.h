#pragma once

#include "core/indicators/indicator_config.h"
#include "core/platform/user_defaults.h"

// The one indicator selection every chart shares, kept in the setting
// fennerwhiskIndicatorsGlobal. Writers read the whole list, change it and write it back.
namespace IndicatorSelection {

// The stored list; entries that do not decode are left out, and nothing usable stored gives
// the default selection. Reading never changes what is stored.
QList<IndicatorConfig> load(const UserDefaults &suite = UserDefaults::standard());
void store(const QList<IndicatorConfig> &configs, const UserDefaults &suite = UserDefaults::standard());

// Whether the first entry with `id` is switched on; false without one.
bool isEnabled(const QList<IndicatorConfig> &configs, const QString &id);
// The first entry with `id` flipped, or a new enabled entry with default parameters appended.
QList<IndicatorConfig> toggled(QList<IndicatorConfig> configs, const QString &id);
// The first entry with `id` switched on with its parameters kept, or a new enabled entry
// with default parameters appended.
QList<IndicatorConfig> enabling(QList<IndicatorConfig> configs, const QString &id);

} // namespace IndicatorSelection
