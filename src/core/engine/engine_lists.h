#pragma once

#include "core/engine/slot_value.h"
#include "core/models/news_feed.h"
#include "core/models/ticker_line.h"
#include "core/models/watch_entry.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// How the engine turns slots into lines and picks what it watches: slot lines, the hidden
// filter, sparkline thinning, the tickers still without a daily reference, and the watchlist
// and news channels in force. All but the readers of settings are pure.
namespace EngineLists {

// The line of a ticker with a price, its change from `reference` (none until the reference is
// there: a "+0.00%" would claim a flat, rising day) or its position's profit and loss.
TickerLine tickerRow(const WatchEntry &entry, double price, std::optional<double> reference, QList<double> spark = {},
                     QList<CandleRow> candles = {});

// The strip line of a weather, social or system slot from its stored value; a stale em dash
// while it has none. A social value older than 45 minutes is stale. Nothing for a ticker.
std::optional<TickerLine> nonTickerRow(const WatchEntry &entry, const std::optional<SlotValue> &value,
                                       const QDateTime &now);

// The lines whose key (the symbol of a ticker, the id of any other slot) is not in `hidden`,
// compared in upper case, in their order. When that would leave none, all of them.
QList<TickerLine> applyHiddenFilter(const QList<TickerLine> &lines, const QStringList &hidden);

// `n` evenly spaced points of `xs`, starting with the first, each rounded to 4 decimals; all
// of them when n < 1 or there are no more than n.
QList<double> downsample(const QList<double> &xs, int n);

// The tickers of the watchlist, in order, whose daily reference is missing or not above 0.
QList<WatchEntry> symbolsMissingDailyRef(const QList<WatchEntry> &watchlist, const QHash<QString, double> &prevClose);

// The stored watchlist.
QList<WatchEntry> activeWatchlist();
// The first news lane's channels: the stored ones, at most NEWS_FEEDS_HARD_CAP.
QList<NewsFeed> activeFeeds();
// Whether both sides of the notch show headlines, so that the second lane runs.
bool dualNewsActive();
// The second lane's channels: the first lane's when it mirrors them, else its own; at most
// NEWS_FEEDS_HARD_CAP.
QList<NewsFeed> laneBFeeds(bool mirrorsA, const QList<NewsFeed> &feedsA, const QList<NewsFeed> &feedsB);
// The second lane's channels in force; none while only one side shows headlines.
QList<NewsFeed> activeLaneBFeeds();

// `v` to the nearest 0.0001, halves away from zero.
double roundTo4(double v);

} // namespace EngineLists
