#pragma once

#include "core/indicators/indicator.h"
#include "core/indicators/indicator_config.h"

#include <QHash>
#include <QStringList>

// List operations on the indicator selection.
namespace IndicatorResolver {

// The symbol's own list when `perSymbol` has one, else the global list.
QList<IndicatorConfig> resolved(const QList<IndicatorConfig> &global,
                                const QHash<QString, QList<IndicatorConfig>> &perSymbol, const QString &symbol);

// The built-in of every enabled entry, in order; other ids (plug-ins, unknown) are skipped.
QList<IndicatorPtr> instantiateBuiltins(const QList<IndicatorConfig> &configs);

// `configs` followed by a disabled entry with default parameters for each discovered id the
// incoming list does not already have, in discovery order.
QList<IndicatorConfig> merging(const QList<IndicatorConfig> &configs, const QStringList &discovered);

} // namespace IndicatorResolver
