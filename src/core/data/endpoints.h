#pragma once

#include <QByteArray>
#include <QUrl>

// The base addresses of every outside service, in one place so tests can point the clients at
// loopback fakes. The program uses the real public hosts.
struct Endpoints
{
    QUrl quoteService{QStringLiteral("https://query1.finance.yahoo.com")};
    QUrl exchange{QStringLiteral("https://api.hyperliquid.xyz")};
    QUrl exchangeStream{QStringLiteral("wss://api.hyperliquid.xyz/ws")};
    QUrl weather{QStringLiteral("https://api.open-meteo.com")};
    QUrl geocoding{QStringLiteral("https://geocoding-api.open-meteo.com")};
    // The count server has no public host: it comes from configuration (empty: social counters
    // are off).
    QUrl countServer;
    QByteArray countToken;
    // The usage report's server has no public host either: the report is posted to the path
    // "/fennerwhisk/t" below this base. Empty by default, which keeps the report off: nothing
    // is ever sent and no install id is created.
    QUrl usageReport;

    // The addresses in force; tests assign to it.
    static Endpoints &current();
};
