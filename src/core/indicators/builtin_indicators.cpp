/*
 * Keeps one table of indicator ids and factories, from which both public functions work: all()
 * makes one instance of each entry and make() builds a single one by id. A new indicator therefore
 * needs only an entry in catalogue().
 */
#include "core/indicators/builtin_indicators.h"

#include "core/indicators/moving_average_indicators.h"
#include "core/indicators/oscillator_indicators.h"
#include "core/indicators/supertrend_indicator.h"
#include "core/indicators/volume_profile_indicator.h"

namespace BuiltinIndicators {

namespace {

// T needs a static typeId() and a constructor taking the parameters. The lambda captures nothing,
// so it converts to the plain function pointer the table stores.
template<class T>
std::pair<QString, IndicatorPtr (*)(const IndicatorParams &)> entry()
{
    return {T::typeId(), [](const IndicatorParams &params) -> IndicatorPtr { return std::make_shared<T>(params); }};
}

// In catalogue order.
const QList<std::pair<QString, IndicatorPtr (*)(const IndicatorParams &)>> &catalogue()
{
    static const QList<std::pair<QString, IndicatorPtr (*)(const IndicatorParams &)>> entries{
        entry<SMAIndicator>(), entry<EMAIndicator>(),  entry<BollingerIndicator>(),     entry<SupertrendIndicator>(),
        entry<RSIIndicator>(), entry<MACDIndicator>(), entry<VolumeProfileIndicator>(),
    };
    return entries;
}

} // namespace

const QList<IndicatorPtr> &all()
{
    // Built on the first call; later calls return the same shared instances.
    static const QList<IndicatorPtr> indicators = [] {
        QList<IndicatorPtr> made;
        for (const auto &[id, factory] : catalogue())
            made.append(factory({}));
        return made;
    }();
    return indicators;
}

IndicatorPtr make(const QString &id, const IndicatorParams &params)
{
    for (const auto &[candidate, factory] : catalogue()) {
        if (candidate == id)
            return factory(params);
    }
    // An unknown id gives null, so the caller has to test the result.
    return nullptr;
}

} // namespace BuiltinIndicators
