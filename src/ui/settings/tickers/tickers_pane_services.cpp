/*
 * Builds the pane's set of callbacks over the market engine, the search and social clients and the
 * bridge file. live() is forEngine() applied to the shared engine, so both give the same wiring
 * apart from the market lists.
 */
#include "ui/settings/tickers/tickers_pane_services.h"

#include "core/engine/market_data_source.h"
#include "core/services/bridge_files.h"

TickersPaneServices TickersPaneServices::live()
{
    return forEngine(MarketDataSource::shared());
}

TickersPaneServices TickersPaneServices::forEngine(MarketDataSource &engine)
{
    // C++ wants these initializers in the order the struct declares its fields.
    return {
        .coreMarkets = [&engine] { return engine.hlCoreMarkets(); },
        .builderMarkets = [&engine] { return engine.hlBuilderMarkets(); },
        .watchMarkets =
            [&engine](QObject *context, std::function<void()> changed) {
                // The returned handle lets the caller disconnect before the context is destroyed.
                return QObject::connect(&engine, &MarketDataSource::marketsChanged, context, std::move(changed));
            },
        .requestMarkets = [&engine] { engine.loadHLMarketsIfMissing(); },
        .searchYahoo = [](QString query) { return YahooSearch::searchYahoo(std::move(query)); },
        .geocode = [](QString query) { return WeatherClient::geocode(std::move(query)); },
        .fetchSocial = [](SocialPlatform platform,
                          QString handle) { return SocialClient::fetchResult(platform, std::move(handle)); },
        .countServerConfigured = &SocialClient::isConfigured,
        .writeBridge = [] { BridgeConfig().write(); },
        .clock = &Clock::system(),
    };
}
