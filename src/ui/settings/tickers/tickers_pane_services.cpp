#include "ui/settings/tickers/tickers_pane_services.h"

#include "core/engine/market_data_source.h"
#include "core/services/bridge_files.h"

TickersPaneServices TickersPaneServices::live()
{
    return {
        .coreMarkets = [] { return MarketDataSource::shared().hlCoreMarkets(); },
        .builderMarkets = [] { return MarketDataSource::shared().hlBuilderMarkets(); },
        .watchMarkets =
            [](QObject *context, std::function<void()> changed) {
                return QObject::connect(&MarketDataSource::shared(), &MarketDataSource::marketsChanged, context,
                                        std::move(changed));
            },
        .requestMarkets = [] { MarketDataSource::shared().loadHLMarketsIfMissing(); },
        .searchYahoo = [](QString query) { return YahooSearch::searchYahoo(std::move(query)); },
        .geocode = [](QString query) { return WeatherClient::geocode(std::move(query)); },
        .fetchSocial = [](SocialPlatform platform,
                          QString handle) { return SocialClient::fetchResult(platform, std::move(handle)); },
        .countServerConfigured = &SocialClient::isConfigured,
        .writeBridge = [] { BridgeConfig().write(); },
        .clock = &Clock::system(),
    };
}
