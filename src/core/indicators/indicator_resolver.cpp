/*
 * Picks the indicator list for a symbol, turns enabled entries into built-in instances, and
 * extends a list with newly discovered ids. The functions work on copies and leave their arguments
 * unchanged.
 */
#include "core/indicators/indicator_resolver.h"

#include "core/indicators/builtin_indicators.h"

#include <QSet>

namespace IndicatorResolver {

QList<IndicatorConfig> resolved(const QList<IndicatorConfig> &global,
                                const QHash<QString, QList<IndicatorConfig>> &perSymbol, const QString &symbol)
{
    // Presence decides, not content: a symbol stored with an empty list gets that empty list and
    // does not fall back to the global one.
    const auto own = perSymbol.constFind(symbol);
    return own == perSymbol.cend() ? global : *own;
}

QList<IndicatorPtr> instantiateBuiltins(const QList<IndicatorConfig> &configs)
{
    QList<IndicatorPtr> indicators;
    for (const IndicatorConfig &config : configs) {
        if (!config.enabled)
            continue;
        if (IndicatorPtr made = BuiltinIndicators::make(config.id, config.params))
            indicators.append(std::move(made));
    }
    return indicators;
}

QList<IndicatorConfig> merging(const QList<IndicatorConfig> &configs, const QStringList &discovered)
{
    // Disabled entries count as known too, so discovering an id again neither switches it on nor
    // resets its parameters.
    QSet<QString> known;
    for (const IndicatorConfig &config : configs)
        known.insert(config.id);
    QList<IndicatorConfig> merged = configs;
    for (const QString &id : discovered) {
        if (!known.contains(id))
            merged.append(IndicatorConfig{id, false, {}});
    }
    return merged;
}

} // namespace IndicatorResolver
