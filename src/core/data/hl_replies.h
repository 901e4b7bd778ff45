#pragma once

#include "core/models/candle.h"

#include <QByteArray>
#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <optional>

// The exchange's information endpoint, without the network: the JSON bodies the client posts
// and pure readers of the replies. Replies come from outside the program: anything damaged
// reads as the empty result, never a crash.
namespace HLReplies {

// A builder exchange ("xyz") is named by a top-level "dex" key; the main exchange has none.
using Dex = std::optional<QString>;

// Request bodies. Times are milliseconds since 1970.
QByteArray metaBody(const Dex &dex); // {"type":"meta"}
QByteArray metaAndAssetCtxsBody(const Dex &dex); // {"type":"metaAndAssetCtxs"}
QByteArray candleSnapshotBody(const QString &coin, const QString &interval, qint64 startMs, qint64 endMs,
                              const Dex &dex);

// The candle windows asked for.
struct Window
{
    qint64 startMs = 0;
    qint64 endMs = 0;
    friend bool operator==(const Window &, const Window &) = default;
};
Window historyWindow(qint64 nowMs, int lookbackSeconds);
Window priceAtWindow(qint64 atMs); // 90 minutes either side
// Two bars more than asked for; an interval outside the table counts as 300 s per bar.
Window candlesWindow(qint64 nowMs, QStringView interval, int n);

// Seconds per bar of "1m", "5m", "15m", "1h" and "1d".
const QHash<QString, int> &tfSeconds();

// A reply number: a JSON number or a text holding exactly a decimal number; non-finite values
// count as missing.
std::optional<double> dbl(const QJsonValue &value);

// Rows of [{"t": ms, "o", "h", "l", "c", "v"}] to candles, in order. A row without a readable
// "t", "o", "h", "l" or "c", or with a time outside the years 1 to 9999, is skipped; a missing
// or unreadable "v" is 0.
QList<Candle> parseCandleRows(const QJsonArray &rows);

// The market names of a meta reply, in ascending order.
QStringList parseMeta(const QByteArray &reply);
// Market name to previous-day price, from a metaAndAssetCtxs reply [meta, contexts] whose
// markets and contexts are paired by position.
QHash<QString, double> parsePrevDayPrices(const QByteArray &reply);
// The closes of a candleSnapshot reply, in reply order.
QList<double> parseHistory(const QByteArray &reply);
// The open of the bar nearest `atMs` at or before it (of all bars when none is before it).
std::optional<double> parsePriceAt(const QByteArray &reply, qint64 atMs);
// The last `n` candles of a candleSnapshot reply, in reply order.
QList<Candle> parseCandles(const QByteArray &reply, int n);

} // namespace HLReplies

namespace MarketData {

// The market names of an exchange meta reply: the "name" text of every element of its
// "universe" array, in ascending code-point order. Elements without a text name, or whose name
// a settings file cannot hold, are skipped; a reply whose "universe" is missing or is not an
// array of objects gives no names.
QStringList parseHLMeta(const QJsonObject &meta);

} // namespace MarketData
