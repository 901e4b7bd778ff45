/*
 * Builds the request bodies and time windows for the exchange's information endpoint and reads its
 * replies into names, prices and candles, without the network. The readers of whole replies first
 * pass the bytes through documentOf() and then check the shape. There, one list element that is no
 * object refuses the entire reply, whereas parseHistory() and the candle readers skip just the row
 * in which a needed number cannot be read.
 */
#include "core/data/hl_replies.h"

#include "core/data/lenient_number.h"
#include "core/platform/property_list.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace HLReplies {

namespace {

// 0001-01-01T00:00:00Z and 9999-12-31T23:59:59.999Z: the bar times a chart can show.
constexpr double earliestBarMs = -62135596800000.0;
constexpr double latestBarMs = 253402300799999.0;

QByteArray bodyWithDex(QJsonObject body, const Dex &dex)
{
    // The dex goes at the top level beside "type"; in a candle request that is next to "req", not
    // inside it.
    if (dex)
        body.insert("dex"_L1, *dex);
    return QJsonDocument(body).toJson(QJsonDocument::Compact);
}

// A null document is neither an object nor an array, so the callers' shape checks also refuse
// broken JSON.
QJsonDocument documentOf(const QByteArray &reply)
{
    QJsonParseError error{};
    QJsonDocument document = QJsonDocument::fromJson(reply, &error);
    return error.error == QJsonParseError::NoError ? document : QJsonDocument();
}

// The elements of an array whose elements are all objects; nothing for any other value.
std::optional<QList<QJsonObject>> objectsOf(const QJsonValue &value)
{
    if (!value.isArray())
        return std::nullopt;
    const QJsonArray array = value.toArray();
    QList<QJsonObject> objects;
    objects.reserve(array.size());
    for (const QJsonValue &element : array) {
        if (!element.isObject())
            return std::nullopt;
        objects.append(element.toObject());
    }
    return objects;
}

// An empty array gives an empty list, not nothing, so a caller that needs a row must test for
// both.
std::optional<QList<QJsonObject>> rowsOf(const QByteArray &reply)
{
    const QJsonDocument document = documentOf(reply);
    if (!document.isArray())
        return std::nullopt;
    return objectsOf(document.array());
}

std::optional<Candle> candleOf(const QJsonObject &row)
{
    const auto t = dbl(row.value("t"_L1));
    const auto o = dbl(row.value("o"_L1));
    const auto h = dbl(row.value("h"_L1));
    const auto l = dbl(row.value("l"_L1));
    const auto c = dbl(row.value("c"_L1));
    // The range is checked before the rounding below, which has no defined result for a number too
    // large for its integer type.
    if (!t || !o || !h || !l || !c || *t < earliestBarMs || *t > latestBarMs)
        return std::nullopt;
    const QDateTime time = QDateTime::fromMSecsSinceEpoch(qint64(std::llround(*t)), Qt::UTC);
    // Volume is the one number a candle may lack: it then counts as 0.
    return Candle{time, *o, *h, *l, *c, dbl(row.value("v"_L1)).value_or(0)};
}

} // namespace

QByteArray metaBody(const Dex &dex)
{
    return bodyWithDex({{"type"_L1, "meta"_L1}}, dex);
}

QByteArray metaAndAssetCtxsBody(const Dex &dex)
{
    return bodyWithDex({{"type"_L1, "metaAndAssetCtxs"_L1}}, dex);
}

QByteArray candleSnapshotBody(const QString &coin, const QString &interval, qint64 startMs, qint64 endMs,
                              const Dex &dex)
{
    const QJsonObject req{
        {"coin"_L1, coin}, {"interval"_L1, interval}, {"startTime"_L1, startMs}, {"endTime"_L1, endMs}};
    return bodyWithDex({{"type"_L1, "candleSnapshot"_L1}, {"req"_L1, req}}, dex);
}

Window historyWindow(qint64 nowMs, int lookbackSeconds)
{
    // Widened before multiplying: 30 days are 2,592,000 s, and that times 1000 no longer fits in
    // 32 bits.
    return {nowMs - qint64(lookbackSeconds) * 1000, nowMs};
}

Window priceAtWindow(qint64 atMs)
{
    constexpr qint64 ninetyMinutesMs = 5'400'000;
    return {atMs - ninetyMinutesMs, atMs + ninetyMinutesMs};
}

Window candlesWindow(qint64 nowMs, QStringView interval, int n)
{
    // An interval missing from the table is taken as five minutes.
    const qint64 secondsPerBar = tfSeconds().value(interval.toString(), 300);
    // Two bars are added to those asked for, and parseCandles() cuts any surplus. For "5m" and n =
    // 100 the window is 300 * 1000 * 102 = 30,600,000 ms, or 8.5 hours.
    return {nowMs - secondsPerBar * 1000 * (qint64(std::max(n, 0)) + 2), nowMs};
}

const QHash<QString, int> &tfSeconds()
{
    static const QHash<QString, int> table{
        {u"1m"_s, 60}, {u"5m"_s, 300}, {u"15m"_s, 900}, {u"1h"_s, 3600}, {u"1d"_s, 86400}};
    return table;
}

std::optional<double> dbl(const QJsonValue &value)
{
    return LenientNumber::fromJson(value);
}

