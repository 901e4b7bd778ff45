#pragma once

#include "core/data/endpoints.h"

#include "fake_http_server.h"
#include "fake_websocket_server.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

// A small market on loopback servers for engine tests: two exchange coins (BTC, ETH) and one
// builder market (xyz:SP500) at the exchange, AAPL at the quote service, two news channels,
// and a mid-price stream. Construction points Endpoints::current() at it; destruction puts
// the previous addresses back.
class ScriptedMarket
{
public:
    // Prices the exchange reports: the previous-day reference, the price at midnight (every
    // 1-minute candle opens there) and the latest close.
    struct Coin
    {
        double prevDay;
        double midnight;
        double last;
    };

    ScriptedMarket() : m_saved(Endpoints::current())
    {
        coins.insert(QStringLiteral("BTC"), {50'000, 60'000, 61'200});
        coins.insert(QStringLiteral("ETH"), {2'000, 2'500, 2'450});
        coins.insert(QStringLiteral("xyz:SP500"), {5'000, 5'100, 5'202});
        exchange.serve("/info", [this](const FakeHttpServer::Recorded &request) { return info(request); });
        quotes.serve(
            "/v8/finance/chart/AAPL",
            FakeHttpServer::Reply::json(FakeHttpServer::fixture(QStringLiteral("data/yahoo/chart_good.json"))));
        feeds.serve("/a.xml",
                    FakeHttpServer::Reply::text(rss("Channel A", {"Fed holds rates", "Markets open flat"}, 50),
                                                "application/rss+xml"));
        feeds.serve(
            "/b.xml",
            FakeHttpServer::Reply::text(rss("Channel B", {"BREAKING: volcano erupts"}, 59), "application/rss+xml"));
        Endpoints &endpoints = Endpoints::current();
        endpoints.exchange = exchange.url();
        endpoints.quoteService = quotes.url();
        endpoints.exchangeStream = stream.url();
        endpoints.weather = closedPort();
        endpoints.geocoding = closedPort();
        endpoints.countServer = QUrl();
    }

    ~ScriptedMarket() { Endpoints::current() = m_saved; }

    QString feedURL(const char *path) const { return feeds.url(QString::fromLatin1(path)).toString(); }

    // Requests to the exchange of one "type" (and, for candles, one interval).
    qsizetype exchangeRequests(const QString &type, const QString &interval = {}) const
    {
        qsizetype count = 0;
        for (const auto &request : exchange.requests()) {
            const QJsonObject body = request.json().object();
            if (body.value(u"type").toString() != type)
                continue;
            if (interval.isEmpty() || body.value(u"req").toObject().value(u"interval").toString() == interval)
                ++count;
        }
        return count;
    }

    // An address nothing listens on.
    static QUrl closedPort() { return QUrl(QStringLiteral("http://127.0.0.1:9")); }

    QHash<QString, Coin> coins;
    bool exchangeBroken = false; // answer garbage from now on
    FakeHttpServer exchange;
    FakeHttpServer quotes;
    FakeHttpServer feeds;
    FakeWebSocketServer stream;

private:
    FakeHttpServer::Reply info(const FakeHttpServer::Recorded &request) const
    {
        if (exchangeBroken)
            return FakeHttpServer::Reply::text("<html>502 Bad Gateway</html>", "text/html", 502);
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

    static FakeHttpServer::Reply json(const QJsonDocument &document)
    {
        return FakeHttpServer::Reply::json(document.toJson(QJsonDocument::Compact));
    }

    static QByteArray rss(const QByteArray &title, const QList<QByteArray> &items, int newestMinute)
    {
        QByteArray body = "<?xml version=\"1.0\"?><rss version=\"2.0\"><channel><title>" + title + "</title>";
        int minute = newestMinute;
        for (const QByteArray &item : items) {
            body += "<item><title>" + item + "</title><link>https://example.org/" + QByteArray::number(minute) +
                "</link><pubDate>Mon, 05 Jan 2026 09:" + QByteArray::number(minute) + ":00 GMT</pubDate></item>";
            --minute;
        }
        return body + "</channel></rss>";
    }

    Endpoints m_saved;
};
