/*
 * Answers exchange, quote, news and stream traffic from local servers for code that takes its
 * addresses from Endpoints::current(). Exchange requests go through info(), which looks at coins
 * and exchangeBroken anew each time, so a test can change prices or break the exchange midway;
 * quote and news replies are fixed at construction. Endpoints::current() is shared state, so
 * nested instances must be destroyed in reverse order, and code under test has to read its
 * addresses while the market exists.
 */
#pragma once

#include "core/data/endpoints.h"

#include "fake_http_server.h"
#include "fake_websocket_server.h"
#include "scripted_exchange.h"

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
    using Coin = ScriptedExchange::Coin;

    // The old addresses are copied in the initialiser list, before the body overwrites them.
    ScriptedMarket() : m_saved(Endpoints::current())
    {
        coins.insert(QStringLiteral("BTC"), {50'000, 60'000, 61'200});
        coins.insert(QStringLiteral("ETH"), {2'000, 2'500, 2'450});
        coins.insert(QStringLiteral("xyz:SP500"), {5'000, 5'100, 5'202});
        // The handler keeps a pointer to this object, so the market must stay where it was built.
        exchange.serve("/info", [this](const FakeHttpServer::Recorded &request) { return info(request); });
        quotes.serve(
            "/v8/finance/chart/AAPL",
            FakeHttpServer::Reply::json(FakeHttpServer::fixture(QStringLiteral("data/yahoo/chart_good.json"))));
        feeds.serve("/a.xml",
                    FakeHttpServer::Reply::text(rss("Channel A", {"Fed holds rates", "Markets open flat"}, 50),
                                                "application/rss+xml"));
        // Stamped 09:59, while Channel A's items are 09:50 and 09:49, so this headline is the
        // newest of the three.
        feeds.serve(
            "/b.xml",
            FakeHttpServer::Reply::text(rss("Channel B", {"BREAKING: volcano erupts"}, 59), "application/rss+xml"));
        Endpoints &endpoints = Endpoints::current();
        endpoints.exchange = exchange.url();
        endpoints.quoteService = quotes.url();
        endpoints.exchangeStream = stream.url();
        // Weather and geocoding have no fake here; a closed port makes such requests fail locally
        // instead of reaching a real service.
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
            // An empty interval counts every request of the type. A body without "req" reads as an
            // empty text here, so it doesn't match a given interval.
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
        return ScriptedExchange::info(request, coins);
    }

    static QByteArray rss(const QByteArray &title, const QList<QByteArray> &items, int newestMinute)
    {
        // Titles go in unescaped, so they must not contain XML markup characters.
        QByteArray body = "<?xml version=\"1.0\"?><rss version=\"2.0\"><channel><title>" + title + "</title>";
        // Items run newest first, one minute apart. The minute is printed without padding, so it
        // has to stay between 10 and 59 for each item to give a valid date.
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