QList<Candle> parseCandleRows(const QJsonArray &rows)
{
    QList<Candle> candles;
    candles.reserve(rows.size());
    for (const QJsonValue &row : rows) {
        // An element that is no object reads as an empty one, fails in candleOf() and is skipped;
        // parseCandles() refuses such a reply before it gets here.
        const auto candle = candleOf(row.toObject());
        if (candle)
            candles.append(*candle);
    }
    return candles;
}

QStringList parseMeta(const QByteArray &reply)
{
    const QJsonDocument document = documentOf(reply);
    return document.isObject() ? MarketData::parseHLMeta(document.object()) : QStringList();
}

QHash<QString, double> parsePrevDayPrices(const QByteArray &reply)
{
    const QJsonDocument document = documentOf(reply);
    if (!document.isArray())
        return {};
    const QJsonArray parts = document.array();
    if (parts.size() < 2 || !parts.at(0).isObject())
        return {};
    const QJsonObject meta = parts.at(0).toObject();
    const auto universe = objectsOf(meta.value("universe"_L1));
    const auto contexts = objectsOf(parts.at(1));
    if (meta.isEmpty() || !universe || !contexts)
        return {};

    QHash<QString, double> prices;
    // Names and prices are matched by position alone, and the longer list's tail is dropped: of 3
    // markets with 2 contexts, the third gets no price. An unusable pair is passed over without
    // shifting the index, so later pairs stay aligned.
    const qsizetype paired = std::min(universe->size(), contexts->size());
    for (qsizetype i = 0; i < paired; ++i) {
        const QJsonValue name = universe->at(i).value("name"_L1);
        const auto price = dbl(contexts->at(i).value("prevDayPx"_L1));
        if (name.isString() && price)
            prices.insert(name.toString(), *price);
    }
    return prices;
}

QList<double> parseHistory(const QByteArray &reply)
{
    const auto rows = rowsOf(reply);
    if (!rows)
        return {};
    QList<double> closes;
    closes.reserve(rows->size());
    for (const QJsonObject &row : *rows) {
        // Only the close is read, so a row without a time, which candleOf() would refuse, still
        // counts here.
        const auto close = dbl(row.value("c"_L1));
        if (close)
            closes.append(*close);
    }
    return closes;
}

std::optional<double> parsePriceAt(const QByteArray &reply, qint64 atMs)
{
    const auto rows = rowsOf(reply);
    if (!rows || rows->isEmpty())
        return std::nullopt;
    const double at = double(atMs);
    // A row without a readable time counts as time 0, the start of 1970, and still takes part in
    // the choice.
    const auto timeOf = [](const QJsonObject &row) { return dbl(row.value("t"_L1)).value_or(0); };
    // Once a bar starts at or before the instant, later bars are out of the running, even nearer
    // ones. For 110,000 with bars at 60,000 and 120,000, the first wins; with bars at 120,000 and
    // 180,000 only, the nearer one, 120,000, does.
    const bool anyAtOrBefore = std::ranges::any_of(*rows, [&](const QJsonObject &row) { return timeOf(row) <= at; });

    const QJsonObject *picked = nullptr;
    double pickedDistance = 0;
    for (const QJsonObject &row : *rows) {
        const double t = timeOf(row);
        if (anyAtOrBefore && t > at)
            continue;
        const double distance = std::abs(t - at);
        // Strictly nearer, so of two rows equally far away the first in the reply stays.
        if (!picked || distance < pickedDistance) {
            picked = &row;
            pickedDistance = distance;
        }
    }
    // A row has been picked by now: the list is not empty, and rows are skipped only when another
    // qualifies. If its open cannot be read the answer is nothing; the next nearest bar is not
    // tried.
    return dbl(picked->value("o"_L1));
}

QList<Candle> parseCandles(const QByteArray &reply, int n)
{
    const QJsonDocument document = documentOf(reply);
    if (!document.isArray() || !objectsOf(document.array()))
        return {};
    const QList<Candle> candles = parseCandleRows(document.array());
    // Counted after unreadable rows are gone, so `n` means usable candles: with 102 of them and n
    // = 100, the first 2 are cut.
    const qsizetype keep = std::min<qsizetype>(candles.size(), std::max(n, 0));
    return candles.mid(candles.size() - keep);
}

} // namespace HLReplies

namespace MarketData {

QStringList parseHLMeta(const QJsonObject &meta)
{
    const QJsonValue universe = meta.value("universe"_L1);
    if (!universe.isArray())
        return {};
    const QJsonArray markets = universe.toArray();
    QStringList names;
    names.reserve(markets.size());
    // An element that is no object empties the whole result, while a market with an unusable name
    // is merely left out. Repeated names are kept.
    for (const QJsonValue &market : markets) {
        if (!market.isObject())
            return {};
        // A name becomes a slot's symbol and is how the exchange prices the market: one a
        // settings file cannot hold is left out, as cleaning it would name another market.
        const QJsonValue name = market.toObject().value("name"_L1);
        if (name.isString() && PropertyList::isRepresentable(name.toString()))
            names.append(name.toString());
    }
    // Plain code-point order, so "BTC" < "ETH" and upper case before lower case; UTF-16 order
    // would misplace characters beyond the basic plane.
    std::ranges::sort(names, [](const QString &a, const QString &b) { return a.toUcs4() < b.toUcs4(); });
    return names;
}

} // namespace MarketData
