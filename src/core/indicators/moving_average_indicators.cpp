/*
 * Turns candle closes into lines drawn over the price: a simple average, an exponential average,
 * and bands around the simple average. Each constructor hands its parameter list and the caller's
 * values to BuiltinIndicator; compute() later reads them back by key, extracts the closes and
 * leaves the averaging to TAMath. Keys and fallback values are spelled out again at each read, so
 * a change in a constructor must be repeated in minimumBars() and compute().
 */
#include "core/indicators/moving_average_indicators.h"

#include "core/indicators/ta_math.h"
#include "core/platform/number_format.h"

using namespace Qt::StringLiterals;
using namespace BuiltinMath;

namespace {

// The final 20 matches the fallback that the pInt(u"period"_s, 20) calls below pass; keep them
// equal.
IndicatorParam periodParam(double maxValue)
{
    return {u"period"_s, u"Period"_s, 2, maxValue, 1, 20};
}

} // namespace

SMAIndicator::SMAIndicator(const IndicatorParams &params)
    : BuiltinIndicator(u"SMA"_s, IndicatorKind::Overlay, {periodParam(400)}, params)
{ }

QString SMAIndicator::typeId()
{
    return u"sma"_s;
}

qint64 SMAIndicator::minimumBars() const
{
    return pInt(u"period"_s, 20);
}

QList<IndicatorSeries> SMAIndicator::compute(const QList<Candle> &candles) const
{
    const qint64 period = pInt(u"period"_s, 20);
    return {series(u"SMA "_s + NumberFormat::integer(period), PlotStyle::Line, IndicatorKind::Overlay, u"#4FC3F7"_s,
                   TAMath::sma(column(candles, &Candle::c), period))};
}

EMAIndicator::EMAIndicator(const IndicatorParams &params)
    : BuiltinIndicator(u"EMA"_s, IndicatorKind::Overlay, {periodParam(400)}, params)
{ }

QString EMAIndicator::typeId()
{
    return u"ema"_s;
}

qint64 EMAIndicator::minimumBars() const
{
    return pInt(u"period"_s, 20);
}

QList<IndicatorSeries> EMAIndicator::compute(const QList<Candle> &candles) const
{
    const qint64 period = pInt(u"period"_s, 20);
    return {series(u"EMA "_s + NumberFormat::integer(period), PlotStyle::Line, IndicatorKind::Overlay, u"#FFB74D"_s,
                   TAMath::ema(column(candles, &Candle::c), period))};
}

BollingerIndicator::BollingerIndicator(const IndicatorParams &params)
    : BuiltinIndicator(u"Bollinger Bands"_s, IndicatorKind::Overlay,
                       {periodParam(200), {u"mult"_s, u"Std Dev"_s, 0.5, 4, 0.1, 2}}, params)
{ }

QString BollingerIndicator::typeId()
{
    return u"bollinger"_s;
}

qint64 BollingerIndicator::minimumBars() const
{
    return pInt(u"period"_s, 20);
}

QList<IndicatorSeries> BollingerIndicator::compute(const QList<Candle> &candles) const
{
    const qint64 period = pInt(u"period"_s, 20);
    const double mult = p(u"mult"_s, 2.0);
    const std::vector<double> closes = column(candles, &Candle::c);
    // Average and deviation use the same closes and period, so index i means the same candle in
    // both lists. The loop below relies on that when it indexes deviation by the length of mid.
    IndicatorValues mid = TAMath::sma(closes, period);
    const IndicatorValues deviation = TAMath::rollingStd(closes, period);

    const qsizetype n = mid.size();
    IndicatorValues upper(n);
    IndicatorValues lower(n);
    // These pointers stay valid because neither list is resized before the loop ends.
    std::optional<double> *upperOut = upper.data();
    std::optional<double> *lowerOut = lower.data();
    for (qsizetype i = 0; i < n; ++i) {
        const std::optional<double> &average = mid.at(i);
        const std::optional<double> &spread = deviation.at(i);
        // A candle without an average or deviation keeps both bands empty, so no band is drawn
        // from half a result.
        if (!average || !spread)
            continue;
        // With an average of 100, a deviation of 3 and a multiplier of 2, the width is 6 and the
        // bands lie at 106 and 94.
        const double width = mult * *spread;
        upperOut[i] = *average + width;
        lowerOut[i] = *average - width;
    }
    return {series(u"BB Upper"_s, PlotStyle::Band, IndicatorKind::Overlay, u"#546E7A"_s, std::move(upper)),
            series(u"BB Mid"_s, PlotStyle::Line, IndicatorKind::Overlay, u"#90A4AE"_s, std::move(mid)),
            series(u"BB Lower"_s, PlotStyle::Band, IndicatorKind::Overlay, u"#546E7A"_s, std::move(lower))};
}
