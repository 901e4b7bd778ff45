#pragma once

#include "core/data/endpoints.h"

#include "fake_http_server.h"
#include "fake_websocket_server.h"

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

    // A market's served prices: the previous day's close, the price at midnight (every candle
    // opens there) and the latest.
    struct Price
    {
        double prevDay;
        double midnight;
        double last;
    };

    ScriptedServices();
    ~ScriptedServices();
    ScriptedServices(const ScriptedServices &) = delete;
    ScriptedServices &operator=(const ScriptedServices &) = delete;

    // Moves a market's latest price; the stream pushes it on its next beat.
    void setLast(const QString &coin, double price);
    const Price &price(const QString &coin) const { return m_prices[coin]; }

    void setFault(Fault fault);
    Fault fault() const { return m_fault; }

    QString feedURL(const QString &name) const;
    // The headlines each feed serves, newest first.
    static QStringList headlines(const QString &feed);

    FakeHttpServer http;
    FakeWebSocketServer stream;

private:
    FakeHttpServer::Reply exchange(const FakeHttpServer::Recorded &request) const;
    FakeHttpServer::Reply chart(const QString &symbol) const;
    // Serves `path` with `answer` while no fault is set.
    void route(const QByteArray &path, FakeHttpServer::Handler answer);
    void push();

    QHash<QString, Price> m_prices; // exchange coins by stream key, quote symbols by symbol
    Fault m_fault = Fault::None;
    QTimer m_beat;
    Endpoints m_saved;
};
