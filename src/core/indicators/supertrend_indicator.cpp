/*
 * Turns candles into two stepped series, one for rising and one for falling trends. compute()
 * takes the average true range from TAMath, then walks the bars once, carrying the previous bar's
 * two bands and direction from step to step. The bar's direction decides which series gets a
 * value, so the drawn line changes sides when the trend flips.
 */
#include "core/indicators/supertrend_indicator.h"

#include "core/indicators/ta_math.h"

using namespace Qt::StringLiterals;
using namespace BuiltinMath;

SupertrendIndicator::SupertrendIndicator(const IndicatorParams &params)
    : BuiltinIndicator(u"Supertrend"_s, IndicatorKind::Overlay,
                       {{u"period"_s, u"ATR Period"_s, 2, 100, 1, 10}, {u"mult"_s, u"Multiplier"_s, 1, 10, 0.5, 3}},
                       params)
{ }

QString SupertrendIndicator::typeId()
{
    return u"supertrend"_s;
}

qint64 SupertrendIndicator::minimumBars() const
{
    // The average true range first exists at index `period`, so the default of 10 needs 11 bars.
    return saturatingAdd(pInt(u"period"_s, 10), 1);
}

QList<IndicatorSeries> SupertrendIndicator::compute(const QList<Candle> &candles) const
{
    const qint64 period = pInt(u"period"_s, 10);
    const double mult = p(u"mult"_s, 3.0);
    const std::vector<double> highs = column(candles, &Candle::h);
    const std::vector<double> lows = column(candles, &Candle::l);
    const std::vector<double> closes = column(candles, &Candle::c);
    const IndicatorValues atr = TAMath::atrWilder(highs, lows, closes, period);

    const size_t n = closes.size();
    IndicatorValues up(static_cast<qsizetype>(n));
    IndicatorValues down(static_cast<qsizetype>(n));
    std::optional<double> *upOut = up.data();
    std::optional<double> *downOut = down.data();
    double prevUpper = 0;
    double prevLower = 0;
    bool prevUp = true;
    bool havePrev = false;
    for (size_t i = 0; i < n; ++i) {
        const std::optional<double> &range = atr.at(static_cast<qsizetype>(i));
        // Warm-up bars leave the carried state alone; havePrev turns true at the first bar with a
        // range, so closes[i - 1] below never reaches before the list.
        if (!range)
            continue;
        const double hl2 = (highs[i] + lows[i]) * 0.5;
        const double offset = mult * *range;
        const double basicUpper = hl2 + offset;
        const double basicLower = hl2 - offset;
        double finalUpper = basicUpper;
        double finalLower = basicLower;
        bool isUp = hl2 <= closes[i];
        if (havePrev) {
            const double previousClose = closes[i - 1];
            // With prevLower 95 and basicLower 93 the band stays at 95, unless the previous close
            // was below 95, which resets it to 93.
            finalLower = (previousClose < prevLower || prevLower < basicLower) ? basicLower : prevLower;
            finalUpper = (prevUpper < previousClose || basicUpper < prevUpper) ? basicUpper : prevUpper;
            // The trend test reads the previous bar's final bands.
            isUp = closes[i] > prevUpper || (prevUp && closes[i] >= prevLower);
        }
        if (isUp)
            upOut[i] = finalLower;
        else
            downOut[i] = finalUpper;
        // Both bands are carried, the undrawn one too, because the next bar's tests read both.
        prevLower = finalLower;
        prevUpper = finalUpper;
        prevUp = isUp;
        havePrev = true;
    }
    return {
        series(u"Supertrend \u25B2"_s, PlotStyle::SteppedLine, IndicatorKind::Overlay, u"#26A69A"_s, std::move(up)),
        series(u"Supertrend \u25BC"_s, PlotStyle::SteppedLine, IndicatorKind::Overlay, u"#EF5350"_s, std::move(down))};
}
