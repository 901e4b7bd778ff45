/*
 * Works out the price range for a time window, the left edge that shows or follows the newest
 * candle, and the fraction or price under the pointer. The functions keep no state, so a result
 * depends on the arguments alone. Spans arrive in seconds and are rounded to whole milliseconds
 * for date arithmetic. Following judges the view by the old candles, then takes the new edge from
 * the new ones.
 */
#include "core/chart/chart_view_rules.h"

#include "core/chart/chart_math.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace ChartViewRules {

namespace {

QDateTime addSeconds(const QDateTime &date, double seconds)
{
    return date.addMSecs(qint64(std::llround(seconds * 1000.0)));
}

double held(double value)
{
    // NaN needs its own test because both comparisons would let it through: 0 / 0 gives 0, while a
    // positive position over a zero size is infinite and gives 1.
    return std::isnan(value) || value <= 0 ? 0 : std::min(value, 1.0);
}

} // namespace

PriceRange priceYDomain(const QList<Candle> &candles, const QList<IndicatorSeries> &overlays, const QDateTime &scrollX,
                        double domain)
{
    if (candles.isEmpty())
        return {};
    const qint64 from = scrollX.toMSecsSinceEpoch();
    const qint64 to = from + qint64(std::llround(std::max(domain, 0.0) * 1000));
    auto inWindow = [&](const QDateTime &t) {
        const qint64 ms = t.toMSecsSinceEpoch();
        return ms >= from && ms <= to;
    };
    const bool positive = domain > 0;
    // When this is false, every candle sets the range, so a window over empty time still gets a
    // usable scale.
    const bool anyVisible =
        positive && std::any_of(candles.cbegin(), candles.cend(), [&](const Candle &c) { return inWindow(c.t); });

    double lo = std::numeric_limits<double>::infinity();
    double hi = -lo;
    auto widen = [&](double value) {
        if (std::isfinite(value)) {
            lo = std::min(lo, value);
            hi = std::max(hi, value);
        }
    };
    for (const Candle &candle : candles) {
        if (anyVisible && !inWindow(candle.t))
            continue;
        widen(candle.l);
        widen(candle.h);
    }
    for (const IndicatorSeries &series : overlays) {
        // Values pair with candles by index, so a different length would misplace them or read
        // past the end.
        if (series.values.size() != candles.size())
            continue;
        for (qsizetype i = 0; i < candles.size(); ++i) {
            if (series.values[i] && inWindow(candles[i].t))
                widen(*series.values[i]);
        }
    }
    // The bounds start crossed, at +∞ and −∞, and stay so if no finite value was seen.
    if (!(lo <= hi))
        return {}; // nothing finite to show
    if (lo < hi) {
        const double pad = (hi - lo) * 0.06;
        // Lows and highs of 100 and 200 give 94 to 206; padding that would overflow is left out.
        if (std::isfinite(pad) && std::isfinite(lo - pad) && std::isfinite(hi + pad))
            return {lo - pad, hi + pad};
        return {lo, hi};
    }
    return {lo - 1, hi + 1};
}

std::optional<QDateTime> latestScroll(const QList<Candle> &candles, double domain)
{
    if (candles.isEmpty())
        return std::nullopt;
    return addSeconds(candles.last().t, -domain);
}

std::optional<QDateTime> followedScroll(const QList<Candle> &before, const QList<Candle> &after,
                                        const QDateTime &scrollX, double domain)
{
    if (after.isEmpty())
        return std::nullopt;
    if (!before.isEmpty()) {
        const QDateTime rightEdge = addSeconds(scrollX, domain);
        // How far the previous newest candle stood right of the right edge. A view scrolled
        // back into history (the newest candle well beyond the edge) keeps its place, so a
        // refresh never takes the user away from what they are reading.
        const double lead = double(rightEdge.msecsTo(before.last().t)) / 1000.0;
        // With a domain of 1000 s, a newest candle up to 100 s either side of the right edge still
        // counts as followed.
        if (lead < -0.1 * domain || lead > 0.1 * domain)
            return std::nullopt;
    }
    return latestScroll(after, domain);
}

double hoverFraction(double x, double plotWidth)
{
    return held(x / plotWidth);
}

double priceAt(double y, double plotHeight, double lo, double hi)
{
    // Heights grow downwards: y = 0 gives hi, and a quarter of the way down 100 to 200 gives 175.
    return hi - (hi - lo) * held(y / plotHeight);
}

} // namespace ChartViewRules
