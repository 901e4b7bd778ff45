#pragma once

#include "core/models/candle.h"
#include "core/models/chart_series.h"

#include <QByteArray>
#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringView>

#include <optional>

// Pure helpers around chart-detail data: timeframe lengths, placeholder candles drawn from a
// ticker line's compact rows while the real candles load, and the chart-detail reply
//
//     {"id": "…", "ok": true, "sym": "BTC", "tf": "1h", "has_volume": true,
//      "candles": [{"t": <seconds since 1970>, "o": …, "h": …, "l": …, "c": …, "v": …}, …]}
//
// Replies come from outside the program: anything damaged reads as no series, never a crash.
namespace ChartDetailCodec {

// Seconds per bar of "1m", "5m", "15m", "1h" and "1d"; any other text counts as "5m".
int timeframeSeconds(QStringView timeframe);

// One candle per row of [open, high, low, close], spaced one timeframe apart so that the last
// row sits at `now`. A row of any other length is skipped but keeps its time slot.
QList<Candle> placeholder(const QList<QList<double>> &ohlc, QStringView timeframe, const QDateTime &now);

// The series a reply carries; nothing unless it has a text "id", "ok" true, an array of
// objects under "candles" and at least one readable candle.
std::optional<ChartSeries> parse(const QJsonObject &reply);
// The same for a reply still in its JSON text; text that is not one JSON object gives nothing.
std::optional<ChartSeries> parse(const QByteArray &replyJson);

// The series only when the reply answers the pending request; a stale reply gives nothing.
std::optional<ChartSeries> parseMatching(const QJsonObject &reply, const std::optional<QString> &pendingID);

// The reply that parse() reads back as `series`; nothing when a price is not finite or a bar
// time lies outside the years 1 to 9999 (JSON cannot carry the one, parse() refuses the other).
std::optional<QJsonObject> encode(const ChartSeries &series);

} // namespace ChartDetailCodec
