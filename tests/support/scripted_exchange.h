#pragma once

#include "fake_http_server.h"

#include <QDateTime>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <cmath>

// The exchange's "/info" endpoint over a few scripted markets, for the engine tests and the
// journeys: market lists and asset contexts of both exchanges, and one-minute candles.
namespace ScriptedExchange {

// A market's prices: the previous-day reference, the price at midnight (every candle opens
// there) and the latest close.
struct Coin
{
    double prevDay;
    double midnight;
    double last;
};

// The candles a "candleSnapshot" gets.
enum class Candles {
    // Three one minute apart from the asked start: closes one above midnight, two above, then
    // the latest price.
    ThreeFromTheStart,
    // One per asked interval up to the asked end, as the exchange answers (at most 500), the
    // newest holding the end; closes climb from midnight to the latest price.
    EveryIntervalToTheEnd,
};

// Milliseconds per candle of an interval the chart asks for: "1m", "5m", "15m", "1h", "1d".
inline qint64 intervalMs(const QString &interval)
{
    static const QHash<QString, qint64> minutes{{QStringLiteral("1m"), 1},
                                                {QStringLiteral("5m"), 5},
                                                {QStringLiteral("15m"), 15},
                                                {QStringLiteral("1h"), 60},
                                                {QStringLiteral("1d"), 1440}};
    return minutes.value(interval, 1) * 60'000;
}

// The answer to one request; `coins` are keyed as the exchange names them, builder markets
// with their "xyz:" prefix.
inline FakeHttpServer::Reply info(const FakeHttpServer::Recorded &request, const QHash<QString, Coin> &coins,
                                  Candles candles = Candles::ThreeFromTheStart)
{
    const auto json = [](const QJsonDocument &document) {
        return FakeHttpServer::Reply::json(document.toJson(QJsonDocument::Compact));
    };
    const QJsonObject body = request.json().object();
    const QString type = body.value(u"type").toString();
    const bool builder = body.value(u"dex").toString() == u"xyz";
    if (type == u"meta" || type == u"metaAndAssetCtxs") {
        QJsonArray universe;
        QJsonArray contexts;
        for (auto it = coins.cbegin(); it != coins.cend(); ++it) {
            if (it.key().startsWith(u"xyz:") != builder)
                continue;
            universe.append(QJsonObject{{QStringLiteral("name"), it.key()}});
            contexts.append(QJsonObject{{QStringLiteral("prevDayPx"), QString::number(it->prevDay)}});
        }
        const QJsonObject meta{{QStringLiteral("universe"), universe}};
        return json(type == u"meta" ? QJsonDocument(meta) : QJsonDocument(QJsonArray{meta, contexts}));
    }
    if (type == u"candleSnapshot") {
        const QJsonObject req = body.value(u"req").toObject();
        const auto coin = coins.constFind(req.value(u"coin").toString());
        if (coin == coins.cend())
            return json(QJsonDocument(QJsonArray{}));
        const qint64 start = qint64(req.value(u"startTime").toDouble());
        struct Bar
        {
            qint64 t;
            double open;
            double close;
        };
        QList<Bar> bars;
        if (candles == Candles::ThreeFromTheStart) {
            for (int i = 0; i < 3; ++i)
                bars.append({start + i * 60'000, coin->midnight, i == 2 ? coin->last : coin->midnight + i});
        } else {
            // The price holds at the midnight price until the day's midnight, then climbs
            // steadily to the latest price at the asked end, with a wobble that is nil at
            // midnight: every candle that opens at midnight, daily ones included, opens there.
            const qint64 step = intervalMs(req.value(u"interval").toString());
            const qint64 end = qint64(req.value(u"endTime").toDouble());
            const qint64 midnight = QDateTime::fromMSecsSinceEpoch(end).date().startOfDay().toMSecsSinceEpoch();
            const auto price = [&](qint64 t) {
                const double climb = t <= midnight || end <= midnight
                    ? 0
                    : (coin->last - coin->midnight) * double(std::min(t, end) - midnight) / double(end - midnight);
                const double wobble = 0.002 * coin->last * std::sin(double(t - midnight) / double(step) * 0.9);
                return coin->midnight + climb + (t < end ? wobble : 0);
            };
            const qint64 newest = end / step * step;
            const int count = int(std::clamp<qint64>((newest - start) / step + 1, 1, 500));
            for (int i = 0; i < count; ++i) {
                const qint64 t = newest - (count - 1 - i) * step;
                bars.append({t, price(t), i == count - 1 ? coin->last : price(t + step)});
            }
        }
        QJsonArray rows;
        for (const Bar &bar : bars) {
            rows.append(QJsonObject{{QStringLiteral("t"), double(bar.t)},
                                    {QStringLiteral("o"), QString::number(bar.open)},
                                    {QStringLiteral("h"), QString::number(std::max(bar.close, bar.open) + 1)},
                                    {QStringLiteral("l"), QString::number(std::min(bar.close, bar.open) - 1)},
                                    {QStringLiteral("c"), QString::number(bar.close)},
                                    {QStringLiteral("v"), QStringLiteral("1.5")}});
        }
        return json(QJsonDocument(rows));
    }
    return json(QJsonDocument(QJsonObject{}));
}

} // namespace ScriptedExchange
