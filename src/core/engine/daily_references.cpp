// Daily references (the price at the last local midnight), the exchange's previous-day prices
// as an early stand-in, and the backfill of history, candles and first prices.

#include "core/engine/market_data_source.h"

#include "core/data/hl_client.h"
#include "core/data/yahoo_client.h"
#include "core/engine/engine_lists.h"
#include "core/engine/engine_values.h"
#include "core/engine/fan_out.h"
#include "core/models/settings_keys.h"
#include "core/prefs/key.h"

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

constexpr int historyLookbackSeconds = 7200;
const QString builderDex = QStringLiteral("xyz");

bool isExchangeEntry(const WatchEntry &entry)
{
    return entry.source == u"hl" && entry.hl && !entry.hl->isEmpty();
}

bool isQuoteEntry(const WatchEntry &entry)
{
    return entry.source == u"yahoo" && entry.yahoo && !entry.yahoo->isEmpty();
}

// Only prices that can be drawn: a damaged reply must not put a gap or a zero in a sparkline.
QList<double> usablePrices(QList<double> prices)
{
    prices.removeIf([](double price) { return !EngineValues::isUsablePrice(price); });
    return prices;
}

} // namespace

QCoro::Task<void> MarketDataSource::backfill()
{
    const QPointer<MarketDataSource> self(this);
    const QString timeframe = Prefs::value(SettingsKeys::fennerwhiskCandleTimeframe());
    co_await seedHLPrevDayFallback();
    if (!self)
        co_return;
    rebuild();

    // A few entries at a time; each applies its results the moment they arrive.
    QCoro::Task<void> entries =
        FanOut::forEach<WatchEntry>(m_watchlist, fanOutWidth, this, [this, timeframe](WatchEntry entry) {
            return backfillEntry(std::move(entry), timeframe);
        });
    co_await entries;
    if (!self)
        co_return;

    rebuild();
    co_await reanchorDailyOpen();
}

QCoro::Task<void> MarketDataSource::backfillEntry(WatchEntry entry, QString timeframe)
{
    const QPointer<MarketDataSource> self(this);
    QList<double> history;
    std::optional<double> last;
    std::optional<double> reference;
    QList<CandleRow> candles;

    if (isExchangeEntry(entry)) {
        auto historyTask = HLClient::history(*entry.hl, entry.dex, historyLookbackSeconds);
        auto candleTask = HLClient::candles(*entry.hl, timeframe, candleCount, entry.dex);
        history = usablePrices(co_await historyTask);
        candles = EngineValues::rowsOf(co_await candleTask);
        if (!history.isEmpty())
            last = history.last();
    } else if (isQuoteEntry(entry)) {
        auto historyTask = YahooClient::history(*entry.yahoo, historyLookbackSeconds);
        auto quoteTask = YahooClient::quote(*entry.yahoo);
        auto candleTask = YahooClient::compactOHLC(*entry.yahoo, timeframe, candleCount);
        history = usablePrices(co_await historyTask);
        const auto quote = co_await quoteTask;
        candles = EngineValues::rowsOf(co_await candleTask);
        if (quote) {
            last = quote->last;
            reference = quote->prevClose;
        } else if (!history.isEmpty()) {
            last = history.last();
        }
    } else {
        co_return;
    }
    if (!self)
        co_return;

    if (!history.isEmpty())
        m_sparkBuf.insert(entry.sym, EngineLists::downsample(history, sparkMax));
    // A live price that already arrived is newer than anything the backfill brings.
    if (last && !m_lastPrice.contains(entry.sym))
        storePrice(entry.sym, *last);
    if (reference && EngineValues::isUsablePrice(*reference) && !anchoredToday(entry.sym))
        m_prevClose.insert(entry.sym, *reference);
    storeCandles(entry.sym, std::move(candles));
}

QCoro::Task<void> MarketDataSource::seedHLPrevDayFallback()
{
    const QPointer<MarketDataSource> self(this);
    bool needsCore = false;
    bool needsBuilder = false;
    for (const WatchEntry &entry : std::as_const(m_watchlist)) {
        if (entry.source != u"hl")
            continue;
        if (!entry.dex)
            needsCore = true;
        else if (*entry.dex == builderDex)
            needsBuilder = true;
    }
    if (!needsCore && !needsBuilder)
        co_return;

    QHash<QString, double> core;
    QHash<QString, double> builder;
    if (needsCore)
        core = co_await HLClient::fetchPrevDayPrices(std::nullopt);
    if (needsBuilder)
        builder = co_await HLClient::fetchPrevDayPrices(builderDex);
    if (!self)
        co_return;

    for (const WatchEntry &entry : std::as_const(m_watchlist)) {
        if (!isExchangeEntry(entry))
            continue;
        const QHash<QString, double> &prices = entry.dex == builderDex ? builder : core;
        auto found = prices.constFind(*entry.hl);
        if (found == prices.cend())
            found = prices.constFind(entry.hl->toUpper());
        if (found != prices.cend() && EngineValues::isUsablePrice(*found) && !anchoredToday(entry.sym))
            m_prevClose.insert(entry.sym, *found);
    }
}

QCoro::Task<void> MarketDataSource::reanchorDailyOpen()
{
    const QPointer<MarketDataSource> self(this);
    const QDateTime day = m_clock.startOfLocalDay(now());
    m_anchorDay = day;

    auto stored = std::make_shared<int>(0);
    QCoro::Task<void> entries =
        FanOut::forEach<WatchEntry>(m_watchlist, fanOutWidth, this, [this, day, stored](WatchEntry entry) {
            return reanchorEntry(std::move(entry), day, stored);
        });
    co_await entries;
    if (!self)
        co_return;

    // Success counts for the day this re-anchor stored prices for; when the day has moved on
    // meanwhile, the new day's own re-anchor (or the healing) still has to succeed.
    if (*stored > 0 && isAnchorDay(day))
        m_anchorSucceededDay = day;
    rebuild();
}

bool MarketDataSource::isAnchorDay(const QDateTime &day) const
{
    return m_anchorDay == day && m_clock.startOfLocalDay(now()) == day;
}

bool MarketDataSource::anchoredToday(const QString &sym) const
{
    const auto anchored = m_anchoredOn.constFind(sym);
    return anchored != m_anchoredOn.cend() && *anchored == m_clock.startOfLocalDay(now());
}

QCoro::Task<void> MarketDataSource::reanchorEntry(WatchEntry entry, QDateTime day, std::shared_ptr<int> stored)
{
    const QPointer<MarketDataSource> self(this);
    const qint64 atMs = day.toMSecsSinceEpoch();
    std::optional<double> price;
    if (isExchangeEntry(entry))
        price = co_await HLClient::priceAt(*entry.hl, entry.dex, atMs);
    else if (isQuoteEntry(entry))
        price = co_await YahooClient::priceAt(*entry.yahoo, atMs);
    if (!self || !price || !EngineValues::isUsablePrice(*price))
        co_return;
    // A reply that comes after the next local midnight is the previous day's price: stored, it
    // would stand as today's reference, and nothing would mend it.
    if (!isAnchorDay(day))
        co_return;
    m_prevClose.insert(entry.sym, *price);
    m_anchoredOn.insert(entry.sym, day);
    ++*stored;
}
