/*
 * Converts chart replies between JSON and ChartSeries and builds placeholder candles from compact
 * rows. Reply text becomes an object, which parse() checks as a whole before reading its bars one
 * by one; parseMatching() then compares the id with the pending one. A broken envelope refuses the
 * reply, while a bar with unusable fields is only dropped. Encoding is stricter: one bad candle
 * refuses the series. The functions share no mutable state, and both directions apply the same
 * time limits.
 */
#include "core/models/chart_detail_codec.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonValue>

#include <array>
#include <cmath>
#include <utility>

using namespace Qt::StringLiterals;

namespace ChartDetailCodec {

namespace {

// Bar times are accepted from year 1 to year 9999. Beyond that a time is garbage, and
// seconds with a millisecond fraction would no longer survive a trip through a double.
constexpr double earliestSeconds = -62135596800.0; // 0001-01-01T00:00:00Z
constexpr double latestSeconds = 253402300800.0; // 10000-01-01T00:00:00Z, excluded

// A reply number: a finite JSON number. Numeric strings, Booleans and null are not numbers.
std::optional<double> num(const QJsonObject &object, QLatin1StringView key)
{
    const QJsonValue value = object.value(key);
    if (!value.isDouble())
        return std::nullopt;
    const double number = value.toDouble();
    if (!std::isfinite(number))
        return std::nullopt;
    return number;
}

std::optional<QDateTime> barTime(double secondsSince1970)
{
    // Written as a negated range test so that NaN, for which both comparisons are false, is
    // refused as well. The range also keeps the milliseconds below well within 64 bits.
    if (!(secondsSince1970 >= earliestSeconds && secondsSince1970 < latestSeconds))
        return std::nullopt;
    // The product can land a hair beside a whole millisecond; rounding restores it where a plain
    // cast could lose one.
    const auto msecs = static_cast<qint64>(std::llround(secondsSince1970 * 1000.0));
    const QDateTime time = QDateTime::fromMSecsSinceEpoch(msecs, Qt::UTC);
    if (!time.isValid())
        return std::nullopt;
    return time;
}

std::optional<Candle> readCandle(const QJsonObject &object)
{
    const auto t = num(object, "t"_L1);
    const auto o = num(object, "o"_L1);
    const auto h = num(object, "h"_L1);
    const auto l = num(object, "l"_L1);
    const auto c = num(object, "c"_L1);
    if (!t || !o || !h || !l || !c)
        return std::nullopt;
    const auto time = barTime(*t);
    if (!time)
        return std::nullopt;
    // Volume is the one optional number: missing or not numeric, it becomes 0 and the bar is kept.
    return Candle{*time, *o, *h, *l, *c, num(object, "v"_L1).value_or(0)};
}

} // namespace

int timeframeSeconds(QStringView timeframe)
{
    static constexpr std::array table{std::pair{u"1m", 60}, std::pair{u"5m", 300}, std::pair{u"15m", 900},
                                      std::pair{u"1h", 3600}, std::pair{u"1d", 86400}};
    for (const auto &[name, seconds] : table)
        if (timeframe == QStringView(name))
            return seconds;
    return 300;
}

QList<Candle> placeholder(const QList<QList<double>> &ohlc, QStringView timeframe, const QDateTime &now)
{
    const qint64 step = timeframeSeconds(timeframe);
    const qsizetype count = ohlc.size();
    QList<Candle> candles;
    candles.reserve(count);
    for (qsizetype i = 0; i < count; ++i) {
        const QList<double> &row = ohlc.at(i);
        if (row.size() != 4)
            continue;
        // The offset counts from the row's index, not from the candles appended so far, so a
        // skipped row leaves a gap. Three rows at "5m" sit at now - 600 s, now - 300 s and now.
        candles.append(Candle{now.addSecs(-step * (count - 1 - i)), row[0], row[1], row[2], row[3], 0});
    }
    return candles;
}

std::optional<ChartSeries> parse(const QJsonObject &reply)
{
    const QJsonValue id = reply.value("id"_L1);
    if (!id.isString())
        return std::nullopt;
    const QJsonValue ok = reply.value("ok"_L1);
    if (!ok.isBool() || !ok.toBool())
        return std::nullopt;
    const QJsonValue rows = reply.value("candles"_L1);
    if (!rows.isArray())
        return std::nullopt;
    const QJsonArray array = rows.toArray();
    // A row that is not an object refuses the whole reply, before any bar is read; an object with
    // bad fields is merely left out further down.
    for (const QJsonValue &row : array)
        if (!row.isObject())
            return std::nullopt;

    const QJsonValue sym = reply.value("sym"_L1);
    const QJsonValue tf = reply.value("tf"_L1);
    const QJsonValue hasVolume = reply.value("has_volume"_L1);

    ChartSeries series;
    series.symbol = sym.isString() ? sym.toString() : QString();
    // A missing symbol or timeframe does not refuse the reply. The fallback here is "1h", unlike
    // the five minutes timeframeSeconds() assumes for unknown text.
    series.timeframe = tf.isString() ? tf.toString() : u"1h"_s;
    series.hasVolume = hasVolume.isBool() && hasVolume.toBool();
    series.requestID = id.toString();
    series.candles.reserve(array.size());
    for (const QJsonValue &row : array)
        if (auto candle = readCandle(row.toObject()))
            series.candles.append(std::move(*candle));
    if (series.candles.isEmpty())
        return std::nullopt;
    return series;
}

std::optional<ChartSeries> parse(const QByteArray &replyJson)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(replyJson, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    return parse(document.object());
}

std::optional<ChartSeries> parseMatching(const QJsonObject &reply, const std::optional<QString> &pendingID)
{
    if (!pendingID)
        return std::nullopt;
    auto series = parse(reply);
    if (!series || series->requestID != *pendingID)
        return std::nullopt;
    return series;
}

std::optional<QJsonObject> encode(const ChartSeries &series)
{
    QJsonArray rows;
    for (const Candle &candle : series.candles) {
        // An invalid QDateTime has no meaningful epoch value, so it must be caught before the
        // conversion could turn it into an ordinary-looking number.
        if (!candle.t.isValid())
            return std::nullopt;
        // Keeps the milliseconds as a fraction, which barTime() undoes by rounding: 1500 ms is
        // written as 1.5 and read back as 1500.
        const double seconds = static_cast<double>(candle.t.toMSecsSinceEpoch()) / 1000.0;
        if (!(seconds >= earliestSeconds && seconds < latestSeconds))
            return std::nullopt;
        // Volume is held to the same test as the prices, although reading would accept a bad one
        // as 0.
        for (const double number : {candle.o, candle.h, candle.l, candle.c, candle.v})
            if (!std::isfinite(number))
                return std::nullopt;
        rows.append(QJsonObject{{u"t"_s, seconds},
                                {u"o"_s, candle.o},
                                {u"h"_s, candle.h},
                                {u"l"_s, candle.l},
                                {u"c"_s, candle.c},
                                {u"v"_s, candle.v}});
    }
    return QJsonObject{{u"id"_s, series.requestID},         {u"ok"_s, true},
                       {u"sym"_s, series.symbol},           {u"tf"_s, series.timeframe},
                       {u"has_volume"_s, series.hasVolume}, {u"candles"_s, rows}};
}

} // namespace ChartDetailCodec
