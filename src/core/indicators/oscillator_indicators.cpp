/*
 * Computes two momentum indicators from candle closes for a pane of their own. RSI is a single
 * TAMath call, while MACD is a chain: two averages are subtracted, the result is averaged again,
 * and that signal is subtracted from it. Values are optional per candle, and difference() carries
 * a gap in either input into its result.
 */
#include "core/indicators/oscillator_indicators.h"

#include "core/indicators/ta_math.h"
#include "core/platform/number_format.h"

using namespace Qt::StringLiterals;
using namespace BuiltinMath;

namespace {

// a - b where both have a value.
IndicatorValues difference(const IndicatorValues &a, const IndicatorValues &b)
{
    // The length of a decides the result, so b must be at least as long. The calls below meet this
    // with lists derived from the same closes.
    const qsizetype n = a.size();
    IndicatorValues result(n);
    std::optional<double> *out = result.data();
    for (qsizetype i = 0; i < n; ++i) {
        if (a.at(i) && b.at(i))
            out[i] = *a.at(i) - *b.at(i);
    }
    return result;
}

} // namespace

RSIIndicator::RSIIndicator(const IndicatorParams &params)
    : BuiltinIndicator(u"RSI"_s, IndicatorKind::Subpane, {{u"period"_s, u"Period"_s, 2, 100, 1, 14}}, params)
{ }

QString RSIIndicator::typeId()
{
    return u"rsi"_s;
}

qint64 RSIIndicator::minimumBars() const
{
    // RSI works on changes between neighbouring closes, so 14 changes need 15 candles.
    return saturatingAdd(pInt(u"period"_s, 14), 1);
}

QList<IndicatorSeries> RSIIndicator::compute(const QList<Candle> &candles) const
{
    const qint64 period = pInt(u"period"_s, 14);
    return {series(u"RSI "_s + NumberFormat::integer(period), PlotStyle::Line, IndicatorKind::Subpane, u"#BA68C8"_s,
                   TAMath::rsiWilder(column(candles, &Candle::c), period))};
}

MACDIndicator::MACDIndicator(const IndicatorParams &params)
    : BuiltinIndicator(u"MACD"_s, IndicatorKind::Subpane,
                       {{u"fast"_s, u"Fast"_s, 2, 100, 1, 12},
                        {u"slow"_s, u"Slow"_s, 3, 200, 1, 26},
                        {u"signal"_s, u"Signal"_s, 2, 100, 1, 9}},
                       params)
{ }

QString MACDIndicator::typeId()
{
    return u"macd"_s;
}

// The defaults ask for 26 + 9 = 35 candles.
qint64 MACDIndicator::minimumBars() const
{
    // The fast period does not count: a fast period above the slow one only delays the start.
    return saturatingAdd(pInt(u"slow"_s, 26), pInt(u"signal"_s, 9));
}

QList<IndicatorSeries> MACDIndicator::compute(const QList<Candle> &candles) const
{
    const std::vector<double> closes = column(candles, &Candle::c);
    const IndicatorValues fast = TAMath::ema(closes, pInt(u"fast"_s, 12));
    const IndicatorValues slow = TAMath::ema(closes, pInt(u"slow"_s, 26));
    IndicatorValues macd = difference(fast, slow);
    // The MACD line is empty wherever either average is, so its average has to accept optional
    // values, unlike the two taken over the plain closes.
    IndicatorValues signal = TAMath::emaOptional(macd, pInt(u"signal"_s, 9));
    // Must be computed before the return statement, which moves macd and signal away.
    IndicatorValues histogram = difference(macd, signal);
    return {series(u"MACD"_s, PlotStyle::Line, IndicatorKind::Subpane, u"#4FC3F7"_s, std::move(macd)),
            series(u"Signal"_s, PlotStyle::Line, IndicatorKind::Subpane, u"#FF7043"_s, std::move(signal)),
            series(u"Histogram"_s, PlotStyle::Histogram, IndicatorKind::Subpane, u"#78909C"_s, std::move(histogram))};
}
