#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

// Helpers of the one watchlist search field that lists exchange markets and quote-service
// symbols side by side.
namespace UnifiedSearch {

// The short form of a quote-service symbol shown beside exchange markets: upper case, without
// a leading "^", then without a trailing "=F" or "=X", then without a trailing "-USD"
// ("^ixic" gives "IXIC", "eurusd=x" gives "EURUSD", "eth-usd" gives "ETH").
QString yahooDisplaySym(QStringView symbol);

// The quote-service symbols, unchanged and in order, whose short form the exchange does not
// already list; the exchange names are compared in upper case.
QStringList dedupedYahooSymbols(const QStringList &symbols, const QStringList &hlDisplayNames);

} // namespace UnifiedSearch
