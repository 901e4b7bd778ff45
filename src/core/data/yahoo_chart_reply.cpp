/*
 * Reads the JSON body of a chart reply into candles, a quote or a plain list of closes, and picks
 * a close by time from parsed candles. The three parsers all enter through chartResult, which
 * checks the outer layers, and then take the part they need: "timestamp" with the quote series,
 * "meta", or "close" alone. The type of each layer is tested before it is used, and a mismatch
 * ends in the empty result. closeNearest works on the output of parseCandles and reads no JSON.
 */
#include "core/data/yahoo_chart_reply.h"

#include "core/data/lenient_number.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace YahooChartReply {

namespace {

// Bar times from year 1 to year 9999; beyond that a time is garbage that QDateTime cannot hold.
constexpr double earliestSeconds = -62135596800.0; // 0001-01-01T00:00:00Z
constexpr double latestSeconds = 253402300800.0; // 10000-01-01T00:00:00Z, excluded

// Every element must be an object, not just the one returned: an array of an object followed by
// null gives nothing.
std::optional<QJsonObject> firstObject(const QJsonValue &value)
{
    if (!value.isArray())
        return std::nullopt;
    const QJsonArray array = value.toArray();
    if (array.isEmpty())
        return std::nullopt;
    for (const QJsonValue &element : array)
        if (!element.isObject())
            return std::nullopt;
    return array.first().toObject();
}

// chart.result[0], when "result" is a non-empty array of objects.
std::optional<QJsonObject> chartResult(const QByteArray &body)
{
    const QJsonDocument document = QJsonDocument::fromJson(body);
    if (!document.isObject())
        return std::nullopt;
    const QJsonValue chart = document.object().value("chart"_L1);
    if (!chart.isObject())
        return std::nullopt;
    return firstObject(chart.toObject().value("result"_L1));
}

// result.indicators.quote[0], when "quote" is a non-empty array of objects.
std::optional<QJsonObject> firstQuote(const QJsonObject &result)
{
    const QJsonValue indicators = result.value("indicators"_L1);
    if (!indicators.isObject())
        return std::nullopt;
    return firstObject(indicators.toObject().value("quote"_L1));
}

// Lets a missing series pass as an empty one. For a price that drops every bar, since numberAt
// then finds nothing; for volumes it only leads to zeros.
QJsonArray arrayOrEmpty(const QJsonObject &object, QLatin1StringView key)
{
    const QJsonValue value = object.value(key);
    return value.isArray() ? value.toArray() : QJsonArray();
}

// Element i, read as a number; nothing past the end.
std::optional<double> numberAt(const QJsonArray &array, qsizetype i)
{
    // Series may be shorter than the list of times, so the index is checked here instead of the
    // lengths being compared beforehand.
    if (i >= array.size())
        return std::nullopt;
    return LenientNumber::fromJson(array.at(i));
}

std::optional<QDateTime> barTime(double secondsSince1970)
{
    // Phrased so that NaN fails as well. The check must come before the conversion below, as it
    // keeps the milliseconds within about 2.5e14 and so well inside qint64.
    if (!(secondsSince1970 >= earliestSeconds && secondsSince1970 < latestSeconds))
        return std::nullopt;
    // Keeps fractional seconds: 1700000000.5 becomes 1700000000500 ms.
    const auto msecs = static_cast<qint64>(std::llround(secondsSince1970 * 1000.0));
    return QDateTime::fromMSecsSinceEpoch(msecs, Qt::UTC);
}

} // namespace

