#pragma once

#include "core/data/yahoo_chart_reply.h"
#include "core/models/candle.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>
#include <QStringView>
#include <QUrl>

#include <chrono>
#include <optional>
#include <stop_token>

// Prices and candles of stocks, indices, ETFs and futures from the quote service's chart
// endpoint, GET <quote service>/v8/finance/chart/<symbol>?<query>. Symbols are the service's own
// tickers ("AAPL", "^VIX", "ES=F").
//
// Nothing here throws or retries: a transport failure, a timeout or a damaged reply gives the
// empty result, and the caller keeps what it had until its next run. The HTTP status is not
// looked at; the body is judged. Safe to run several calls at once.
namespace YahooClient {

// The last `n` candles (all when there are fewer; none for n <= 0) of `timeframe` ("1m", "5m",
// "15m", "1h", "1d"; anything else is sent as "5m"), oldest first. A stop requested on `stop`
// ends the request at once with none.
QCoro::Task<QList<Candle>> candles(QString symbol, QString timeframe, int n, std::stop_token stop = {});

// The same candles as rows of [open, high, low, close].
QCoro::Task<QList<QList<double>>> compactOHLC(QString symbol, QString timeframe, int n);

// The last price and the previous close, from today's 1-minute range.
QCoro::Task<std::optional<YahooChartReply::Quote>> quote(QString symbol);

// The 1-minute closes of the last `lookbackSeconds`, oldest first.
QCoro::Task<QList<double>> history(QString symbol, qint64 lookbackSeconds);

// The close of the 5-minute bar nearest the instant `atMs` (milliseconds since 1970): the latest
// bar starting at or before it, else the nearest after it.
QCoro::Task<std::optional<double>> priceAt(QString symbol, qint64 atMs);

// How long a request may stay silent before it counts as failed (10 s). Tests shorten it to
// meet a stalled server.
std::chrono::milliseconds &requestTimeout();

// The pieces of a request, exposed so they can be checked without a server. `now` and the
// instants are in whole seconds since 1970.

// The service's interval name for a timeframe: "1h" is "60m"; unknown timeframes are "5m".
QString intervalFor(QStringView timeframe);
// "?interval=…&range=<max(n+6, 30)>d" for "1d", else "?interval=…&period1=…&period2=<now>"
// reaching n + 6 bars back; a negative n counts as 0.
QString candlesQuery(QStringView timeframe, int n, qint64 now);
// "?interval=1m&period1=<now - lookback>&period2=<now>"; nothing when that overflows.
std::optional<QString> historyQuery(qint64 lookbackSeconds, qint64 now);
// "?interval=5m&period1=<S - 3 days>&period2=<S + 1 day>", S being atMs in whole seconds.
QString priceAtQuery(qint64 atMs);
// The chart address of a symbol, the symbol percent-encoded as a path segment ("^" escaped;
// "=", "-" and "." kept). Nothing when the symbol is not valid text or the result no URL.
std::optional<QUrl> chartUrl(QStringView symbol, QStringView query);

} // namespace YahooClient
