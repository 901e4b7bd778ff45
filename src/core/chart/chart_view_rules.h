#pragma once

#include "core/indicators/indicator_types.h"
#include "core/models/candle.h"

#include <QDateTime>
#include <QList>

#include <optional>

// The rules of the chart view that are pure arithmetic: the price range it shows, when it
// follows new candles, and where the pointer is.
namespace ChartViewRules {

struct PriceRange
{
    double lo = 0;
    double hi = 1;
    friend bool operator==(const PriceRange &, const PriceRange &) = default;
};

// The prices the plot spans for the window [scrollX, scrollX + domain]: the lows and highs of
// the candles in it (all candles when none is), widened by the overlay values in it (series
// whose length differs from the candles' are ignored), padded by 6 % (a flat range by 1 each
// way); 0…1 without candles. Only finite values count, so the range is always finite and
// lo < hi.
PriceRange priceYDomain(const QList<Candle> &candles, const QList<IndicatorSeries> &overlays, const QDateTime &scrollX,
                        double domain);

// The new left edge after the candles changed from `before` to `after`: the newest candle at
// the right edge, when the view showed the newest candles (the previous newest one no further
// than a tenth of the view from its right edge, either side) or had none; otherwise none.
std::optional<QDateTime> followedScroll(const QList<Candle> &before, const QList<Candle> &after,
                                        const QDateTime &scrollX, double domain);

// The left edge that puts the newest candle at the right edge; none without candles.
std::optional<QDateTime> latestScroll(const QList<Candle> &candles, double domain);

// The pointer's x as a fraction of the plot width, held to 0…1 (not a number gives 0).
double hoverFraction(double x, double plotWidth);
// The price at height `y` of a plot `plotHeight` high showing lo…hi, held to the plot.
double priceAt(double y, double plotHeight, double lo, double hi);

} // namespace ChartViewRules
