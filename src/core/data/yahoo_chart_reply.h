#pragma once

#include "core/models/candle.h"

#include <QByteArray>
#include <QList>

#include <optional>

// Readers of the quote service's chart reply:
//
//     {"chart": {"result": [{"meta": {"regularMarketPrice": …, "chartPreviousClose": …},
//                            "timestamp": [<seconds since 1970>, …],
//                            "indicators": {"quote": [{"open": […], "high": […], "low": […],
//                                                      "close": […], "volume": […]}]}}]}}
//
// Only the first result and its first quote object are read. Numbers are read leniently (a JSON
// number or a text holding a finite decimal). The bodies come from outside the program: a
// damaged reply gives the empty result, never a crash.
namespace YahooChartReply {

struct Quote
{
    double last = 0;
    std::optional<double> prevClose;

    friend bool operator==(const Quote &, const Quote &) = default;
};

// The bars, oldest first as the reply lists them. A bar lacking its time or any of its four
// prices is dropped; a missing volume reads as 0.
QList<Candle> parseCandles(const QByteArray &body);

// The last price and the previous close from the result's "meta"; nothing without a readable
// last price.
std::optional<Quote> parseQuote(const QByteArray &body);

// The readable closes in reply order; unreadable ones are left out, so a gap shortens the list.
QList<double> parseCloses(const QByteArray &body);

// The close of the bar nearest `targetSeconds` among the bars starting at or before it, or among
// all bars when none does; on a tie the earlier bar in the list wins. Nothing without bars.
std::optional<double> closeNearest(const QList<Candle> &candles, qint64 targetSeconds);

} // namespace YahooChartReply
