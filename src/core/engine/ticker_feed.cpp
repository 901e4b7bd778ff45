/*
 * Ties the views' line services to the shared engine: one reads its ticker list, the other
 * connects a callback to its tickersChanged signal.
 */
#include "core/engine/ticker_feed.h"

#include "core/engine/market_data_source.h"

namespace TickerFeed {

QList<TickerLine> engineLines()
{
    return MarketDataSource::shared().allTickers();
}

void watchEngine(QObject *context, std::function<void()> onPublish)
{
    QObject::connect(&MarketDataSource::shared(), &MarketDataSource::tickersChanged, context, std::move(onPublish));
}

} // namespace TickerFeed
