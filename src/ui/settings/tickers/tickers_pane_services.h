#pragma once

#include "core/data/social_client.h"
#include "core/data/weather_client.h"
#include "core/engine/yahoo_search.h"
#include "core/platform/clock.h"

#include <QCoro/QCoroTask>
#include <QMetaObject>
#include <QStringList>

#include <functional>

class MarketDataSource;
class QObject;

// Everything the Strip pane reaches outside the settings store: the engine's market lists, the
// symbol and city searches, the count server, the companion bridge file and the clock its
// searches wait on. live() wires the real ones; tests hand in fakes.
struct TickersPaneServices
{
    // The engine's published market lists, as they are now.
    std::function<QStringList()> coreMarkets;
    std::function<QStringList()> builderMarkets;
    // Calls `changed` on `context`'s thread whenever the engine publishes new market lists,
    // until `context` is destroyed.
    std::function<QMetaObject::Connection(QObject *context, std::function<void()> changed)> watchMarkets;
    // Asks the engine to load its market lists again when it has none (a start without
    // network); what it loads arrives through watchMarkets.
    std::function<void()> requestMarkets;

    std::function<QCoro::Task<QList<YahooSearch::YahooMatch>>(QString query)> searchYahoo;
    std::function<QCoro::Task<QList<WeatherClient::Place>>(QString query)> geocode;
    std::function<QCoro::Task<SocialClient::FetchResult>(SocialPlatform platform, QString handle)> fetchSocial;
    // Whether social counters can get values at all (a count server is set up); unset counts as yes.
    std::function<bool()> countServerConfigured;

    // Rewrites the companion's "notch-config.json" from the stored settings.
    std::function<void()> writeBridge;

    // The searches' 0.3 s pause runs on this clock.
    Clock *clock = nullptr;

    // The engine singleton, the real clients, BridgeConfig().write() and the system clock.
    static TickersPaneServices live();
    // The same, with the market lists of `engine`, which must outlive the services.
    static TickersPaneServices forEngine(MarketDataSource &engine);
};
