/*
 * Hashes the values that carry indicator output, from a single parameter up to a whole chart, and
 * computes bucket prices. Each hash feeds its result in as the seed of the next step, so the order
 * of elements matters. The fields hashed must stay within those operator== compares, or equal
 * values could hash differently.
 */
#include "core/indicators/indicator_types.h"

namespace {

size_t hashValues(const IndicatorValues &values, size_t seed)
{
    for (const std::optional<double> &value : values)
        seed = value ? qHashMulti(seed, true, *value) : qHashMulti(seed, false);
    return seed;
}

} // namespace

size_t qHash(const IndicatorParam &param, size_t seed)
{
    return qHashMulti(seed, param.key, param.label, param.minValue, param.maxValue, param.step, param.defaultValue);
}

double VolumeProfileMeta::priceMid(qint64 index) const
{
    // The half step moves from the bucket's lower edge to its middle: with priceLow 100 and
    // bucketSize 2, index 0 gives 101 and index 3 gives 107. The index is not checked against the
    // bucket count.
    return priceLow + (static_cast<double>(index) + 0.5) * bucketSize;
}

size_t qHash(const VolumeProfileMeta &meta, size_t seed)
{
    seed = qHashRange(meta.buckets.cbegin(), meta.buckets.cend(), seed);
    return qHashMulti(seed, meta.priceLow, meta.bucketSize, meta.pocIndex, meta.valueAreaLowIndex,
                      meta.valueAreaHighIndex);
}

size_t qHash(const IndicatorSeries &series, size_t seed)
{
    seed = qHashMulti(seed, series.name, series.style, series.kind, series.colorHint);
    seed = hashValues(series.values, seed);
    return series.histogramMeta ? qHash(*series.histogramMeta, qHashMulti(seed, true)) : qHashMulti(seed, false);
}

size_t qHash(const IndicatorPane &pane, size_t seed)
{
    seed = qHashMulti(seed, pane.id, pane.title, pane.problem);
    for (const IndicatorSeries &series : pane.series)
        seed = qHash(series, seed);
    return seed;
}

size_t qHash(const ChartIndicators &indicators, size_t seed)
{
    for (const IndicatorSeries &series : indicators.overlays)
        seed = qHash(series, seed);
    for (const IndicatorPane &pane : indicators.panes)
        seed = qHash(pane, seed);
    seed = qHash(indicators.overlayProblems, seed);
    // The presence flag goes into the seed before the profile, so a chart with a default profile
    // is told apart from one with none.
    return indicators.volumeProfile ? qHash(*indicators.volumeProfile, qHashMulti(seed, true))
                                    : qHashMulti(seed, false);
}
