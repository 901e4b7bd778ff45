#pragma once

#include "fake_http_server.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>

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

// The answer to one request; `coins` are keyed as the exchange names them, builder markets
// with their "xyz:" prefix. Three candles from the asked start: closes one above midnight, two
// above, then the latest price.
inline FakeHttpServer::Reply info(const FakeHttpServer::Recorded &request, const QHash<QString, Coin> &coins)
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
        QJsonArray rows;
        for (int i = 0; i < 3; ++i) {
            const double close = i == 2 ? coin->last : coin->midnight + i;
            rows.append(QJsonObject{{QStringLiteral("t"), double(start + i * 60'000)},
                                    {QStringLiteral("o"), QString::number(coin->midnight)},
                                    {QStringLiteral("h"), QString::number(std::max(close, coin->midnight) + 1)},
                                    {QStringLiteral("l"), QString::number(std::min(close, coin->midnight) - 1)},
                                    {QStringLiteral("c"), QString::number(close)},
                                    {QStringLiteral("v"), QStringLiteral("1.5")}});
        }
        return json(QJsonDocument(rows));
    }
    return json(QJsonDocument(QJsonObject{}));
}

} // namespace ScriptedExchange
