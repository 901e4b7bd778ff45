/*
 * Spreads the candles' volume over equal price buckets and marks where most of it lies. compute()
 * first finds the total volume and the price range, then fills the buckets, picks the fullest one
 * and widens a run of neighbours around it until the wanted share is covered. The outcome travels
 * in the series' metadata, while its list of values stays empty.
 */
#include "core/indicators/volume_profile_indicator.h"

#include <algorithm>
#include <cmath>
#include <limits>

using namespace Qt::StringLiterals;

VolumeProfileIndicator::VolumeProfileIndicator(const IndicatorParams &params)
    : BuiltinIndicator(u"Volume Profile"_s, IndicatorKind::PriceHistogram,
                       {{u"buckets"_s, u"Buckets"_s, 6, 60, 1, 24}, {u"valuePct"_s, u"Value Area %"_s, 50, 90, 1, 70}},
                       params)
{ }

QString VolumeProfileIndicator::typeId()
{
    return u"volprofile"_s;
}

QList<IndicatorSeries> VolumeProfileIndicator::compute(const QList<Candle> &candles) const
{
    if (candles.size() < 2)
        return {};
    double total = 0;
    double lo = std::numeric_limits<double>::infinity();
    double hi = -std::numeric_limits<double>::infinity();
    for (const Candle &candle : candles) {
        total = total + candle.v;
        if (candle.l < lo)
            lo = candle.l;
        if (candle.h > hi)
            hi = candle.h;
    }
    // The negated comparisons also stop a NaN total, and a zero range would make the bucket size
    // below zero-width.
    if (!(total > 0) || !(lo < hi))
        return {};

    // The bucket count is clamped into its schema when the indicator is made; the floor
    // of 2 stays for callers that build one around that.
    const qsizetype bucketCount = static_cast<qsizetype>(std::max<qint64>(pInt(u"buckets"_s, 24), 2));
    const double size = (hi - lo) / static_cast<double>(bucketCount);
    const auto top = static_cast<double>(bucketCount - 1);
    QList<double> hist(bucketCount, 0.0);
    double *bins = hist.data();
    for (const Candle &candle : candles) {
        const double typical = ((candle.h + candle.l) + candle.c) / 3;
        const double position = std::trunc((typical - lo) / size);
        // A candle with a NaN field has no place on the price axis: it is left out.
        if (std::isnan(position))
            continue;
        // A typical price equal to `hi` would land one past the end: over 100 to 124 with 24
        // buckets, 124 gives position 24 and is put into bucket 23.
        const auto index = static_cast<qsizetype>(std::clamp(position, 0.0, top));
        bins[index] = bins[index] + candle.v;
    }

    qsizetype poc = 0;
    for (qsizetype b = 1; b < bucketCount; ++b) {
        // The strict comparison keeps the lowest of equally full buckets.
        if (bins[b] > bins[poc])
            poc = b;
    }

    const double target = total * (p(u"valuePct"_s, 70) / 100);
    double accumulated = bins[poc];
    qsizetype low = poc;
    qsizetype high = poc;
    while (accumulated < target) {
        const bool hasBelow = low > 0;
        const bool hasAbove = high < bucketCount - 1;
        // Rounding, or volume left out of the buckets above, can keep the sum under the target
        // even with every bucket taken.
        if (!hasBelow && !hasAbove)
            break;
        // Ties go up.
        const bool takeBelow = hasBelow && (!hasAbove || bins[low - 1] > bins[high + 1]);
        // The bound moves before the read, so `low` and `high` name buckets already included.
        const double volume = takeBelow ? bins[--low] : bins[++high];
        if (volume > 0)
            accumulated = accumulated + volume;
    }

    VolumeProfileMeta meta{hist, lo, size, poc, low, high};
    return {IndicatorSeries{
        u"Volume Profile"_s, PlotStyle::Histogram, IndicatorKind::PriceHistogram, u"#5C6BC0"_s, {}, std::move(meta)}};
}
