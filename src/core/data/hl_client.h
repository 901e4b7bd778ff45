#pragma once

#include "core/data/hl_replies.h"
#include "core/data/http.h"
#include "core/models/candle.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <chrono>
#include <optional>
#include <stop_token>

// The exchange's public information endpoint: market lists, previous-day prices and candles.
// Every request is a JSON POST to "/info"; every failure (no connection, the 10 s timeout, a
// reply that is not JSON or not of the expected shape) is the empty result, and the caller
// keeps what it had. The HTTP status is not judged: the body is. Stateless; callable from any
// thread with an event loop.
//
// `dex` names a builder exchange ("xyz"); without it the main exchange is asked. Coin names are
// sent exactly as given.
namespace HLClient {

using Dex = HLReplies::Dex;

inline constexpr std::chrono::milliseconds timeout{10'000};
inline constexpr char userAgent[] = "Fennerwhisk/1.0 (+local)";

// "/info" on the exchange's REST host, and the stream's address (Endpoints::current()).
QUrl infoURL();
QUrl wsURL();

// The POST of `body` to infoURL() that every operation sends.
Http::Request infoRequest(QByteArray body);

// Market names in ascending order.
QCoro::Task<QStringList> fetchMeta(Dex dex = std::nullopt);
// Market name to previous-day reference price.
QCoro::Task<QHash<QString, double>> fetchPrevDayPrices(Dex dex = std::nullopt);
// Closes of the 1-minute candles of the last `lookbackSeconds`, in reply order.
QCoro::Task<QList<double>> history(QString coin, Dex dex, int lookbackSeconds);
// The price (the bar's open) at a past instant, in milliseconds since 1970.
QCoro::Task<std::optional<double>> priceAt(QString coin, Dex dex, qint64 atMs);
// At most the last `n` candles of `interval` ("1m" … "1d"), in reply order. A negative `n`
// counts as 0. A stop requested on `stop` ends the request at once with none.
QCoro::Task<QList<Candle>> candles(QString coin, QString interval, int n, Dex dex = std::nullopt,
                                   std::stop_token stop = {});

// Reply readers shared with the quote-service client.
using HLReplies::dbl;
using HLReplies::parseCandleRows;
using HLReplies::tfSeconds;

} // namespace HLClient
