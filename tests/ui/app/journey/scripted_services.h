#pragma once

#include "core/data/endpoints.h"

#include "fake_http_server.h"
#include "fake_websocket_server.h"
#include "scripted_exchange.h"

#include <QHash>
#include <QTimer>

// One scripted market for the whole program, on loopback: the exchange (market lists of both
// exchanges, asset contexts and candles), a mid-price stream that pushes every half second,
// the quote service (charts and a symbol search), the forecast and geocoding services and two
// news feeds. Construction points Endpoints::current() at it.
//
// Every service can be made to fail together: refuse connections, answer garbage, or stall.
class ScriptedServices
{
public:
    enum class Fault { None, Refused, Garbage, Stall };

    // A market's served prices: the previous day's close, the price at midnight and the latest.
    using Price = ScriptedExchange::Coin;

    ScriptedServices();
    ~ScriptedServices();
    ScriptedServices(const ScriptedServices &) = delete;
    ScriptedServices &operator=(const ScriptedServices &) = delete;

    // Moves a market's latest price (an exchange coin as the stream names it, or a quote
    // symbol); the stream pushes it on its next beat, the quote service on its next answer.
    void setLast(const QString &market, double price);

    void setFault(Fault fault);

    QString feedURL(const QString &name) const;
    // The headlines each feed serves, newest first.
    static QStringList headlines(const QString &feed);

private:
    FakeHttpServer::Reply chart(const QString &symbol) const;
    // Serves `path` with `answer` while no fault is set.
    void route(const QByteArray &path, FakeHttpServer::Handler answer);
    void push();

    // Before the servers, so they outlive them: a server still answers what arrives while it goes.
    QHash<QString, Price> m_coins; // the exchange's, as the stream names them
    QHash<QString, Price> m_quotes; // the quote service's, by symbol
    Fault m_fault = Fault::None;
    Endpoints m_saved;

public:
    FakeHttpServer http;
    FakeWebSocketServer stream;

private:
    QTimer m_beat;
};
