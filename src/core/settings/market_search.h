#pragma once

#include "core/engine/yahoo_search.h"
#include "core/models/watch_entry.h"

#include <QList>
#include <QString>
#include <QStringList>

// The market side of the watchlist search field, without widgets: which exchange markets a
// text finds, which quote-service answers stay beside them, the slots a click adds and when
// such a slot is already on the strip, and the texts of the result rows.
namespace MarketSearch {

inline constexpr qsizetype resultCap = 25; // market rows shown at most
inline constexpr qint64 quoteDelayMinutes = 15; // quote-service slots are delayed quotes

// One exchange market found for a text.
struct Market
{
    QString name; // as the exchange lists it, builder prefix included
    bool isBuilder = false;

    friend bool operator==(const Market &, const Market &) = default;
};

// A builder market's name without its "xyz:" prefix (any letter case); every other name as
// it is.
QString bareName(const QString &name, bool isBuilder);

// The markets whose upper-cased name contains the upper-cased text, or whose aliases contain
// the lower-cased text; the main list's first, each list in its order, at most `cap`. A
// blank text finds nothing.
QList<Market> matches(const QString &text, const QStringList &coreMarkets, const QStringList &builderMarkets,
                      qsizetype cap = resultCap);

// The quote-service answers, in order, whose short symbol names none of `markets`.
QList<YahooSearch::YahooMatch> keptAnswers(const QList<YahooSearch::YahooMatch> &answers, const QList<Market> &markets);

// The slot of an exchange market: the bare name upper-cased as its symbol, the listed name
// as its market, "xyz" as the builder exchange, live quotes.
WatchEntry exchangeEntry(const QString &name, bool isBuilder);
// The slot of a quote-service answer: its short symbol, the answer's own symbol, delayed.
WatchEntry quoteEntry(const YahooSearch::YahooMatch &match);

// Whether the strip already has a slot with this symbol, in any letter case: two slots with
// one symbol would share one price, sparkline and pin.
bool hasSymbol(const QList<WatchEntry> &watchlist, const QString &sym);
// Whether a quote-service answer is already on the strip: by symbol in any letter case, or
// by the stored quote-service symbol.
bool hasAnswer(const QList<WatchEntry> &watchlist, const YahooSearch::YahooMatch &match);

// Each word with its first letter upper-cased and the rest lower-cased ("EQUITY" gives
// "Equity", "mutual fund" gives "Mutual Fund"); words are split by spaces, tabs and line
// breaks, which stay as they are.
QString capitalizedWords(const QString &text);
// The right-hand caption of an answer's row: "Equity · Delayed", or "Delayed" without a type.
QString typeCaption(const QString &type);

} // namespace MarketSearch