QList<Candle> parseCandles(const QByteArray &body)
{
    const auto result = chartResult(body);
    if (!result)
        return {};
    const QJsonValue timestampValue = result->value("timestamp"_L1);
    if (!timestampValue.isArray())
        return {};
    const auto quote = firstQuote(*result);
    if (!quote)
        return {};

    // These arrays are parallel: index i is the same bar in each. Gaps must stay in place until
    // the loop has read them, or prices would shift onto the wrong times.
    const QJsonArray timestamps = timestampValue.toArray();
    const QJsonArray opens = arrayOrEmpty(*quote, "open"_L1);
    const QJsonArray highs = arrayOrEmpty(*quote, "high"_L1);
    const QJsonArray lows = arrayOrEmpty(*quote, "low"_L1);
    const QJsonArray closes = arrayOrEmpty(*quote, "close"_L1);
    const QJsonArray volumes = arrayOrEmpty(*quote, "volume"_L1);

    QList<Candle> candles;
    candles.reserve(timestamps.size());
    for (qsizetype i = 0; i < timestamps.size(); ++i) {
        const auto t = numberAt(timestamps, i);
        const auto o = numberAt(opens, i);
        const auto h = numberAt(highs, i);
        const auto l = numberAt(lows, i);
        const auto c = numberAt(closes, i);
        // One gap costs only its own bar: closes of 10, null and 12 over three times give the
        // first and third bars.
        if (!t || !o || !h || !l || !c)
            continue;
        const auto time = barTime(*t);
        if (!time)
            continue;
        candles.append(Candle{*time, *o, *h, *l, *c, numberAt(volumes, i).value_or(0)});
    }
    return candles;
}

std::optional<Quote> parseQuote(const QByteArray &body)
{
    const auto result = chartResult(body);
    if (!result)
        return std::nullopt;
    const QJsonValue metaValue = result->value("meta"_L1);
    if (!metaValue.isObject())
        return std::nullopt;
    const QJsonObject meta = metaValue.toObject();
    const auto last = LenientNumber::fromJson(meta.value("regularMarketPrice"_L1));
    if (!last)
        return std::nullopt;
    // An unreadable previous close leaves just that member absent; the last price is still
    // returned.
    return Quote{*last, LenientNumber::fromJson(meta.value("chartPreviousClose"_L1))};
}

// Does not look at "timestamp", so it can return closes where parseCandles returns nothing. As
// gaps are removed, a position in the list says nothing certain about time.
QList<double> parseCloses(const QByteArray &body)
{
    const auto result = chartResult(body);
    if (!result)
        return {};
    const auto quote = firstQuote(*result);
    if (!quote)
        return {};
    const QJsonValue closeValue = quote->value("close"_L1);
    if (!closeValue.isArray())
        return {};
    QList<double> closes;
    for (const QJsonValue &element : closeValue.toArray())
        if (const auto close = LenientNumber::fromJson(element))
            closes.append(*close);
    return closes;
}

// Works in two passes: the first finds out whether any bar starts at or before the target, the
// second measures distances among the bars that then qualify. With bars at 100, 200 and 300 s, a
// target of 290 picks 200 although 300 is nearer, and a target of 50 picks 100.
std::optional<double> closeNearest(const QList<Candle> &candles, qint64 targetSeconds)
{
    // Bar times carry milliseconds; compare in them so fractional starts are honoured.
    const double target = double(targetSeconds) * 1000.0;
    const auto startsAtOrBefore = [target](const Candle &candle) {
        return double(candle.t.toMSecsSinceEpoch()) <= target;
    };
    const bool anyBefore = std::any_of(candles.cbegin(), candles.cend(), startsAtOrBefore);
    const Candle *best = nullptr;
    double bestDistance = 0;
    for (const Candle &candle : candles) {
        if (anyBefore && !startsAtOrBefore(candle))
            continue;
        const double distance = std::abs(double(candle.t.toMSecsSinceEpoch()) - target);
        // The null test accepts the first candidate, as bestDistance starts at 0 and could not be
        // beaten. The strict comparison keeps the earlier bar on a tie.
        if (!best || distance < bestDistance) {
            best = &candle;
            bestDistance = distance;
        }
    }
    return best ? std::optional(best->c) : std::nullopt;
}

} // namespace YahooChartReply
